/*
 * Does one piece of work on one unit and reports it as a state, a sentence and a percentage. A job
 * goes from waiting to working to an end, and finish() lets only the first result count. Jobs that
 * edit or read settings open their own link, wait in check() until the unit's state is in, let
 * work() place its edits and then wait until all are acknowledged. Software updates go without
 * that link: they drive the unit's own updater over USB, or one made for the job over the network.
 */
#include "unitjob.h"

#include "devicelistmodel.h"
#include "firmwareupdater.h"
#include "firmwareverdict.h"
#include "networkconnection.h"
#include "networkfirmwareupdater.h"
#include "settingsdocument.h"
#include "tessaryconnection.h"
#include "tessarymodel.h"
#include "tessarynetworkconnection.h"
#include "visiblebonjourtessary.h"
#include "visiblenetworkfirmwareupdater.h"
#include "visibletessary.h"
#include "visibleusbfirmwareupdater.h"
#include "visibleusbtessary.h"

#include <QFileInfo>
#include <QMap>

using namespace Patchora;

// Name and address are copied now, so the job can still be shown after the unit has left the list
// and the pointer is cleared.
UnitJob::UnitJob(VisibleDevice *unit, QObject *parent)
    : QObject(parent)
    , m_unit(unit)
    , m_name(unit->name())
    , m_address(DeviceListModel::addressText(unit))
{
}

UnitJob::~UnitJob() = default;

QString UnitJob::stateText(State state)
{
    switch (state) {
    case Waiting:
        return tr("Waiting");
    case Working:
        return tr("Working");
    case Done:
        return tr("Done");
    case Unchanged:
        return tr("Unchanged");
    case Failed:
        return tr("Failed");
    case NotStarted:
        return tr("Not started");
    }
    return QString();
}

// Starts once; a job skipped or started before is left as it is. Listeners hear of Working before
// run(), which may end the job before it returns.
void UnitJob::start()
{
    if (m_state != Waiting)
        return;
    m_state = Working;
    m_started = true;
    emit changed();
    if (!m_unit) {
        finish(Failed, tr("The unit left the list before its turn; nothing was sent."));
        return;
    }
    run();
}

void UnitJob::skip()
{
    if (m_state == Waiting)
        finish(NotStarted, tr("Cancelled before its turn; the unit was left alone."));
}

// From here on unit() gives null: a waiting job then fails in start(), and code that runs later
// must check.
void UnitJob::unitGone()
{
    m_unit = nullptr;
}

// Limits the value to 0..100, so 130 becomes 100, and stays silent when nothing changed. The -1
// that stands for no progress cannot be set through here; finish() sets it.
void UnitJob::setProgress(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent == m_progress)
        return;
    m_progress = percent;
    emit changed();
}

// The first result stands: a timeout or error that comes after it is dropped. changed goes out
// before ended, so the final text can be shown before anyone acts on the end.
void UnitJob::finish(State state, const QString &detail)
{
    if (hasEnded())
        return;
    m_state = state;
    m_detail = detail;
    m_progress = -1;
    emit changed();
    emit ended();
}

namespace {
// A local static is built at its first use, whatever the order in which globals are set up. While
// it is empty, run() uses the unit's own createConnection().
ConnectedUnitJob::ConnectionFactory &connectionFactory()
{
    static ConnectedUnitJob::ConnectionFactory factory;
    return factory;
}
} // namespace

ConnectedUnitJob::ConnectedUnitJob(VisibleDevice *unit, QObject *parent) : UnitJob(unit, parent)
{
    m_deadline.setSingleShot(true);
    // One timer serves two waits, first for the answer and then for the acknowledgements.
    // m_sending tells which one ran out, and only before sending may the text say that nothing was
    // sent. A recorded reason is told rather than the plain timeout.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_sending)
            fail(tr("The unit did not acknowledge every change within %1 seconds, so they may not have been "
                    "applied.")
                     .arg(SendMs / 1000));
        else if (!m_unreachable.isEmpty())
            fail(m_unreachable);
        else
            fail(tr("The unit did not answer within %1 seconds; nothing was sent.").arg(ConnectMs / 1000));
    });
    // Readiness is a state of the connection more than an event of it: a short
    // poll beside the signals sees it however the link got there.
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &ConnectedUnitJob::check);
}

ConnectedUnitJob::~ConnectedUnitJob()
{
    // Deleted at once: a deferred delete would let the link outlive the job and need an event loop
    // still running.
    closeConnection(true);
}

void ConnectedUnitJob::setConnectionFactory(ConnectionFactory factory)
{
    connectionFactory() = std::move(factory);
}

void ConnectedUnitJob::closeConnection(bool now)
{
    m_poll.stop();
    m_deadline.stop();
    if (!m_connection)
        return;
    // Cut off from the job before it is stopped, so that nothing stop() emits can come back as
    // another failure. Afterwards m_connection is null, which makes a second call end early and
    // check() do nothing.
    m_connection->disconnect(this);
    if (auto *network = dynamic_cast<TessaryNetworkConnection *>(m_connection.get())) {
        network->networkConnection()->disconnect(this);
        network->networkConnection()->stop();
    }
    // Often called from one of the connection's own signals: it goes once
    // that has returned.
    if (now)
        m_connection.reset();
    else
        m_connection.release()->deleteLater();
}

// A waiting or ended job only loses its pointer; one at work fails now, with a sentence that
// depends on whether edits had gone out.
void ConnectedUnitJob::unitGone()
{
    UnitJob::unitGone();
    if (state() != Working)
        return;
    // The connection may read the unit's record; it goes with the unit.
    closeConnection();
    fail(m_sending ? tr("The unit left the list before it confirmed the changes; they may not have been applied.")
                   : tr("The unit left the list before it answered; nothing was sent."));
}

// The link is closed before ended is emitted, so whoever starts the next job then finds this one's
// already detached.
void ConnectedUnitJob::fail(const QString &sentence)
{
    closeConnection();
    finish(Failed, sentence);
}

// Sets up the link and its handlers, then starts the first wait. A unit that is listed but not a
// VisibleTessary, such as a remembered one that does not answer, fails here.
void ConnectedUnitJob::run()
{
    auto *tessary = dynamic_cast<VisibleTessary *>(unit());
    if (!tessary) {
        fail(tr("The unit does not answer; nothing was sent."));
        return;
    }
    const ConnectionFactory &factory = connectionFactory();
    m_connection.reset(factory ? factory(tessary) : tessary->createConnection());
    if (!m_connection) {
        fail(tr("The unit cannot be reached from here."));
        return;
    }
    TessaryConnection *c = m_connection.get();
    connect(c, &TessaryConnection::connectionChangedSignal, this, &ConnectedUnitJob::check);
    // A failed attempt only leaves its reason for the deadline to report; the link may still come
    // up before then.
    connect(c, &TessaryConnection::unreachableSignal, this, [this](const QString &reason) { m_unreachable = reason; });
    if (auto *network = dynamic_cast<TessaryNetworkConnection *>(c)) {
        connect(network->networkConnection(), &NetworkConnection::attemptFailed, this, [this](const QString &reason) {
            m_unreachable = tr("The unit could not be reached (%1); nothing was sent.").arg(reason);
        });
        // Edits go after the prelude's signal has returned: while it is
        // handled, what the state model hears is still the unit's own.
        connect(network->networkConnection(), &NetworkConnection::preludeReceived, this, [this] {
            m_prelude = true;
            QTimer::singleShot(0, this, &ConnectedUnitJob::check);
        });
        connect(network->networkConnection(), &NetworkConnection::incompatibleUnit, this, [this](const QString &) {
            fail(tr("The unit speaks a protocol version this program does not support; nothing was sent."));
        });
    }
    // Refusals are gathered and judged once everything has been answered, so the sentence can name
    // them all.
    connect(c, &TessaryConnection::changeRefusedSignal, this,
            [this](const QString &block) { m_refused << QStringLiteral("\"%1\"").arg(block); });
    connect(c, &TessaryConnection::changesDiscardedSignal, this, [this](int) {
        if (m_sending)
            fail(tr("The link to the unit was lost before it took every change, so they may not have been "
                    "applied."));
    });
    // Ignored until check() has sent the edits. One refused block gets the singular sentence; with
    // "A" and "B" refused the text says 2 changes and lists both.
    connect(c, &TessaryConnection::allChangesSent, this, [this] {
        if (!m_sending)
            return;
        if (m_refused.size() == 1)
            fail(tr("The unit refused the change %1 (NAK); it was not applied.").arg(m_refused.first()));
        else if (!m_refused.isEmpty())
            fail(tr("The unit refused %1 changes (NAK: %2); they were not applied.")
                     .arg(m_refused.size())
                     .arg(m_refused.join(QStringLiteral(", "))));
        else {
            const QString text = doneText();
            closeConnection();
            finish(Done, text);
        }
    });
    m_deadline.start(ConnectMs);
    m_poll.start();
    check();
}

// Called by the poll, by signals and by the timer after the prelude, in any order and number; the
// first call that finds the unit ready moves the job on, and the guard stops the rest.
void ConnectedUnitJob::check()
{
    if (m_sending || !m_connection || state() != Working)
        return;
    TessaryConnection &c = *m_connection;
    if (auto *network = dynamic_cast<TessaryNetworkConnection *>(&c)) {
        // The unit's whole state is in once the prelude has ended.
        if (!m_prelude)
            return;
        if (network->state().presence() == NeedsUpdate) {
            fail(tr("The unit needs a software update before it can be configured; nothing was sent."));
            return;
        }
    }
    // Model id 0 means the unit has not told its model yet; the poll comes back for it.
    if (!c.isConnected() || c.modelId() == 0)
        return;
    m_poll.stop();
    m_deadline.stop();
    if (!TessaryModel::isTessary(c.modelId())) {
        fail(tr("The device answered, but it is not a Tessary; nothing was sent."));
        return;
    }
    // False means that work() has finished the job itself and there is nothing to send.
    if (!work(c)) {
        closeConnection();
        return;
    }
    // Set before sendChanges(), so that an answer arriving during that call already counts.
    m_sending = true;
    m_deadline.start(SendMs);
    c.sendChanges();
}

LabelSetJob::LabelSetJob(VisibleDevice *unit, const QList<LabelSetRecord> &records, QObject *parent)
    : ConnectedUnitJob(unit, parent)
    , m_records(records)
{
}

// Checks every record first and sets labels in a second pass, so one unusable text fails the job
// before any label is touched. True means edits wait on the connection for check() to send.
bool LabelSetJob::work(TessaryConnection &c)
{
    const QString model = TessaryModel::modelName(c.modelId());
    QMap<int, QString> wanted[2]; // by group, then 0-based port; later lines win
    m_skipped = 0;
    for (const LabelSetRecord &r : qAsConst(m_records)) {
        const int group = r.group == Input ? 0 : 1;
        const int access = r.group == Input ? c.inputLabelAccess() : c.outputLabelAccess();
        // Left out are labels this link's channel has no access to and ports the unit lacks: with
        // 4 inputs, a record for input 5 is skipped and counted.
        if (!(access & c.accessChannel()) || r.number > c.portCount(r.group)) {
            ++m_skipped;
            continue;
        }
        const QString what =
            r.group == Input ? tr("The label of input %1").arg(r.number) : tr("The label of view %1").arg(r.number);
        const QString problem = TessaryModel::textProblem(r.label, TessaryModel::MaxLabelBytes, what);
        if (!problem.isEmpty()) {
            finish(Failed, tr("%1 Nothing was sent.").arg(problem));
            return false;
        }
        // Record numbers start at 1 and the map's keys at 0, so input 4 goes to key 3. Trimming
        // makes "Cam " equal to a stored "Cam".
        wanted[group][r.number - 1] = r.label.trimmed();
    }
    m_changed = 0;
    for (int g = 0; g < 2; ++g) {
        const PortGroup group = g == 0 ? Input : Output;
        LabelChanges changes;
        for (auto it = wanted[g].cbegin(); it != wanted[g].cend(); ++it) {
            if (it.value() != c.label(group, it.key()))
                changes.push_back({uint32_t(it.key()), it.value().toUtf8()});
        }
        if (!changes.empty()) {
            m_changed += int(changes.size());
            c.setLabels(group, changes);
        }
    }
    if (m_changed == 0) {
        finish(Unchanged, tr("Every label already matches.") + skippedText());
        return false;
    }
    return true;
}

QString LabelSetJob::skippedText() const
{
    if (m_skipped == 0)
        return QString();
    return QLatin1Char(' ')
           + (m_skipped == 1 ? tr("1 label skipped: the unit lacks its port.")
                             : tr("%1 labels skipped: the unit lacks their ports.").arg(m_skipped));
}

QString LabelSetJob::doneText() const
{
    return (m_changed == 1 ? tr("1 label changed.") : tr("%1 labels changed.").arg(m_changed)) + skippedText();
}

SaveSettingsJob::SaveSettingsJob(VisibleDevice *unit, const QString &path, QObject *parent)
    : ConnectedUnitJob(unit, parent)
    , m_path(path)
{
}

// Only reads: both ways out finish the job and return false, so check() closes the link without
// sending.
bool SaveSettingsJob::work(TessaryConnection &c)
{
    const auto *tessary = dynamic_cast<const VisibleTessary *>(unit());
    UnitOrigin origin;
    origin.model = TessaryModel::modelName(c.modelId());
    if (tessary) {
        origin.id = QString::fromLatin1(tessary->uniqueId());
        origin.firmware = tessary->releaseVersion();
    }
    origin.address = address();
    QString error;
    if (!writeWholeFile(m_path, settingsDocumentOf(c, origin), &error)) {
        finish(Failed, tr("%1; nothing was written.").arg(error));
        return false;
    }
    finish(Done, tr("Saved as \"%1\".").arg(QFileInfo(m_path).fileName()));
    return false;
}

ApplySettingsJob::ApplySettingsJob(VisibleDevice *unit, const QList<UnitSettings::Edit> &edits, bool dryRun,
                                   QObject *parent)
    : ConnectedUnitJob(unit, parent)
    , m_edits(edits)
    , m_dryRun(dryRun)
{
}

// An empty side is shown as (none): view 2 going from no label to Stage reads "View 2: (none) →
// Stage". The joint arg() call leaves a "%1" inside a label untouched.
QString ApplySettingsJob::changeText(const UnitSettings::Change &change)
{
    const UnitSetting &s = *change.setting;
    QString key;
    if (s.kind == UnitSetting::PortLabels)
        key = s.group == Input ? tr("Input %1").arg(change.number) : tr("View %1").arg(change.number);
    else {
        key = QString::fromUtf8(s.what);
        if (!key.isEmpty())
            key[0] = key[0].toUpper();
    }
    const auto shown = [](const QString &text) { return text.isEmpty() ? tr("(none)") : text; };
    return QStringLiteral("%1: %2 → %3").arg(key, shown(change.from), shown(change.to));
}

// Plans the edits against the connected unit and writes the lines for review, changes first and
// then what is skipped, in a dry run and a real one alike.
bool ApplySettingsJob::work(TessaryConnection &c)
{
    const SettingsPlan plan = planSettings(c, m_edits);
    m_lines.clear();
    for (const UnitSettings::Change &change : plan.changes)
        m_lines << changeText(change);
    m_skipped = plan.skipped.join(QLatin1Char(' '));
    for (const QString &skipped : plan.skipped)
        m_lines << tr("Skipped: %1").arg(skipped);
    m_changes = int(plan.changes.size());
    if (plan.changes.isEmpty()) {
        finish(Unchanged, (tr("Every setting already matches.") + QLatin1Char(' ') + m_skipped).trimmed());
        return false;
    }
    // A dry run stops here, before anything is put on the connection. Done with a count is how the
    // review tells the units that would change.
    if (m_dryRun) {
        finish(Done, (m_changes == 1 ? tr("1 setting would change.") : tr("%1 settings would change.").arg(m_changes))
                         + (m_skipped.isEmpty() ? QString() : QLatin1Char(' ') + m_skipped));
        return false;
    }
    UnitSettings::applyChanges(c, plan.changes);
    return true;
}

QString ApplySettingsJob::doneText() const
{
    return (m_changes == 1 ? tr("1 setting changed.") : tr("%1 settings changed.").arg(m_changes))
           + (m_skipped.isEmpty() ? QString() : QLatin1Char(' ') + m_skipped);
}

UpdateSoftwareJob::UpdateSoftwareJob(VisibleDevice *unit, int productId, QObject *parent)
    : UnitJob(unit, parent)
    , m_productId(productId)
{
}

UpdateSoftwareJob::~UpdateSoftwareJob() = default;

// Empty means the unit can be updated, and only UnitOlder leads there. The order matters: type and
// identification are settled before the versions are compared, and the first reason found is the
// one told.
QString UpdateSoftwareJob::leftOutReason(const VisibleDevice *unit)
{
    const auto *tessary = dynamic_cast<const VisibleTessary *>(unit);
    if (!tessary)
        return tr("The unit does not answer.");
    const bool usb = dynamic_cast<const VisibleUSBTessary *>(unit) != nullptr;
    if (!usb && !dynamic_cast<const VisibleBonjourTessary *>(unit))
        return tr("The unit does not answer.");
    if (usb && !tessary->isIdentified())
        return tr("The unit on USB has not told its software yet.");
    if (!usb && tessary->modelId() == ModelTessary4)
        return tr("A Tessary 4 is updated over USB only: connect it by USB and update it from its card.");
    if (!usb && DeviceListModel::addressText(unit).isEmpty())
        return tr("The unit's address is not known yet.");
    switch (TessaryNetworkConnection::checkFirmware(*tessary).verdict) {
    case FirmwareVerdict::UnitOlder:
        return QString();
    case FirmwareVerdict::Current:
        return tr("It runs the software of this program's package already.");
    case FirmwareVerdict::UnitNewer:
        return tr("It runs newer software than this program carries; it is not offered the older package.");
    case FirmwareVerdict::NoPackage:
        return tr("No firmware package for this model is installed.");
    case FirmwareVerdict::Unknown:
        break;
    }
    return tr("Its software versions cannot be compared with the package's.");
}

QString UpdateSoftwareJob::statusText(int status)
{
    switch (status) {
    case NetworkFirmwareUpdater::NoDeviceInfo:
        return tr("The unit's update service did not answer, or the link was lost; nothing was committed.");
    case NetworkFirmwareUpdater::WrongProduct:
        return tr("The unit is not of the package's model; nothing was written.");
    case NetworkFirmwareUpdater::UploadFailed:
        return tr("The unit did not take the software; it keeps the software it had.");
    case NetworkFirmwareUpdater::CommitFailed:
        return tr("The unit did not commit the software; it keeps the software it had.");
    case NetworkFirmwareUpdater::StageTimedOut:
        return tr("The unit kept a stage of the update going past its deadline; the update was stopped.");
    // A status without its own sentence is shown by number, so 42 reads "The update failed (status
    // 42)."
    default:
        return tr("The update failed (status %1).").arg(status);
    }
}

// Gives one job per unit in the same order; a unit left out gets a note instead, so it keeps its
// row. The caller has to take the jobs, as no parent is given.
QList<UnitJob *> UpdateSoftwareJob::jobsFor(const QList<VisibleDevice *> &units)
{
    QList<UnitJob *> jobs;
    for (VisibleDevice *unit : units) {
        const QString reason = leftOutReason(unit);
        if (reason.isEmpty()) {
            const int product = TessaryModel::productId(static_cast<VisibleTessary *>(unit)->modelId());
            jobs.append(new UpdateSoftwareJob(unit, product));
        } else {
            jobs.append(new NoteJob(unit, UnitJob::Unchanged, tr("Left out: %1").arg(reason)));
        }
    }
    return jobs;
}

void UpdateSoftwareJob::runOverUsb(VisibleUSBTessary *device)
{
    // The unit's own updater: the one its card uses, living as long as the
    // unit; it reports a unit that goes in the middle as a failure.
    auto *updater = qobject_cast<VisibleUSBFirmwareUpdater *>(device->firmwareUpdater());
    if (!updater) {
        finish(Failed, tr("The unit on USB has no update path; nothing was written."));
        return;
    }
    setProgress(0);
    // The updater outlives this job and may report after its end; progress set then would undo the
    // -1 of finish().
    connect(updater, &DeviceFirmwareUpdater::firmwareUpdateProgress, this, [this](int percent) {
        if (!hasEnded())
            setProgress(percent);
    });
    connect(updater, &DeviceFirmwareUpdater::firmwareUpdated, this, [this, updater](int status) {
        if (hasEnded())
            return;
        // Later reports of the same updater must not reach this job, which is still working while
        // it waits for the restart.
        disconnect(updater, nullptr, this, nullptr);
        if (status == 0) {
            waitForRestart(0);
            return;
        }
        const QString loader = QString::fromUtf8(updater->worker()->lastStatus()).trimmed();
        // Past the package check the flash may be half written: the unit's
        // loader still answers, so a second update puts it right.
        QString sentence = !unit() ? tr("The unit was unplugged during its update; it may need a second update.")
                           : updater->worker()->lastRunRefusedPackage()
                               ? tr("The package was refused for this unit; nothing was written.")
                               : tr("The update did not complete; update the unit again before using it.");
        if (!loader.isEmpty())
            sentence += QLatin1Char(' ') + tr("The loader said: \"%1\".").arg(loader);
        finish(Failed, sentence);
    });
    updater->startUpdate();
}

// Asks again every UsbRestartPollMs until the unit answers, leaves or UsbRestartMs is used up.
// Each of these ends as Done, because the software is already written. waitedMs adds up the pauses
// only: 0, one interval, two and so on, without the time identify() takes.
void UpdateSoftwareJob::waitForRestart(int waitedMs)
{
    // The unit restarts with its new software; once it answers again, what
    // it runs is read anew (identify), so that the list shows the verdict.
    auto *usb = dynamic_cast<VisibleUSBTessary *>(unit());
    if (!usb) {
        finish(Done, tr("The software was written; the unit left the list while it restarted."));
        return;
    }
    if (usb->identify()) {
        finish(Done, tr("The software was written; the unit restarted with it."));
        return;
    }
    if (waitedMs >= UsbRestartMs) {
        finish(Done, tr("The software was written; the unit has not answered since its restart."));
        return;
    }
    QTimer::singleShot(UsbRestartPollMs, this, [this, waitedMs] { waitForRestart(waitedMs + UsbRestartPollMs); });
}

void UpdateSoftwareJob::run()
{
    if (auto *usb = dynamic_cast<VisibleUSBTessary *>(unit())) {
        runOverUsb(usb);
        return;
    }
    const QString at = address();
    uint8_t bytes[4];
    if (!VisibleNetworkFirmwareUpdater::parseAddress(at, bytes)) {
        finish(Failed, tr("The unit's address is not known; nothing was written."));
        return;
    }
    m_updater = std::make_unique<VisibleNetworkFirmwareUpdater>(uint16_t(m_productId), at);
    setProgress(0);
    connect(m_updater.get(), &DeviceFirmwareUpdater::firmwareUpdateProgress, this,
            [this](int percent) { setProgress(percent); });
    // The worker's own status and the unit's refusal say what went wrong;
    // its signals arrive before the updater's summary of them.
    NetworkFirmwareUpdater *worker = m_updater->worker();
    // Kept until the final status arrives, to be quoted after it.
    connect(worker, &NetworkFirmwareUpdater::unitRefusedSig, this, [this](const QString &line) { m_refusal = line; });
    connect(worker, &NetworkFirmwareUpdater::firmwaresUpdateCompleteSig, this, [this](int status) {
        if (status == NetworkFirmwareUpdater::Succeeded)
            finish(Done, tr("The software was written and committed; the unit restarts with it."));
        else if (!m_refusal.isEmpty())
            finish(Failed, statusText(status) + QLatin1Char(' ') + tr("The unit said: \"%1\".").arg(m_refusal));
        else
            finish(Failed, statusText(status));
    });
    // After a worker status the job has ended and finish() drops this one; it counts only for a
    // start that failed before the worker reported.
    connect(m_updater.get(), &DeviceFirmwareUpdater::firmwareUpdated, this, [this](int status) {
        if (status != 0)
            finish(Failed, tr("The update could not start; nothing was written."));
    });
    m_updater->startUpdate();
}
