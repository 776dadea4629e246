/*
 * Carries out the discover, show, set and label commands for units attached by USB. Apart from
 * discovery, which scans for all of them, a command opens a session for one serial number, returns
 * the session's error if that fails, and then works on the session's connection with helpers that
 * take a connection. Settings are checked before they are written and read back afterwards, since
 * a write over USB brings no acknowledgement.
 */
#include "ctlcommands.h"

#include "labelsetfile.h"
#include "tessarymodel.h"
#include "tessaryusbconnection.h"
#include "unitsession.h"
#include "usbunitsession.h"
#include "visibleusbtessary.h"

#include <QTextStream>

using namespace Patchora;

namespace {

// Over USB every change is written when it is made and nothing acknowledges
// it: what the unit holds afterwards is read back. The first requested change
// it does not hold, or empty.
QString notHeld(const SetRequest &r, TessaryUSBConnection &c)
{
    // The connection keeps the name it was opened with: the unit's is read anew.
    VisibleUSBTessary *view = c.view();
    const QString name = r.newName();
    // An empty name means that no rename was asked for. A unit that can no longer be identified
    // counts as not holding the name, which also catches one unplugged after the write.
    if (!name.isEmpty() && (!view->identify() || view->name() != name))
        return QStringLiteral("the name");
    QList<UnitSettings::Edit> others;
    for (const UnitSettings::Edit &e : r.edits) {
        // Text edits are left out because the connection would answer with the name from when it
        // was opened; the name was compared above.
        if (e.setting->kind != UnitSetting::Text)
            others.append(e);
    }
    const QString what = UnitSettings::firstNotHeld(c, others);
    return what.isEmpty() ? QString() : QStringLiteral("the ") + what;
}

} // namespace

CtlResult runDiscoverUsb(int timeoutMs, bool json)
{
    UsbUnitScan scan;
    const CtlResult scanned = scan.scan(timeoutMs);
    if (scanned.failed())
        return scanned;
    QList<FoundUnit> units;
    for (const UsbUnitScan::Unit &unit : scan.units()) {
        VisibleUSBTessary *device = unit.device;
        // The version is refreshed first, because the version fields and the verdict derived from
        // them are read from the device object below.
        device->refreshVersion();
        FoundUnit u;
        u.name = device->name();
        u.model = device->modelName();
        u.uniqueId = QString::fromUtf8(device->uniqueId());
        u.internalVersion = device->internalVersion();
        u.releaseVersion = device->releaseVersion();
        u.smartPanel = device->hasSmartPanel();
        u.productId = TessaryModel::productId(device->modelId());
        u.firmware = FirmwareVersions::verdictFor(u.internalVersion, u.releaseVersion, uint16_t(u.productId));
        u.firmwareCurrent = u.firmware == FirmwareVerdict::Current;
        u.usbSerial = unit.serial;
        units << u;
    }
    // An empty result gets its sentence only in text mode. With JSON it goes on to printFound(),
    // so the output keeps its format for a program reading it.
    if (units.isEmpty() && !json) {
        out() << QStringLiteral("No units are attached by USB.\n");
        out().flush();
        return CtlResult::ok();
    }
    printFound(units, json);
    return CtlResult::ok();
}

CtlResult runShowUsb(const UnitAddress &where, bool json)
{
    UsbUnitSession session(where.usbSerial, where.waitMs);
    const CtlResult opened = session.open();
    if (opened.failed())
        return opened;
    return showUnit(session.connection(), session.uniqueId(), json);
}

CtlResult runSetUsb(const SetRequest &request)
{
    UsbUnitSession session(request.unit.usbSerial, request.unit.waitMs);
    const CtlResult opened = session.open();
    if (opened.failed())
        return opened;
    TessaryUSBConnection &c = session.connection();
    // Checked as a whole before applySet(): a request with one unusable change is turned down with
    // none of its changes written.
    const QString problem = setProblem(request, c);
    if (!problem.isEmpty())
        return invalid(problem);
    // Taken before writing: the requested name if there is one, otherwise the one the connection
    // holds, so that the message fits the unit as it should be afterwards.
    const QString name = quoted(request.newName().isEmpty() ? c.name() : request.newName());
    applySet(request, c);
    const QString missing = notHeld(request, c);
    // The request passed the check, so a value missing now is put down to the link and not to the
    // value, hence CtlLinkDropped.
    if (!missing.isEmpty()) {
        return CtlResult::failure(CtlLinkDropped, QStringLiteral("%1 at %2 does not hold %3 that was written; "
                                                                 "the unit may have been unplugged.")
                                                      .arg(name, session.where(), missing));
    }
    out() << QStringLiteral("%1 at %2 holds every change.\n").arg(name, session.where());
    out().flush();
    return CtlResult::ok();
}

CtlResult runLabelsExportUsb(const UnitAddress &where, const QString &)
{
    UsbUnitSession session(where.usbSerial, where.waitMs);
    const CtlResult opened = session.open();
    if (opened.failed())
        return opened;
    QList<LabelSetRecord> records;
    return labelRecordsOfUnit(session.connection(), &records);
}

CtlResult runLabelsImportUsb(const UnitAddress &where, const QString &file, const QList<LabelSetRecord> &records)
{
    UsbUnitSession session(where.usbSerial, where.waitMs);
    const CtlResult opened = session.open();
    if (opened.failed())
        return opened;
    QList<QPair<int, QString>> inputs;
    QList<QPair<int, QString>> views;
    // Run before the refusal below, so that a file which does not fit this unit is reported as
    // such first.
    const CtlResult usable = labelsForUnit(session.connection(), file, records, &inputs, &views);
    if (usable.failed())
        return usable;
    // No label is reachable over USB; a unit that took them would be told here.
    return invalid(QStringLiteral("The labels cannot be changed %1").arg(channelText(session.connection())));
}
