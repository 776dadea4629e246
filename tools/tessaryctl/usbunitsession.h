#pragma once
// Units attached by USB for tessaryctl: the process's notifier lists the
// units present when it starts (no hot-plug is needed for one command), each
// is identified the way the window does it, within a bounded wait, and one of
// them can be opened through the same USB connection the card uses.

#include "ctlexit.h"

#include <QList>
#include <QString>
#include <memory>

class TessaryUSBConnection;
class VisibleUSBTessary;

namespace CVT {
namespace TessaryAPI {
class ITessary;
class ITessaryNotifier;
} // namespace TessaryAPI
} // namespace CVT

class UsbUnitScan {
public:
    struct Unit {
        VisibleUSBTessary *device; // owned by the scan
        QString serial;            // the USB serial number, or the unique id when it has none
    };

    UsbUnitScan();
    ~UsbUnitScan();
    UsbUnitScan(const UsbUnitScan &) = delete;
    UsbUnitScan &operator=(const UsbUnitScan &) = delete;

    // Lists the attached units and waits, polling every 200 ms for at most
    // `waitMs`, until each (or only the one with serial number `only`) has
    // identified itself; one that does not keeps its generic name. A failure
    // to reach USB at all says why.
    CtlResult scan(int waitMs, const QString &only = QString());
    const QList<Unit> &units() const { return m_units; }
    // The unit whose serial number (or, failing that, unique id) is `serial`.
    const Unit *find(const QString &serial) const;

private:
    static void onArrival(CVT::TessaryAPI::ITessary *device, void *self);

    CVT::TessaryAPI::ITessaryNotifier *m_notifier = nullptr;
    QList<CVT::TessaryAPI::ITessary *> m_arrived; // one reference each
    QList<Unit> m_units;
};

// One unit on USB, opened by its serial number for show, set and labels.
class UsbUnitSession {
public:
    UsbUnitSession(const QString &serial, int waitMs);
    ~UsbUnitSession();

    CtlResult open();
    TessaryUSBConnection &connection() { return *m_connection; }
    QString uniqueId() const;
    // "usb:SERIAL" as the user typed it.
    QString where() const;

private:
    QString m_serial;
    int m_waitMs;
    UsbUnitScan m_scan;
    const UsbUnitScan::Unit *m_unit = nullptr;
    std::unique_ptr<TessaryUSBConnection> m_connection;
};

// The USB serial number the unit reports in its descriptors; empty when it
// has none or the unit does not answer.
QString serialNumberOf(CVT::TessaryAPI::ITessary *device);

// Success for a unit that identified itself; otherwise a sentence saying
// whether it was unplugged or did not get ready within waitMs.
CtlResult usbUnitReady(const UsbUnitScan::Unit &unit, const QString &where, int waitMs);
