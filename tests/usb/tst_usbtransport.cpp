// The transport against emulated units through the real libusb: which
// devices arrive, control transfers and their failures, interfaces,
// endpoints and bulk OUT writes, removal while a transfer is in flight.

#include "cusbdevice.h"
#include "devicenotifier.h"
#include "driverinstance.h"
#include "iusbinterface.h"
#include "iusbinterfaceiterator.h"
#include "recordingfamily.h"
#include "usbfixture.h"
#include "usbresult.h"

#include <QGuiApplication>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <libusb.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace CVT::USB;

namespace {

// Stands in for the owner of the devices. The reference taken on arrival is kept until the end of
// the test, so a device can still be called after its removal was announced.
struct Seen {
    std::vector<IUSBDevice *> arrived; // one reference each
    // Takes no reference of its own; the pointers stay valid through the entries in arrived.
    std::vector<IUSBDevice *> removed;
    ~Seen()
    {
        for (IUSBDevice *d : arrived)
            d->Release();
    }
};

void onArrival(IUSBDevice *device, void *user)
{
    device->AddRef();
    static_cast<Seen *>(user)->arrived.push_back(device);
}

void onRemoval(IUSBDevice *device, void *user)
{
    static_cast<Seen *>(user)->removed.push_back(device);
}

// The product IDs are those of the emulated 16-input and 4-input models, in that order.
UsbDeviceFilter ourFilter()
{
    UsbDeviceFilter f;
    f.vendorIds = {0x1EDB};
    f.productIds = {0xBD9E, 0xBDD2};
    return f;
}

// A notifier on a family's window that hands it every device-change message.
struct Context {
    // The notifier gets the address of seen and the window of family, so both are declared before
    // it. The destructor body destroys the notifier while both still exist.
    RecordingFamily family;
    Seen seen;
    DeviceNotifier *notifier = nullptr;

    explicit Context(const UsbDeviceFilter &filter = ourFilter())
    {
        // Units already plugged are reported while the notifier is created, so tests can read
        // seen.arrived right after building a Context, without running the event loop.
        notifier =
            CVTUsb_CreateDeviceNotifier(onArrival, &seen, onRemoval, &seen, &filter, family.nativeWindowHandle(), 0);
        // Set once notifier has its value, because the handler passes it on with each message.
        // Every event other than DeviceArrival is treated as a removal.
        family.handler = [this](uint32_t event, const DeviceBroadcast *b) {
            return event == DeviceArrival ? CVTUsb_HandleDeviceArrivalMessage(notifier, b)
                                          : CVTUsb_HandleDeviceRemovalMessage(notifier, b);
        };
    }
    ~Context() { CVTUsb_DestroyDeviceNotifier(notifier); }
};

// Builds a device-to-host vendor request to an interface (0xC1). Callers that send data or a
// standard request replace requestType afterwards. The data buffer is only pointed to, so it must
// outlive the transfer.
ControlRequest vendorIn(uint8_t request, uint16_t value, void *data, uint16_t length, uint32_t timeoutMs = 1000)
{
    ControlRequest r;
    r.requestType = 0xC1;
    r.request = request;
    r.value = value;
    r.length = length;
    r.data = data;
    r.timeout1Ms = r.timeout2Ms = timeoutMs;
    return r;
}

// The vendor interface of a device, claimed.
IUSBInterface *claimVendorInterface(IUSBDevice *device)
{
    // The same eight bytes as the selector named vendor in vendorInterfaceIsSelected_data, whose
    // rows show what it matches.
    const uint8_t selector[8] = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF};
    IUSBInterfaceIterator *it = nullptr;
    // The configuration is selected before its interfaces are listed; if that fails, the iterator
    // is never asked for.
    if (device->SelectConfiguration(0) != 0 || device->GetInterfaces(selector, &it) != 0)
        return nullptr;
    IUSBInterface *interface = nullptr;
    // The nearest match comes first, so one step is enough. The interface has its own reference
    // and outlives the iterator released on the next line.
    const bool found = it->Next(&interface);
    it->Release();
    if (!found)
        return nullptr;
    // On success the caller owns the reference and must release it; when the claim fails it is
    // given back here.
    if (interface->Claim() != 0) {
        interface->Release();
        return nullptr;
    }
    return interface;
}

} // namespace

// Where a test uses a Context, the units it needs are plugged first, so they are found during
// creation and no arrival has to be waited for.
class TestUsbTransport : public QObject {
    Q_OBJECT

private slots:
    void enumerationTakesOnlyFilteredDevices_data();
    void enumerationTakesOnlyFilteredDevices();
    void invalidNotifierArguments();
    void controlTransfers_data();
    void controlTransfers();
    void unansweredRequestTimesOutAndTheNextOneWorks();
    void interfacesEndpointsAndBulkWrites();
    void vendorInterfaceIsSelected_data();
    void vendorInterfaceIsSelected();
    void removalMidTransfer();
    void removalMessages();
    void openingWithoutPermissionNamesTheRule();
};

void TestUsbTransport::enumerationTakesOnlyFilteredDevices_data()
{
    // An empty list places no limit on its own field only; the vendor and the product must both
    // pass.
    QTest::addColumn<QVector<uint16_t>>("vendors");
    QTest::addColumn<QVector<uint16_t>>("products");
    QTest::addColumn<int>("expected");
    // Plugged: 1edb:bd9e, 1edb:bdd2, 1234:bd9e (another maker), 1edb:0001 (another product).
    QTest::newRow("ours") << QVector<uint16_t>{0x1EDB} << QVector<uint16_t>{0xBD9E, 0xBDD2} << 2;
    QTest::newRow("empty lists take every device") << QVector<uint16_t>{} << QVector<uint16_t>{} << 4;
    // Counts bd9e, bdd2 and 0001 of vendor 1edb, which makes 3; the unit of vendor 1234 is left
    // out.
    QTest::newRow("any product of our vendor") << QVector<uint16_t>{0x1EDB} << QVector<uint16_t>{} << 3;
    // Counts bd9e twice, once from vendor 1edb and once from 1234.
    QTest::newRow("one product of any vendor") << QVector<uint16_t>{} << QVector<uint16_t>{0xBD9E} << 2;
}

void TestUsbTransport::enumerationTakesOnlyFilteredDevices()
{
    QFETCH(QVector<uint16_t>, vendors);
    QFETCH(QVector<uint16_t>, products);
    QFETCH(int, expected);
    UsbTest::PluggedUnit a("model=16,serial=E16");
    UsbTest::PluggedUnit b("model=4,serial=E4");
    UsbTest::PluggedUnit foreign("model=16,serial=F1,vendor=0x1234");
    UsbTest::PluggedUnit other("model=16,serial=F2,product=0x0001");
    UsbDeviceFilter filter;
    filter.vendorIds.assign(vendors.begin(), vendors.end());
    filter.productIds.assign(products.begin(), products.end());
    Context context(filter);
    QVERIFY(context.notifier);
    QCOMPARE(int(context.seen.arrived.size()), expected);
    // The count alone could be right with the wrong devices, so the IDs of each one are checked
    // against the filter as well.
    for (IUSBDevice *device : context.seen.arrived) {
        uint16_t vendor = 0, product = 0;
        QCOMPARE(device->GetVendorId(&vendor), 0);
        QCOMPARE(device->GetProductId(&product), 0);
        QVERIFY(filter.accepts(vendor, product));
    }
}

void TestUsbTransport::invalidNotifierArguments()
{
    RecordingFamily family;
    const UsbDeviceFilter filter = ourFilter();
    // Both calls must return null: this one passes 2 as the last argument, the next one a window
    // handle of 0.
    QVERIFY(!CVTUsb_CreateDeviceNotifier(nullptr, nullptr, nullptr, nullptr, &filter, family.nativeWindowHandle(), 2));
    QVERIFY(!CVTUsb_CreateDeviceNotifier(nullptr, nullptr, nullptr, nullptr, &filter, 0, 0));
    // A broadcast of another class is ignored and opens nothing.
    UsbTest::PluggedUnit unit("model=16,serial=C1");
    Context context;
    QCOMPARE(int(context.seen.arrived.size()), 1);
    DeviceBroadcast other;
    other.deviceClass = "{00000000-0000-0000-0000-000000000000}";
    other.path = unit->devicePath().toStdString();
    QVERIFY(!CVTUsb_HandleDeviceArrivalMessage(context.notifier, &other));
    // An arrival for a device it already has adds nothing.
    DeviceBroadcast again;
    // Only the path is set, so this broadcast keeps the class a DeviceBroadcast starts with,
    // unlike the one before.
    again.path = other.path;
    QVERIFY(!CVTUsb_HandleDeviceArrivalMessage(context.notifier, &again));
    QCOMPARE(int(context.seen.arrived.size()), 1);
}

void TestUsbTransport::controlTransfers_data()
{
    // The first four columns fill the request; result is 0 or the Usb error code ControlTransfer
    // must return. Rows that fail leave received empty, as it is not compared for them.
    QTest::addColumn<int>("requestType");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("received"); // for device-to-host transfers
    QTest::newRow("bootloader flag") << 0xC1 << 0x10 << 0 << 1 << 0 << QByteArray(1, '\0');
    QTest::newRow("read FPGA version") << 0xC1 << 0x53 << 0 << 1 << 0 << QByteArray(1, '\x2a');
    // 0xF0 + 32 = 0x110, so the read would run beyond register 0xFF.
    QTest::newRow("read past the register page stalls") << 0xC1 << 0x53 << 0xF0 << 32 << int(UsbStall) << QByteArray();
    QTest::newRow("write to a read-only register stalls") << 0x41 << 0x52 << 0x00 << 1 << int(UsbStall) << QByteArray();
    QTest::newRow("unknown request stalls") << 0xC1 << 0x99 << 0 << 4 << int(UsbStall) << QByteArray();
    QTest::newRow("wrong length stalls") << 0xC1 << 0x10 << 0 << 2 << int(UsbStall) << QByteArray();
    // One byte more than the 4096 allowed; this is reported as a bad parameter, not as a stall
    // from the unit.
    QTest::newRow("longer than usbfs takes") << 0xC1 << 0x53 << 0 << 4097 << int(UsbInvalidParameter) << QByteArray();
    // Request 0x10 is answered as a read in the first row; here the same request goes from host to
    // device.
    QTest::newRow("wrong direction stalls") << 0x41 << 0x10 << 0 << 0 << int(UsbStall) << QByteArray();
    // The unit's serial string is shorter than asked for: nothing is copied back.
    QTest::newRow("short answer fails") << 0x80 << 0x06 << 0x0303 << 255 << int(UsbGeneralFailure) << QByteArray();
    // Value 0x0100 asks for the device descriptor, which is always 18 bytes long, so the answer
    // fills the buffer exactly.
    QTest::newRow("descriptor exactly as long as asked") << 0x80 << 0x06 << 0x0100 << 18 << 0
                                                         << QByteArray::fromHex("1201000200000040db1e9ebd0001010203"
                                                                                "01");
}

void TestUsbTransport::controlTransfers()
{
    QFETCH(int, requestType);
    QFETCH(int, request);
    QFETCH(int, value);
    QFETCH(int, length);
    QFETCH(int, result);
    QFETCH(QByteArray, received);
    UsbTest::PluggedUnit unit("model=16,serial=CT1");
    Context context;
    QCOMPARE(int(context.seen.arrived.size()), 1);
    IUSBDevice *device = context.seen.arrived.front();
    // Filled with 0x5a, which no expected answer consists of, so an untouched buffer can be told
    // from a received one.
    QByteArray buffer(length, '\x5a');
    // The copy shares its bytes only until buffer.data() below detaches buffer, so before keeps
    // the fill pattern.
    const QByteArray before = buffer;
    ControlRequest r = vendorIn(uint8_t(request), uint16_t(value), buffer.data(), uint16_t(length));
    r.requestType = uint8_t(requestType);
    QCOMPARE(device->ControlTransfer(&r), result);
    // Bit 7 of the request type marks device-to-host transfers; only these put data into the
    // buffer.
    if (result == 0 && (requestType & 0x80))
        QCOMPARE(buffer, received);
    // A failed transfer must leave the caller's buffer alone, even when part of an answer came in,
    // as in the short-answer row.
    if (result != 0)
        QCOMPARE(buffer, before);
    QCOMPARE(device->ControlTransfer(nullptr), int32_t(UsbInvalidParameter));
}

void TestUsbTransport::unansweredRequestTimesOutAndTheNextOneWorks()
{
    // The unit leaves request 0x30 unanswered, so the transfer can only end through its timeout.
    UsbTest::PluggedUnit unit("model=16,serial=TO1,no-answer=0x30");
    Context context;
    IUSBDevice *device = context.seen.arrived.front();
    uint8_t status[6];
    // 50 ms instead of the default 1000 keeps the wait short.
    ControlRequest r = vendorIn(0x30, 0, status, sizeof status, 50);
    QCOMPARE(device->ControlTransfer(&r), int32_t(UsbTimeout));
    QTRY_COMPARE(unit->transfersInFlight(), 0); // cancelled, not left behind
    // Starts at 0xEE so that the 0 checked below must have come from the unit.
    uint8_t flag = 0xEE;
    ControlRequest next = vendorIn(0x10, 0, &flag, 1);
    QCOMPARE(device->ControlTransfer(&next), 0);
    QCOMPARE(flag, uint8_t(0));
}

void TestUsbTransport::interfacesEndpointsAndBulkWrites()
{
    UsbTest::PluggedUnit unit("model=4,serial=IF1");
    Context context;
    IUSBDevice *device = context.seen.arrived.front();
    uint8_t configurations = 0;
    QCOMPARE(device->GetConfigurationCount(&configurations), 0);
    QCOMPARE(configurations, uint8_t(1));
    IUSBInterface *interface = claimVendorInterface(device);
    QVERIFY(interface);
    // A second claim through the same object fails and leaves the first one in force: the
    // endpoints still work below.
    QCOMPARE(interface->Claim(), int32_t(UsbGeneralFailure)); // claimed already
    // Starts at 0xFF because the expected number is 0, which an untouched variable must not
    // imitate.
    uint8_t number = 0xFF, endpoints = 0;
    QCOMPARE(interface->GetInterfaceNumber(&number), 0);
    QCOMPARE(number, uint8_t(0));
    QCOMPARE(interface->GetEndpointCount(&endpoints), 0);
    QCOMPARE(endpoints, uint8_t(2));
    // Endpoint indexes start at 1 here: with two endpoints, 1 and 2 are valid and 3 is the first
    // one refused.
    EndpointInfo out, in;
    QCOMPARE(interface->GetEndpointInfo(1, &out), 0);
    QCOMPARE(interface->GetEndpointInfo(2, &in), 0);
    QCOMPARE(int(out.direction), 0);
    QCOMPARE(int(in.direction), 1);
    QCOMPARE(int(out.type), int(EndpointTypeBulk));
    QCOMPARE(int(out.maxPacketSize), 64);
    QCOMPARE(interface->GetEndpointInfo(3, &in), int32_t(UsbInvalidPipeHandle));
    QCOMPARE(interface->PrepareEndpoint(1), 0);
    QCOMPARE(interface->PrepareEndpoint(3), int32_t(UsbInvalidPipeHandle));

    // 300 bytes take four full packets of 64 and one of 44. The stall they meet first must not
    // stick to the endpoint, as the same bytes are accepted further down.
    const QByteArray bytes(300, '\x11');
    // No write started on the unit: it refuses the data.
    QCOMPARE(interface->WritePipe(1, bytes.constData(), uint32_t(bytes.size()), 1000, 1000), int32_t(UsbStall));
    QCOMPARE(interface->WritePipe(2, bytes.constData(), uint32_t(bytes.size()), 1000, 1000),
             int32_t(UsbInvalidPipeHandle)); // an IN endpoint
    // Null data is refused only together with a length; null with length 0 is the zero-length
    // packet sent further down.
    QCOMPARE(interface->WritePipe(1, nullptr, 10, 1000, 1000), int32_t(UsbInvalidParameter));
    // Open a session and a write on chip 1, then the data and a zero-length packet go through.
    const auto out41 = [&](uint8_t request, uint16_t value, QByteArray data) {
        // data is passed by value, so data() gives a writable buffer that lasts for the whole
        // transfer. Empty data makes a request without a data stage.
        ControlRequest r = vendorIn(request, value, data.data(), uint16_t(data.size()));
        r.requestType = 0x41;
        return device->ControlTransfer(&r);
    };
    QCOMPARE(out41(0x31, 0, {}), 0);
    QCOMPARE(out41(0x34, 1, {}), 0);
    QCOMPARE(out41(0x39, 0, QByteArray::fromHex("02000000")), 0); // page 2
    // Removes the three control requests above, so the log compared below holds the bulk transfers
    // alone.
    unit->model().clearRequestLog();
    QCOMPARE(interface->WritePipe(1, bytes.constData(), uint32_t(bytes.size()), 1000, 1000), 0);
    QCOMPARE(interface->WritePipe(1, nullptr, 0, 1000, 1000), 0);
    // The log has one entry per transfer, not per packet of 64 bytes.
    QCOMPARE(unit->model().requestLog(), QStringList({"BULK 300", "BULK 0"}));
    // Page 2 starts at 2 × 256 = 512 in the memory of chip 1.
    QCOMPARE(unit->model().memory(1, 512, 300), bytes);
    // After Unclaim the interface can be claimed again, unlike the double claim above.
    QCOMPARE(interface->Unclaim(), 0);
    QCOMPARE(interface->Claim(), 0);
    interface->Release();
}

void TestUsbTransport::vendorInterfaceIsSelected_data()
{
    QTest::addColumn<QString>("interfaces"); // keys of the emulated unit
    QTest::addColumn<QByteArray>("selector");
    QTest::addColumn<QList<int>>("listed"); // interface numbers, in the order listed
    const QByteArray vendor = QByteArray::fromHex("ff00ff00ff00ffff");
    QTest::newRow("subclass and protocol 0xFF") << "" << vendor << QList<int>{0};
    QTest::newRow("subclass and protocol 0") << "interface=00.00" << vendor << QList<int>{0};
    // In the vendor class a different subclass or protocol does not rule an interface out; it only
    // places it behind nearer ones.
    QTest::newRow("other subclass and protocol") << "interface=12.34" << vendor << QList<int>{0};
    // The unit lists interface 1, the decoy, before interface 0, as the last row shows. Here 0
    // matches exactly and moves to the front, giving 0, 1.
    QTest::newRow("the exact one first, listed second") << "decoy-interface=00.00" << vendor << QList<int>{0, 1};
    // The roles are swapped: the decoy is the exact match and stays in front, giving 1, 0.
    QTest::newRow("the exact one first, listed first")
        << "interface=00.00,decoy-interface=ff.ff" << vendor << QList<int>{1, 0};
    // Both miss by the same amount, so the sort must keep the unit's own order.
    QTest::newRow("equally near: in the order listed")
        << "interface=00.00,decoy-interface=00.00" << vendor << QList<int>{1, 0};
    // Outside the vendor-specific class, every field of the selector must match.
    QTest::newRow("another class") << "" << QByteArray::fromHex("0300ff00ff00ffff") << QList<int>{};
    QTest::newRow("another class with any subclass") << "" << QByteArray::fromHex("0300ffffffffffff") << QList<int>{};
    // The number alone decides here, so interface 0 is not listed at all, not even behind the
    // match.
    QTest::newRow("by interface number") << "decoy-interface=00.00" << QByteArray::fromHex("ffffffffffff0100")
                                         << QList<int>{1};
    QTest::newRow("any interface") << "decoy-interface=00.00" << QByteArray::fromHex("ffffffffffffffff")
                                   << QList<int>{1, 0};
}

void TestUsbTransport::vendorInterfaceIsSelected()
{
    QFETCH(QString, interfaces);
    QFETCH(QByteArray, selector);
    QFETCH(QList<int>, listed);
    // Gives each data row a serial of its own. The comma is added only if keys follow: the fourth
    // row becomes model=16,serial=VI4,decoy-interface=00.00.
    static int units = 0;
    UsbTest::PluggedUnit unit(QStringLiteral("model=16,serial=VI%1%2").arg(++units).arg(interfaces.isEmpty() ? "" : ",")
                              + interfaces);
    Context context;
    QCOMPARE(int(context.seen.arrived.size()), 1);
    IUSBDevice *device = context.seen.arrived.front();
    QCOMPARE(device->SelectConfiguration(0), 0);
    IUSBInterfaceIterator *it = nullptr;
    // Succeeds even when nothing matches; the iterator is then simply empty, as the rows with an
    // empty list expect.
    QCOMPARE(device->GetInterfaces(reinterpret_cast<const uint8_t *>(selector.constData()), &it), 0);
    QList<int> numbers;
    IUSBInterface *interface = nullptr;
    // The guard ends the loop after 8 steps, so an iterator that never finishes fails the
    // comparison instead of hanging the test.
    for (int guard = 0; guard < 8 && it->Next(&interface); ++guard) {
        uint8_t number = 0xFF;
        QCOMPARE(interface->GetInterfaceNumber(&number), 0);
        numbers << number;
        // Each successful Next hands over a reference, which is given back once the number is
        // read.
        interface->Release();
    }
    it->Release();
    QCOMPARE(numbers, listed);
}

void TestUsbTransport::removalMidTransfer()
{
    // The unit pulls itself off the bus when request 0x53 reaches it, so the removal falls inside
    // the transfer below and not between two calls.
    auto *raw = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=RM1,unplug-at=0x53"));
    QString error;
    QVERIFY2(raw->plug(&error), qPrintable(error));
    Context context;
    QCOMPARE(int(context.seen.arrived.size()), 1);
    IUSBDevice *device = context.seen.arrived.front();
    // Claimed while the unit is still there, so that WritePipe can be tried on a claimed interface
    // after the removal.
    IUSBInterface *interface = claimVendorInterface(device);
    QVERIFY(interface);
    uint8_t id[6];
    ControlRequest r = vendorIn(0x53, 2, id, sizeof id);
    // The pending transfer must end as a removal, not as a timeout or a general failure.
    QCOMPARE(device->ControlTransfer(&r), int32_t(UsbDeviceGone));
    // The removal reaches the notifier through the family's window.
    QTRY_COMPARE(int(context.seen.removed.size()), 1);
    // The removal names the same object as the arrival, which lets an owner find its entry by
    // pointer.
    QCOMPARE(context.seen.removed.front(), device);
    QVERIFY(context.family.allOnGuiThread);
    // The objects stay safe to use; every request fails.
    uint8_t flag = 0;
    ControlRequest next = vendorIn(0x10, 0, &flag, 1);
    // device is still valid here because Seen holds its reference; the failure comes back as a
    // result code.
    QCOMPARE(device->ControlTransfer(&next), int32_t(UsbDeviceGone));
    QCOMPARE(interface->WritePipe(1, &flag, 1, 100, 100), int32_t(UsbDeviceGone));
    interface->Release();
}

void TestUsbTransport::removalMessages()
{
    UsbTest::PluggedUnit unit("model=16,serial=RM2");
    Context context;
    QCOMPARE(int(context.seen.arrived.size()), 1);
    DeviceBroadcast unknown;
    unknown.path = "/dev/bus/usb/001/999";
    QVERIFY(!CVTUsb_HandleDeviceRemovalMessage(context.notifier, &unknown));
    DeviceBroadcast byPath;
    byPath.path = unit->devicePath().toStdString();
    // The unit is still plugged at this point: the message alone makes the notifier drop the
    // device, without a look at the bus.
    QVERIFY(CVTUsb_HandleDeviceRemovalMessage(context.notifier, &byPath));
    QCOMPARE(int(context.seen.removed.size()), 1);
    // The same device again, by path and by handle: nothing left to remove.
    QVERIFY(!CVTUsb_HandleDeviceRemovalMessage(context.notifier, &byPath));
    DeviceBroadcast byHandle;
    // With this kind the device is looked up by its handle, the driver instance behind it, and the
    // path stays unset.
    byHandle.kind = HandleBroadcast;
    byHandle.handle = static_cast<CUSBDevice *>(context.seen.arrived.front())->instance();
    QVERIFY(!CVTUsb_HandleDeviceRemovalMessage(context.notifier, &byHandle));
}

namespace {

// Drops the capabilities that let root open any file, for as long as it lives.
class WithoutFileOverride {
public:
    WithoutFileOverride()
    {
        // Version 3 of the interface splits the capability sets over two structures, hence the
        // arrays of two.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_ok = syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, m_saved, sizeof lowered);
        // Both capabilities have numbers below 32 and so sit in the first structure. Only the
        // effective set is lowered; the permitted set stays, which is what allows the destructor
        // to raise them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // If either call fails, m_ok is false and the destructor changes nothing. Capabilities
        // belong to a thread, so the open under test must run on this one.
        m_ok = m_ok && syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutFileOverride()
    {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header = {};
    __user_cap_data_struct m_saved[2] = {};
    bool m_ok = false;
};

// Standard error while it lives, as text.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        // Text buffered earlier goes to the real standard error and not into the pipe.
        std::fflush(stderr);
        m_saved = dup(2);
        if (pipe(m_pipe) == 0) {
            // With a non-blocking read end, take() returns when the pipe is empty even if a copy
            // of the write end is still open elsewhere.
            fcntl(m_pipe[0], F_SETFL, O_NONBLOCK);
            dup2(m_pipe[1], 2);
        }
    }
    // Ends the capture and may be called only once: it restores descriptor 2 and closes the pipe.
    // Nothing reads before this, so the captured text has to fit into the pipe.
    QByteArray take()
    {
        std::fflush(stderr);
        // Descriptor 2 is itself a write end of the pipe; this and the next close remove both
        // before reading.
        dup2(m_saved, 2);
        close(m_pipe[1]);
        QByteArray text;
        char buffer[512];
        ssize_t n;
        // Reads up to 512 bytes at a time and stops at 0 (end) or -1 (nothing there, or no pipe
        // was made, which gives an empty text).
        while ((n = read(m_pipe[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, int(n));
        close(m_pipe[0]);
        close(m_saved);
        return text;
    }

private:
    int m_saved = -1;
    int m_pipe[2] = {-1, -1};
};

} // namespace

void TestUsbTransport::openingWithoutPermissionNamesTheRule()
{
    UsbTest::PluggedUnit unit("model=16,serial=P1");
    QVERIFY(unit->setNodeAccessible(false));
    int status = 0;
    QByteArray text;
    DriverInstance *instance = nullptr;
    {
        // Root could open the node whatever its mode, so the refusal would not show without this.
        WithoutFileOverride lowered;
        CapturedStandardError captured;
        instance = ConnectToDriverWithPath(unit->devicePath().toStdString(), 0, 0, &status);
        // Taken before the checks below, so that their messages reach the real standard error.
        text = captured.take();
    }
    // Access is restored before the results are checked, because a failing check returns from the
    // test at once.
    QVERIFY(unit->setNodeAccessible(true));
    QVERIFY(!instance);
    // The error code of libusb is passed through unchanged in status.
    QCOMPARE(status, int(LIBUSB_ERROR_ACCESS));
    // The message has to name both the rules file and the node that was refused; on failure the
    // captured text is printed.
    QVERIFY2(text.contains("70-tessary-setup.rules") && text.contains(unit->devicePath().toUtf8()), text.constData());
    // With access the same unit opens.
    instance = ConnectToDriverWithPath(unit->devicePath().toStdString(), 0, 0, &status);
    QVERIFY(instance);
    // A successful connect hands over a reference that the caller gives back.
    instance->Release();
}

TESSARY_USB_TEST_MAIN(TestUsbTransport, QGuiApplication)
#include "tst_usbtransport.moc"
