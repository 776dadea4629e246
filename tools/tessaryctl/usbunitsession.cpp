/*
 * Collects the units on USB, waits a bounded time for them to identify themselves, and opens one
 * by its serial number. UsbUnitScan::scan starts the notifier, whose callback gathers the
 * arrivals, wraps them as units and polls them; find then looks a unit up. UsbUnitSession::open
 * runs scan, find and usbUnitReady in that order and builds the connection last. The connection
 * and the found unit both point into the session's own scan, so neither may outlive it.
 */
#include "usbunitsession.h"

#include "iusbdevice.h"
#include "tessary16.h"
#include "tessarynotifier.h"
#include "tessaryusbconnection.h"
#include "unitsession.h"
#include "usbresult.h"
#include "usbserialnumber.h"
#include "usbtypes.h"
#include "visibleusbtessary.h"
#include "xmegausbdevice.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

using CVT::TessaryAPI::ITessary;

namespace {

constexpr int PollMs = 200;
constexpr WId NoWindow = 1; // a recipient the transport accepts; no window has it here
} // namespace

// Whether the unit has left the bus: a request to it finds no device.
bool unplugged(ITessary *api)
{
    auto *tessary = dynamic_cast<CVT::TessaryAPI::Tessary16 *>(api);
    if (!tessary || !tessary->unit() || !tessary->unit()->device())
        return false;
    uint8_t flag = 0;
    CVT::USB::ControlRequest request;
    request.requestType = XmegaUSBDevice::RequestTypeIn;
    request.request = 0x10; // the bootloader flag, which every unit answers
    request.index = tessary->unit()->interfaceNumber();
    request.length = 1;
    request.data = &flag;
    return tessary->unit()->device()->ControlTransfer(&request) == CVT::USB::UsbDeviceGone;
}

QString serialNumberOf(ITessary *api)
{
    auto *tessary = dynamic_cast<CVT::TessaryAPI::Tessary16 *>(api);
    return tessary ? CVT::TessaryAPI::usbSerialNumber(tessary->unit()->device()) : QString();
}

UsbUnitScan::UsbUnitScan() = default;

UsbUnitScan::~UsbUnitScan()
{
    // The wrappers were built on the arrived interfaces, so they go first, while the references
    // taken in onArrival still hold.
    for (const Unit &unit : m_units)
        delete unit.device;
    if (m_notifier)
        m_notifier->Release();
    for (ITessary *api : m_arrived)
        api->Release();
}

// Static, so that it can be handed to Start as a plain callback; self is the scan passed along
// with it.
void UsbUnitScan::onArrival(ITessary *device, void *self)
{
    device->AddRef();
    static_cast<UsbUnitScan *>(self)->m_arrived.append(device);
}

CtlResult UsbUnitScan::scan(int waitMs, const QString &only)
{
    if (!m_notifier) {
        m_notifier = CVT::TessaryAPI::CreateTessaryNotifier(&CVT::TessaryAPI::CreateTessaryAPI);
        // A program without windows: news of later arrivals has no window
        // to reach and is dropped; the units present are all one command needs.
        if (!m_notifier || !m_notifier->Start(onArrival, this, nullptr, nullptr, NoWindow))
            return CtlResult::failure(CtlNoUnit, QStringLiteral("USB cannot be used here: libusb did not start."));
    }
    for (ITessary *api : m_arrived) {
        Unit unit{new VisibleUSBTessary(api), serialNumberOf(api)};
        m_units.append(unit);
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool waiting = false;
        for (const Unit &unit : m_units) {
            // A unit without a serial number is polled too, since its unique id may turn out to be
            // the one asked for.
            if (only.isEmpty() || unit.serial == only || unit.serial.isEmpty())
                waiting = !(unit.device->isIdentified() || unit.device->identify()) || waiting;
        }
        // Stops when another pause would pass the limit: with waitMs 1000 and 850 ms gone, 1050 >
        // 1000 ends the loop. A wait of 0 still polls once.
        if (!waiting || clock.elapsed() + PollMs > waitMs)
            break;
        QThread::msleep(PollMs);
    }
    for (Unit &unit : m_units) {
        if (!unit.device->isIdentified())
            unit.device->giveUpIdentify();
        if (unit.serial.isEmpty())
            unit.serial = QString::fromUtf8(unit.device->uniqueId());
    }
    return CtlResult::ok();
}

// A serial number match on any unit wins over a unique id match, which ignores case. The result
// points into m_units.
const UsbUnitScan::Unit *UsbUnitScan::find(const QString &serial) const
{
    for (const Unit &unit : m_units)
        if (unit.serial == serial)
            return &unit;
    for (const Unit &unit : m_units)
        if (!unit.device->uniqueId().isEmpty()
            && QString::fromUtf8(unit.device->uniqueId()).compare(serial, Qt::CaseInsensitive) == 0)
            return &unit;
    return nullptr;
}

CtlResult usbUnitReady(const UsbUnitScan::Unit &unit, const QString &where, int waitMs)
{
    // The unique id decides, and the unit is sent a request just when that is empty.
    if (!unit.device->uniqueId().isEmpty())
        return CtlResult::ok();
    if (unplugged(unit.device->device()))
        return CtlResult::failure(CtlNoUnit,
                                  QStringLiteral("The unit at %1 was unplugged before it got ready.").arg(where));
    return CtlResult::failure(
        CtlNoUnit, QStringLiteral("The unit at %1 did not get ready within %2.").arg(where, secondsText(waitMs)));
}

UsbUnitSession::UsbUnitSession(const QString &serial, int waitMs) : m_serial(serial), m_waitMs(waitMs) {}

// Defined here, where TessaryUSBConnection is complete, as unique_ptr needs. m_connection is
// declared after m_scan, so it is destroyed before the scan deletes the device.
UsbUnitSession::~UsbUnitSession() = default;

QString UsbUnitSession::where() const
{
    return QStringLiteral("usb:") + m_serial;
}

QString UsbUnitSession::uniqueId() const
{
    return m_unit ? QString::fromUtf8(m_unit->device->uniqueId()) : QString();
}

// connection() dereferences m_connection, so it may be called only once this has succeeded.
CtlResult UsbUnitSession::open()
{
    const CtlResult scanned = m_scan.scan(m_waitMs, m_serial);
    if (scanned.failed())
        return scanned;
    m_unit = m_scan.find(m_serial);
    if (!m_unit)
        return CtlResult::failure(
            CtlNoUnit, QStringLiteral("No unit with the serial number \"%1\" is attached by USB.").arg(m_serial));
    const CtlResult ready = usbUnitReady(*m_unit, where(), m_waitMs);
    if (ready.failed())
        return ready;
    m_connection = std::make_unique<TessaryUSBConnection>(m_unit->device);
    return CtlResult::ok();
}
