// umockdev's header pulls in GLib's, which must come before Qt's keywords.
#include <umockdev.h>

#include "simusbunit.h"

#include "usbbus.h"

#include <QMetaObject>
#include <QTimer>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Sim {

namespace {

// A submitted transfer together with the client that may reap or discard it. It is a plain pair
// without a destructor: whoever takes an entry out of a list for good must unref `urb`.
struct PendingUrb {
    UMockdevIoctlData *urb; // one reference
    // Held without a reference and only compared; clientVanished() drops the entries before the
    // pointer goes stale.
    UMockdevIoctlClient *client;
};

// Gives a view into the resolved data, not a copy, so a status written through it lands in the URB
// that is later reaped. The data must have been resolved with at least the size of a usbdevfs_urb.
usbdevfs_urb *urbOf(UMockdevIoctlData *data)
{
    return reinterpret_cast<usbdevfs_urb *>(data->data);
}

} // namespace

// One stay of a unit on the bus: its device node, its request handler and
// the transfers of its clients.
struct UsbAttachment {
    SimUsbUnit *unit = nullptr;
    UsbUnitModel *model = nullptr;
    UMockdevTestbed *testbed = nullptr;
    std::string syspath;
    std::string devnode;
    UMockdevIoctlBase *handler = nullptr;
    // Stays -1 when the bus does not use FIFO nodes or the FIFO could not be made;
    // updateReadiness() then does nothing.
    int fifo = -1;

    // Guards the members below. The methods of this struct do not lock it themselves: the caller
    // holds it, as onIoctl() does around a whole request.
    std::mutex mutex;
    // Accepted transfers without a result yet. An entry is in this list or in `completed`, never
    // in both, and its reference moves along with it.
    std::vector<PendingUrb> inFlight;
    // Finished transfers in the order they ended, waiting for their client to reap them.
    std::vector<PendingUrb> completed;
    // Set once and never cleared: a unit that comes back gets a new attachment.
    bool disconnected = false;
    // Mirrors the FIFO: true means drained and thus writable. A new FIFO is empty, hence the
    // initial true, and the first updateReadiness() after creation fills it.
    bool readable = true;

    ~UsbAttachment()
    {
        // Transfers that were never reaped still own their reference.
        for (PendingUrb &p : inFlight)
            g_object_unref(p.urb);
        for (PendingUrb &p : completed)
            g_object_unref(p.urb);
        if (handler) {
            // No request may reach this attachment once it is gone.
            g_signal_handlers_disconnect_by_data(handler, this);
            umockdev_testbed_detach_ioctl(testbed, devnode.c_str(), nullptr);
            g_object_unref(handler);
        }
        if (fifo >= 0)
            ::close(fifo);
    }

    // The node wakes its reader only while a completed transfer waits (or
    // the unit is gone, so that the reader learns it): a full FIFO polls as
    // not writable, which is what libusb waits for.
    void updateReadiness()
    {
        if (fifo < 0)
            return;
        const bool wanted = disconnected || !completed.empty();
        if (wanted == readable)
            return;
        // The descriptor is non-blocking, so both loops end when the FIFO is empty or full. It is
        // also open for reading and writing at once, so filling it cannot fail for want of a
        // reader.
        char buffer[4096] = {};
        if (wanted)
            while (::read(fifo, buffer, sizeof buffer) > 0) {
            }
        else
            while (::write(fifo, buffer, sizeof buffer) > 0) {
            }
        readable = wanted;
    }

    // Records the result and hands the reference to `completed`. Removing the entry from
    // `inFlight` and calling updateReadiness() are left to the caller, so that disconnect() can
    // end many transfers and touch the FIFO once.
    void complete(PendingUrb pending, int status, int actualLength)
    {
        usbdevfs_urb *urb = urbOf(pending.urb);
        urb->status = status;
        urb->actual_length = actualLength;
        completed.push_back(pending);
    }

    // What the kernel does when a device goes: every transfer in flight ends.
    void disconnect()
    {
        if (disconnected)
            return;
        disconnected = true;
        for (PendingUrb &p : inFlight)
            complete(p, -ESHUTDOWN, 0);
        // Clears without unref, because the references now belong to `completed`.
        inFlight.clear();
        updateReadiness();
    }

    int submit(UMockdevIoctlClient *client, UMockdevIoctlData *arg, bool &unplugNow);
    int reap(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
    int discard(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
    void clientVanished(UMockdevIoctlClient *client);
};

// Takes one URB, lets the model answer it and files it as completed or in flight. The return value
// is an errno for the submission only; a transfer that fails after being accepted returns 0 here
// and carries its error in the URB status that reap() delivers. `unplugNow` is set, never cleared,
// when the model asks to leave the bus.
int UsbAttachment::submit(UMockdevIoctlClient *client, UMockdevIoctlData *arg, bool &unplugNow)
{
    UMockdevIoctlData *data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    if (!data)
        return EFAULT;
    usbdevfs_urb *urb = urbOf(data);
    const int length = urb->buffer_length;
    // Follows the buffer pointer inside the URB. Zero and negative lengths resolve nothing, so a
    // null `buffer` is an error only when the length is positive.
    UMockdevIoctlData *buffer =
        length > 0 ? umockdev_ioctl_data_resolve(data, offsetof(usbdevfs_urb, buffer), size_t(length), nullptr)
                   : nullptr;
    if (length < 0 || (length > 0 && !buffer)) {
        g_object_unref(data);
        return EFAULT;
    }
    // A bulk transfer of length 0 reaches the model with a null pointer and length 0.
    const uint8_t *bytes = buffer ? buffer->data : nullptr;
    int error = 0;
    UsbAnswer answer;
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL && urb->endpoint == 0) {
        // A control buffer starts with the 8-byte setup packet, which must be there before its
        // fields are read.
        if (length < 8) {
            error = EINVAL;
        } else {
            // The length field is little-endian in bytes 6 and 7: 0x12 and 0x01 give 0x0112, which
            // is 274, so the buffer must hold at least 282 bytes. For a request towards the host
            // (top bit of byte 0) the model is told of 0 payload bytes, because the data stage
            // flows back.
            const uint16_t wanted = uint16_t(bytes[6] | bytes[7] << 8);
            if (length < 8 + wanted)
                error = EINVAL;
            else
                answer = model->control(bytes, bytes + 8, (bytes[0] & 0x80) ? 0 : wanted);
        }
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == UsbUnitModel::BulkOutAddress
               && model->knownEndpoint(urb->endpoint)) {
        answer = model->bulkOut(bytes, length);
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == UsbUnitModel::BulkInAddress
               && model->knownEndpoint(urb->endpoint)) {
        answer.kind = UsbAnswer::NoAnswer; // the unit has nothing to send
    } else {
        error = ENOENT;
    }
    // A refused URB enters neither list, so both references end here and the client has nothing to
    // reap.
    if (error) {
        if (buffer)
            g_object_unref(buffer);
        g_object_unref(data);
        return error;
    }
    // From here the reference in `data` belongs to the list the entry is put in and must not be
    // released in this method.
    PendingUrb pending{data, client};
    switch (answer.kind) {
    case UsbAnswer::Data: {
        // A bulk transfer reports its whole length. A control transfer reports only the data
        // stage: with a 26-byte buffer the room is 18, an 18-byte answer gives 18, and a 20-byte
        // answer ends with -EOVERFLOW and nothing copied.
        int actual = length;
        if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
            actual = 0;
            if (bytes[0] & 0x80) {
                const int room = length - 8;
                // A host controller takes no more than it asked for.
                if (answer.data.size() > room) {
                    complete(pending, -EOVERFLOW, 0);
                    break;
                }
                memcpy(buffer->data + 8, answer.data.constData(), size_t(answer.data.size()));
                actual = answer.data.size();
            } else {
                actual = length - 8;
            }
        }
        complete(pending, 0, actual);
        break;
    }
    case UsbAnswer::Stall:
        complete(pending, -EPIPE, 0);
        break;
    case UsbAnswer::NoAnswer:
        inFlight.push_back(pending);
        break;
    case UsbAnswer::Unplug:
        // Left in flight on purpose: onIoctl() calls disconnect() next, which ends it with
        // -ESHUTDOWN like the other open transfers.
        inFlight.push_back(pending);
        unplugNow = true;
        break;
    }
    if (buffer)
        g_object_unref(buffer);
    updateReadiness();
    return 0;
}

// Hands the client its oldest finished transfer and passes over those of other clients. ENODEV
// comes only when nothing of this client is left, so after an unplug it can still collect every
// ended transfer first.
int UsbAttachment::reap(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    for (auto it = completed.begin(); it != completed.end(); ++it) {
        if (it->client != client)
            continue;
        UMockdevIoctlData *slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void *), nullptr);
        // The entry stays in `completed`, so a later reap can still deliver it.
        if (!slot)
            return EFAULT;
        // The pointer must be stored in the client's slot before the list's reference is dropped.
        umockdev_ioctl_data_set_ptr(slot, 0, it->urb);
        g_object_unref(slot);
        g_object_unref(it->urb);
        completed.erase(it);
        updateReadiness();
        return 0;
    }
    return disconnected ? ENODEV : EAGAIN;
}

// Cancels a transfer that is still in flight. It is not dropped but completed with -ENOENT, so the
// client still has to reap it. One that has already completed is not found and gives EINVAL.
int UsbAttachment::discard(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    if (!arg || arg->data_len < int(sizeof(gulong)))
        return EINVAL;
    gulong address = 0;
    // The argument carries the URB's address in the client's memory, which is matched against the
    // address its data was resolved from.
    memcpy(&address, arg->data, sizeof address);
    for (auto it = inFlight.begin(); it != inFlight.end(); ++it) {
        if (it->client != client || it->urb->client_addr != address)
            continue;
        // Copied first, because erase() invalidates the iterator.
        PendingUrb pending = *it;
        inFlight.erase(it);
        complete(pending, -ENOENT, 0);
        updateReadiness();
        return 0;
    }
    return EINVAL;
}

void UsbAttachment::clientVanished(UMockdevIoctlClient *client)
{
    // Nobody is left to reap these, so they are released without being completed. Other clients'
    // entries keep their order.
    for (auto *list : {&inFlight, &completed})
        for (auto it = list->begin(); it != list->end();) {
            if (it->client == client) {
                g_object_unref(it->urb);
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    updateReadiness();
}

namespace {

// Writes a small answer into the ioctl's argument.
template <typename T>
int answerWith(UMockdevIoctlData *arg, const T &value)
{
    // Fails with EFAULT when the client's argument cannot be resolved to the size of T. The bytes
    // are copied raw, so T must be a plain struct or number.
    UMockdevIoctlData *out = umockdev_ioctl_data_resolve(arg, 0, sizeof(T), nullptr);
    if (!out)
        return EFAULT;
    memcpy(out->data, &value, sizeof(T));
    g_object_unref(out);
    return 0;
}

// The counterpart of answerWith(): copies the argument in, and leaves `value` untouched when it
// cannot be resolved.
template <typename T>
bool readArgument(UMockdevIoctlData *arg, T &value)
{
    UMockdevIoctlData *in = umockdev_ioctl_data_resolve(arg, 0, sizeof(T), nullptr);
    if (!in)
        return false;
    memcpy(&value, in->data, sizeof(T));
    g_object_unref(in);
    return true;
}

// Answers one ioctl on the device node. `error` collects an errno, 0 for success, and is sent once
// at the end, so a branch must not complete the request itself. Changes to the testbed are left to
// signals that SimUsbUnit receives queued.
gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    auto *a = static_cast<UsbAttachment *>(user);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    int error = 0;
    bool unplugNow = false;
    {
        std::lock_guard<std::mutex> lock(a->mutex);
        // After a disconnect only reaping and discarding go through, so a client can collect its
        // ended transfers; everything else gets ENODEV.
        if (a->disconnected && request != USBDEVFS_REAPURBNDELAY && request != USBDEVFS_REAPURB
            && request != USBDEVFS_DISCARDURB) {
            error = ENODEV;
        } else {
            unsigned int number = 0;
            switch (request) {
            case USBDEVFS_GET_CAPABILITIES:
                // Without bulk continuation libusb sends each transfer as one URB.
                error = answerWith<uint32_t>(arg, USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_NO_PACKET_SIZE_LIM
                                                      | USBDEVFS_CAP_REAP_AFTER_DISCONNECT);
                break;
            case USBDEVFS_GETDRIVER:
                error = ENODATA; // no kernel driver holds the unit
                break;
            case USBDEVFS_CONNECTINFO: {
                usbdevfs_connectinfo info = {};
                // Takes the number after the last slash: "/dev/bus/usb/001/007" gives 7, since
                // atoi reads decimal despite the leading zeros.
                info.devnum = unsigned(atoi(a->devnode.c_str() + a->devnode.rfind('/') + 1));
                error = answerWith(arg, info);
                break;
            }
            case USBDEVFS_CLAIMINTERFACE:
            case USBDEVFS_RELEASEINTERFACE:
                // The same pattern serves the cases below: EFAULT for an unreadable argument,
                // another errno for a number the unit does not have.
                error = readArgument(arg, number) ? (number == UsbUnitModel::InterfaceNumber ? 0 : ENOENT) : EFAULT;
                break;
            case USBDEVFS_DISCONNECT_CLAIM: {
                usbdevfs_disconnect_claim claim = {};
                error =
                    readArgument(arg, claim) ? (claim.interface == UsbUnitModel::InterfaceNumber ? 0 : ENOENT) : EFAULT;
                break;
            }
            case USBDEVFS_SETINTERFACE: {
                usbdevfs_setinterface set = {};
                error = readArgument(arg, set)
                            ? (set.interface == UsbUnitModel::InterfaceNumber && set.altsetting == 0 ? 0 : EINVAL)
                            : EFAULT;
                break;
            }
            case USBDEVFS_SETCONFIGURATION:
                error = readArgument(arg, number) ? (number == 1 ? 0 : EINVAL) : EFAULT;
                break;
            case USBDEVFS_CLEAR_HALT:
            case USBDEVFS_RESETEP:
                error = readArgument(arg, number) ? (a->model->knownEndpoint(uint8_t(number)) ? 0 : ENOENT) : EFAULT;
                break;
            case USBDEVFS_RESET:
                error = 0;
                break;
            case USBDEVFS_SUBMITURB:
                error = a->submit(client, arg, unplugNow);
                break;
            case USBDEVFS_REAPURBNDELAY:
            // Both forms get the same answer at once; the one that would wait in the kernel
            // returns EAGAIN here when nothing has completed.
            case USBDEVFS_REAPURB:
                error = a->reap(client, arg);
                break;
            case USBDEVFS_DISCARDURB:
                error = a->discard(client, arg);
                break;
            default:
                error = ENOTTY;
                break;
            }
        }
        // A restarted unit leaves the bus once its answer is out, and comes back.
        const bool restart = request == USBDEVFS_SUBMITURB && !error && a->model->takeRestartPending();
        // Done under the same lock as the submission, so no other request can slip in between the
        // answer and the end of the open transfers.
        if (unplugNow || restart)
            a->disconnect();
        // The restart handler unplugs by itself, so a second unplug request is suppressed.
        unplugNow = unplugNow && !restart;
        if (restart)
            emit a->unit->restartRequested();
    }
    // Sent after the lock is released. A failure is reported the way ioctl does it: -1 with the
    // errno beside it.
    umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
    if (unplugNow)
        emit a->unit->unplugRequested();
    // TRUE tells the signal's emitter that the request has been handled.
    return TRUE;
}

void onClientVanished(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    auto *a = static_cast<UsbAttachment *>(user);
    std::lock_guard<std::mutex> lock(a->mutex);
    a->clientVanished(client);
}

// The "H:" lines of a device record carry attribute bytes as hex, which also lets a newline into a
// line-based record: "A\n" becomes "410a".
QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

SimUsbUnit::SimUsbUnit(UsbBus &bus, const UsbUnitOptions &options) : m_bus(bus), m_model(options)
{
    // The rest of an unplug (the removal news) runs on the bus's thread.
    connect(this, &SimUsbUnit::unplugRequested, this, &SimUsbUnit::unplug, Qt::QueuedConnection);
    // Unplugs, waits RestartMs and plugs in again. The unit may have been plugged in by other
    // means meanwhile, hence the check. The timer is bound to this object, so it does not fire
    // once the unit is destroyed.
    connect(
        this, &SimUsbUnit::restartRequested, this,
        [this] {
            unplug();
            QTimer::singleShot(RestartMs, this, [this] {
                QString error;
                if (!plugged() && !plug(&error))
                    qWarning("tessary-unit-sim: %s", qPrintable(error));
            });
        },
        Qt::QueuedConnection);
}

// Takes the device away without the bus's unplug signal. The attachments, retired ones included,
// hold raw pointers to this unit and its model, so they are released here while both still exist.
SimUsbUnit::~SimUsbUnit()
{
    if (m_attachment)
        removeFromTestbed();
    m_attachment.reset();
    m_retired.clear();
}

bool SimUsbUnit::plugged() const
{
    return m_attachment && !m_attachment->disconnected;
}

QString SimUsbUnit::devicePath() const
{
    return m_attachment ? QString::fromStdString(m_attachment->devnode) : QString();
}

bool SimUsbUnit::setNodeAccessible(bool accessible)
{
    if (!m_attachment)
        return false;
    // The node lives below the testbed's root directory, so the root is put before the /dev path.
    const QByteArray path = (m_bus.rootDirectory() + QString::fromStdString(m_attachment->devnode)).toUtf8();
    // Mode 0 affects later opens only; descriptors that are already open keep working.
    return ::chmod(path.constData(), accessible ? 0666 : 0) == 0;
}

// Counts transfers still without a result; those completed but not yet reaped are not included.
int SimUsbUnit::transfersInFlight() const
{
    if (!m_attachment)
        return 0;
    std::lock_guard<std::mutex> lock(m_attachment->mutex);
    return int(m_attachment->inFlight.size());
}

// Adds the device to the testbed, prepares its node, attaches the request handler and only then
// announces the unit. A failure undoes the steps before it and leaves the unit unplugged, with the
// reason in `error`, which must not be null.
bool SimUsbUnit::plug(QString *error)
{
    // Tests the pointer, not plugged(): a unit that is disconnected but whose queued unplug has
    // not run yet still counts as plugged in here.
    if (m_attachment) {
        *error = QStringLiteral("The unit is plugged in already.");
        return false;
    }
    const int number = m_bus.nextDeviceNumber();
    auto a = std::make_shared<UsbAttachment>();
    a->unit = this;
    a->model = &m_model;
    a->testbed = m_bus.testbed();
    // The number is padded to three digits, so device 7 gets bus/usb/001/007.
    const QString node = QString("bus/usb/001/%1").arg(number, 3, 10, QChar('0'));
    a->devnode = "/dev/" + node.toStdString();
    const QString syspath = QString("/devices/pci0000:00/0000:00:14.0/usb1/1-%1").arg(number);
    const UsbUnitOptions &o = m_model.options();
    // Each arg() call fills the lowest placeholder number left, wherever it occurs, so the order
    // of the calls must follow the numbering. For device 7 this gives DEVNUM=007, devnum=7 and
    // dev=189:6, as USB minors on bus 1 count from 0.
    const QString record =
        QString("P: %1\nN: %2\n"
                "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=/dev/%2\n"
                "E: BUSNUM=001\nE: DEVNUM=%3\nE: ID_VENDOR_ID=%4\nE: ID_MODEL_ID=%5\n"
                "A: busnum=1\nA: devnum=%6\nA: speed=12\nA: bConfigurationValue=1\n"
                "A: bNumConfigurations=1\nA: dev=189:%7\nA: idVendor=%4\nA: idProduct=%5\n"
                "H: manufacturer=%8\nH: product=%9\nH: serial=%10\n"
                "H: descriptors=%11\n")
            .arg(syspath, node)
            .arg(number, 3, 10, QChar('0'))
            .arg(o.vendorId, 4, 16, QChar('0'))
            .arg(o.product(), 4, 16, QChar('0'))
            .arg(number)
            .arg(number - 1)
            // Text attributes end with a newline, as in sysfs.
            .arg(hexText("Corvantide Design\n"), hexText(QString("Tessary %1\n").arg(o.inputs).toUtf8()),
                 hexText(o.serial.toUtf8() + "\n"), hexText(m_model.sysfsDescriptors()));
    GError *gerror = nullptr;
    if (!umockdev_testbed_add_from_string(a->testbed, record.toUtf8().constData(), &gerror)) {
        *error = QString("The emulated USB unit could not be added: %1").arg(QString::fromUtf8(gerror->message));
        g_error_free(gerror);
        return false;
    }
    a->syspath = "/sys" + syspath.toStdString();
    if (m_bus.fifoNodes()) {
        // The testbed has already created a node at this path, and mkfifo refuses an existing one,
        // so it is removed first.
        const QByteArray path = (m_bus.rootDirectory() + "/dev/" + node).toUtf8();
        ::unlink(path.constData());
        // Opening for both reading and writing keeps the open from waiting for a peer.
        if (::mkfifo(path.constData(), 0666) == 0)
            a->fifo = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        std::lock_guard<std::mutex> lock(a->mutex);
        a->updateReadiness();
    }
    // The signals are connected before the handler is attached, so the first request already finds
    // its receiver.
    a->handler = umockdev_ioctl_base_new();
    g_signal_connect(a->handler, "handle-ioctl", G_CALLBACK(onIoctl), a.get());
    g_signal_connect(a->handler, "client-vanished", G_CALLBACK(onClientVanished), a.get());
    if (!umockdev_testbed_attach_ioctl(a->testbed, a->devnode.c_str(), a->handler, &gerror)) {
        *error = QString("The emulated USB unit could not answer requests: %1").arg(QString::fromUtf8(gerror->message));
        g_error_free(gerror);
        g_object_unref(a->handler);
        // Cleared so that the attachment's destructor does not detach and release the handler a
        // second time.
        a->handler = nullptr;
        umockdev_testbed_remove_device(a->testbed, a->syspath.c_str());
        return false;
    }
    // Stored before the signal, so that receivers already see the unit as plugged in.
    m_attachment = a;
    emit m_bus.unitPlugged(this);
    return true;
}

// Ends the open transfers, removes the device and tells the bus. A repeated call returns at once,
// since the attachment is gone.
void SimUsbUnit::unplug()
{
    if (!m_attachment)
        return;
    {
        // The lock covers only the disconnect and is released before the testbed is called.
        std::lock_guard<std::mutex> lock(m_attachment->mutex);
        m_attachment->disconnect();
    }
    removeFromTestbed();
    // Clients may still hold the node: it keeps answering "no device".
    m_retired.push_back(m_attachment);
    // Only this pointer is given up; the entry in `m_retired` keeps the attachment and its handler
    // alive until the unit is destroyed.
    m_attachment.reset();
    emit m_bus.unitUnplugged(this);
}

// Needs a current attachment. The "remove" event names the device by its sysfs path, so it goes
// out while the device is still in the testbed.
void SimUsbUnit::removeFromTestbed()
{
    // The testbed's removal sends no news by itself.
    umockdev_testbed_uevent(m_attachment->testbed, m_attachment->syspath.c_str(), "remove");
    umockdev_testbed_remove_device(m_attachment->testbed, m_attachment->syspath.c_str());
}

} // namespace Sim
