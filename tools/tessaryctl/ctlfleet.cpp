/*
 * Saves the settings of a unit to a document, writes such a document back, and applies a file of
 * entries to many units in one go. A change runs through fixed steps: load the file, open the
 * unit, plan the changes, stop there for a dry run, otherwise write and check. When many units are
 * involved, all reading comes before all writing: USB units are read on the main thread, network
 * units by worker threads, and both fill one result table indexed by entry. That table is searched
 * for a unit reached twice before the first write.
 */
#include "ctlfleet.h"

#include "ctlcommands.h"
#include "fleetfile.h"
#include "settingsdocument.h"
#include "tessarymodel.h"
#include "tessaryusbconnection.h"
#include "unitsession.h"
#include "usbunitsession.h"
#include "visibleusbtessary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace Patchora;

namespace {

// The added words are true only before the first write; both callers use this when the file does
// not load, before they open any unit.
QString fileFailure(const QString &error)
{
    return error + QStringLiteral("; nothing was sent.");
}

QString changeLine(const UnitSettings::Change &c)
{
    return QStringLiteral("  %1: %2 -> %3\n")
        .arg(UnitSettings::path(*c.setting, c.number), quoted(c.from), quoted(c.to));
}

void printPlan(const SettingsPlan &plan)
{
    for (const UnitSettings::Change &c : plan.changes)
        out() << changeLine(c);
    for (const QString &skipped : plan.skipped)
        out() << "  skipped: " << skipped << "\n";
}

// Over USB every write lands at once and nothing acknowledges it: what is
// still to change after the writes was not taken.
CtlResult checkHeld(TessaryConnection &c, const QList<UnitSettings::Change> &changes, const QString &where)
{
    // The new side of each change is what the unit should hold now; an empty answer below means
    // that it holds them all. Text settings are left out, so this check says nothing about them.
    QList<UnitSettings::Edit> wanted;
    for (const UnitSettings::Change &change : changes) {
        if (change.setting->kind != UnitSetting::Text)
            wanted.append({change.setting, change.number, change.to});
    }
    const QString what = UnitSettings::firstNotHeld(c, wanted);
    if (what.isEmpty())
        return CtlResult::ok();
    return CtlResult::failure(CtlLinkDropped, QStringLiteral("The unit at %1 does not hold the %2 that was written; "
                                                             "the unit may have been unplugged.")
                                                  .arg(where, what));
}

} // namespace

// Both branches build the same kind of document but know different things about the unit: USB
// gives a release version and no address, the network an address and no release version. The file
// is written only after the unit has been read, so a unit that does not open leaves an existing
// file as it was.
CtlResult runBackup(const UnitAddress &where, const QString &file)
{
    QByteArray document;
    QString name;
    if (!where.usbSerial.isEmpty()) {
        UsbUnitSession session(where.usbSerial, where.waitMs);
        const CtlResult opened = session.open();
        if (opened.failed())
            return opened;
        TessaryUSBConnection &c = session.connection();
        name = c.name();
        document = settingsDocumentOf(
            c, {TessaryModel::modelName(c.modelId()), session.uniqueId(), QString(), c.view()->releaseVersion()});
    } else {
        UnitSession session(where.address, where.port, where.waitMs);
        const CtlResult opened = session.open();
        if (opened.failed())
            return opened;
        TessaryNetworkConnection &c = session.connection();
        name = c.name();
        document = settingsDocumentOf(c, {TessaryModel::modelName(c.modelId()), QString::fromUtf8(c.state().uniqueId()),
                                          where.address, QString()});
    }
    QString error;
    if (!writeWholeFile(file, document, &error))
        return CtlResult::failure(CtlFileError, error + QStringLiteral("; nothing was written."));
    // No message for "-", by convention the standard output, where it would mix with the document.
    if (file != QLatin1String("-")) {
        out() << QStringLiteral("Wrote the settings of %1 to %2.\n").arg(quoted(name), quoted(file));
        out().flush();
    }
    return CtlResult::ok();
}

// Loads the document before it opens the unit, so a bad file costs no connection. The plan is
// printed and flushed before the first write, so the user can still see what was intended if the
// writing fails halfway.
CtlResult runRestore(const UnitAddress &where, const QString &file, bool dryRun)
{
    SettingsDocument document;
    QString error;
    if (!SettingsDocument::load(file, &document, &error))
        return CtlResult::failure(CtlFileError, fileFailure(error));

    // Just one of the two is set, and it also tells further down which way the unit was reached. c
    // points into that session, so both live until the function returns.
    std::unique_ptr<UnitSession> network;
    std::unique_ptr<UsbUnitSession> usb;
    TessaryConnection *c = nullptr;
    QString at;
    if (!where.usbSerial.isEmpty()) {
        usb = std::make_unique<UsbUnitSession>(where.usbSerial, where.waitMs);
        const CtlResult opened = usb->open();
        if (opened.failed())
            return opened;
        c = &usb->connection();
        at = usb->where();
    } else {
        network = std::make_unique<UnitSession>(where.address, where.port, where.waitMs);
        const CtlResult opened = network->open();
        if (opened.failed())
            return opened;
        c = &network->connection();
        at = network->where();
    }
    const QString name = quoted(c->name());
    const SettingsPlan plan = planSettings(*c, document.edits);
    const QString verb = dryRun ? QStringLiteral("would change") : QStringLiteral("changes");
    // With one change and two skipped settings in a dry run, the line ends in "would change 1
    // setting, skips 2."
    out() << QStringLiteral("%1 at %2 %3 %4 setting%5")
                 .arg(name, at, verb)
                 .arg(plan.changes.size())
                 .arg(plan.changes.size() == 1 ? "" : "s")
          << (plan.skipped.isEmpty() ? QString() : QStringLiteral(", skips %1").arg(plan.skipped.size())) << ".\n";
    printPlan(plan);
    out().flush();
    // A dry run leaves here, after the full plan was printed but before anything is written. An
    // empty plan is a success too, and its skipped settings have been listed.
    if (dryRun || plan.changes.isEmpty())
        return CtlResult::ok();
    UnitSettings::applyChanges(*c, plan.changes);
    // Network units acknowledge changes, so the session waits for that; USB units do not, so their
    // values are compared with the plan instead.
    const CtlResult finished = network ? network->finishChanges() : checkHeld(*c, plan.changes, at);
    if (finished.failed())
        return finished;
    out() << QStringLiteral("%1 at %2 took every change.\n").arg(name, at);
    out().flush();
    return CtlResult::ok();
}

// Finds the one unit that the text means and fills in its address and port. On each failure path
// the caller's unit is left untouched. It reads the wait from the same struct that it fills.
CtlResult resolveByDiscovery(const QString &text, UnitAddress *unit)
{
    const bool byId = text.startsWith(QLatin1String("id:"));
    // "id:" is cut off as three characters; any other text loses its first five, the length of
    // "name:", without a check. The caller must therefore pass only texts with one of these
    // prefixes.
    const QString wanted = text.mid(byId ? 3 : 5);
    const auto matches = [&](const QList<FoundUnit> &units) {
        QList<FoundUnit> found;
        for (const FoundUnit &u : units) {
            // Ids match in any letter case, names only exactly.
            if (byId ? u.uniqueId.compare(wanted, Qt::CaseInsensitive) == 0 : u.name == wanted)
                found << u;
        }
        return found;
    };
    const auto resolved = [](const FoundUnit &u) { return !u.address.isEmpty() && u.port != 0; };
    BrowseOutcome outcome = BrowseDone;
    const QList<FoundUnit> units = browseUnits(
        unit->waitMs,
        [&](const QList<FoundUnit> &so) {
            // Tells whether the units seen so far are enough. For a name, the test covers all
            // units seen and not just the matching ones, so one unresolved unit of another name
            // also keeps the answer at false.
            const QList<FoundUnit> found = matches(so);
            if (found.isEmpty())
                return false;
            // An id is one unit's; a name may be several units', so all seen must be resolved.
            return byId ? resolved(found.first()) : std::all_of(so.begin(), so.end(), resolved);
        },
        &outcome);
    const QList<FoundUnit> found = matches(units);
    const QString what =
        byId ? QStringLiteral("with the id %1").arg(quoted(wanted)) : QStringLiteral("named %1").arg(quoted(wanted));
    if (outcome == BrowseUnavailable)
        return CtlResult::failure(CtlNoDiscovery,
                                  QStringLiteral("Cannot look for the unit %1: %2 (give its IPv4 address instead).")
                                      .arg(what, whyNoSearch()));
    if (found.isEmpty())
        return CtlResult::failure(
            CtlNoUnit,
            QStringLiteral("No unit %1 was found by DNS-SD within %2.").arg(what, secondsText(unit->waitMs)));
    // Several matches are never settled by picking the first: the user gets the addresses to
    // choose from. A unit that is not resolved yet still counts as a match here.
    if (found.size() > 1) {
        QStringList where;
        for (const FoundUnit &u : found)
            where << (u.address.isEmpty() ? QStringLiteral("unresolved") : u.address);
        return CtlResult::failure(CtlUsage, QStringLiteral("%1 units are %2 (%3); give the id: or the address.")
                                                .arg(found.size())
                                                .arg(what, where.join(QStringLiteral(", "))));
    }
    if (!resolved(found.first()))
        return CtlResult::failure(CtlNoUnit, QStringLiteral("The unit %1 was found, but its address was not "
                                                            "resolved within %2.")
                                                 .arg(what, secondsText(unit->waitMs)));
    unit->address = found.first().address;
    unit->port = found.first().port;
    return CtlResult::ok();
}

// ---- apply ----

namespace {

// The values double as indexes into the four counters in runApply, so a new value needs a larger
// array there and its own case in outcomeWord, whose default says "not found".
enum class Outcome { Unchanged, Changed, Failed, NotFound };

QString outcomeWord(Outcome o, bool dryRun)
{
    switch (o) {
    case Outcome::Unchanged:
        return QStringLiteral("unchanged");
    case Outcome::Changed:
        return dryRun ? QStringLiteral("would change") : QStringLiteral("changed");
    case Outcome::Failed:
        return QStringLiteral("failed");
    default:
        return QStringLiteral("not found");
    }
}

// What is known about one entry, filled in step by step. It starts as NotFound, and the id stays
// empty until the unit has been read. Changed is set as soon as the plan has changes, before
// anything is written; a write that fails turns it into Failed and keeps the plan.
struct UnitResult {
    Outcome outcome = Outcome::NotFound;
    QString where;
    QString name;
    QString uniqueId;
    SettingsPlan plan;
    QString error;
};

// The entries reached over the network: N threads, each opening units from a
// shared queue; once every unit is open and read, the main thread checks that
// no unit is matched twice, and only then does any thread send.
class ApplyRun {
public:
    // Keeps references to the file and the request, so both must outlive this object.
    ApplyRun(const FleetFile &fleet, const ApplyRequest &request) : m_fleet(fleet), m_request(request)
    {
        // Sized once and not resized afterwards: the workers hold references into it, and each
        // writes only the elements of the entries it took, so the elements need no lock.
        m_results.resize(fleet.units.size());
    }

    // Where each entry's unit is reached: its address and control port.
    void setTarget(int entry, const QString &address, quint16 port) { m_targets[entry] = {address, port}; }

    // Runs the open phase, the duplicate check and the send phase, and returns when all workers
    // have ended. Targets must be set before the call. It works once per object, because the queue
    // position, the count of ready workers and the decision are not reset.
    void run(const QList<int> &entries)
    {
        m_entries = entries;
        // Qt's sockets register a type of theirs on the first connection attempt;
        // made here once (to no host: nothing is sent), not by several threads at the same moment.
        {
            QTcpSocket first;
            first.connectToHost(QString(), NetworkConnection::DefaultPort);
        }
        // With 8 jobs and 3 entries, 3 threads start. With no entries there is still one, which
        // finds the queue empty and reports ready, so the duplicate check also runs when only USB
        // units are involved.
        const int threads = qMax(1, qMin(m_request.jobs, int(entries.size())));
        std::vector<std::unique_ptr<QThread>> workers;
        for (int i = 0; i < threads; ++i) {
            workers.push_back(std::unique_ptr<QThread>(QThread::create([this] { work(); })));
            workers.back()->start();
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The lock is given up while waiting, so the workers can report. Once all have, none
            // touches a result until m_decided is set, which lets the check read the whole table.
            m_changed.wait(lock, [&] { return m_opened == threads; });
            m_duplicate = duplicateProblem();
            m_decided = true;
        }
        m_changed.notify_all();
        // A QThread must not be destroyed while it runs, and the caller reads the results without
        // a lock, so every worker has to end first.
        for (auto &w : workers)
            w->wait();
    }
    QString duplicate() const { return m_duplicate; }
    std::vector<UnitResult> &results() { return m_results; }

private:
    void work()
    {
        // The sessions this thread opened. They stay open through the wait for the decision and
        // are used and destroyed on the same thread that made them.
        std::vector<std::pair<int, std::unique_ptr<UnitSession>>> mine;
        for (;;) {
            // Hands each position to one worker only. Every worker takes one position past the end
            // before it stops, so the counter finishes above the number of entries.
            const int next = m_next.fetch_add(1);
            if (next >= m_entries.size())
                break;
            const int index = m_entries.at(next);
            const FleetEntry &entry = m_fleet.units.at(index);
            const QPair<QString, quint16> target = m_targets.value(index);
            auto session = std::make_unique<UnitSession>(target.first, target.second, m_request.waitMs);
            UnitResult &result = m_results[size_t(index)];
            result.where = session->where();
            const CtlResult opened = session->open();
            if (opened.failed()) {
                // No answer counts as not found; any other failure to open, such as a unit that
                // needs a firmware update, counts as failed. Either way the loop goes on with the
                // next entry.
                result.outcome = opened.status == CtlNoUnit ? Outcome::NotFound : Outcome::Failed;
                result.error = opened.error;
                continue;
            }
            TessaryNetworkConnection &c = session->connection();
            result.name = c.name();
            result.uniqueId = QString::fromUtf8(c.state().uniqueId());
            result.plan = planSettings(c, entry.edits);
            result.outcome = result.plan.changes.isEmpty() ? Outcome::Unchanged : Outcome::Changed;
            mine.emplace_back(index, std::move(session));
        }
        {
            // Each worker must come through here exactly once, even if none of its units opened. A
            // return from the loop above would leave run() waiting forever for the missing count.
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_opened;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_decided; });
        }
        // Can be read without the lock: m_duplicate was written under the mutex before m_decided
        // was set and does not change after that. A duplicate stops all workers, not only those
        // that hold the two entries.
        if (m_request.dryRun || !m_duplicate.isEmpty())
            return;
        for (auto &opened : mine) {
            UnitResult &result = m_results[size_t(opened.first)];
            if (result.outcome != Outcome::Changed)
                continue;
            // Sends the plan made in the open phase; the settings are not read again in between.
            // The units of one worker are served one after another, and a failure does not keep
            // the next from its turn.
            UnitSettings::applyChanges(opened.second->connection(), result.plan.changes);
            const CtlResult finished = opened.second->finishChanges();
            if (finished.failed()) {
                result.outcome = Outcome::Failed;
                result.error = finished.error;
            }
        }
    }

    // Called with every unit open: a unit that two entries reach is an error.
    QString duplicateProblem() const
    {
        // Maps each id to the first entry that reached it. If entries 0 and 2 share an id, the
        // loop finds it at index 2 and names the lines of both; further duplicates are not
        // reported.
        QHash<QString, int> seen;
        for (int index = 0; index < int(m_results.size()); ++index) {
            const UnitResult &r = m_results[size_t(index)];
            // An entry whose unit was not found or did not open has no id and cannot clash with
            // another.
            if (r.uniqueId.isEmpty())
                continue;
            if (seen.contains(r.uniqueId)) {
                return QStringLiteral("The entries of lines %1 and %2 of %3 both reach the unit %4 (%5)")
                    .arg(m_fleet.units.at(seen.value(r.uniqueId)).line)
                    .arg(m_fleet.units.at(index).line)
                    .arg(quoted(m_request.file), quoted(r.name), r.uniqueId);
            }
            seen.insert(r.uniqueId, index);
        }
        return QString();
    }

    const FleetFile &m_fleet;
    const ApplyRequest &m_request;
    QList<int> m_entries;
    // Filled before the threads start and only read by them, so it needs no lock.
    QHash<int, QPair<QString, quint16>> m_targets;
    std::vector<UnitResult> m_results;
    std::atomic<int> m_next{0};
    std::mutex m_mutex;
    // Serves both directions: workers signal that they are ready, the main thread that it has
    // decided. Each side therefore waits with its own condition and is woken with notify_all.
    std::condition_variable m_changed;
    int m_opened = 0;
    bool m_decided = false;
    QString m_duplicate;
};

} // namespace

// Sorts the entries by how their unit is reached, finds the addresses of those given by id or
// name, reads the USB units, and then lets ApplyRun handle the network. USB writes come after
// that, followed by the report. Mistakes in the file end the command before any write; the failure
// of a single unit is only recorded, and the others go on.
CtlResult runApply(const ApplyRequest &request)
{
    FleetFile fleet;
    QString error;
    if (!FleetFile::load(request.file, &fleet, &error))
        return CtlResult::failure(CtlFileError, fileFailure(error));

    ApplyRun run(fleet, request);
    QList<int> network;
    QList<int> discovered;
    QList<int> attached;
    for (int i = 0; i < fleet.units.size(); ++i) {
        const FleetEntry &entry = fleet.units.at(i);
        if (entry.matchBy == FleetEntry::ByAddress) {
            network << i;
            // An entry without a port has 0 here and gets the default one.
            run.setTarget(i, entry.match, entry.port ? entry.port : quint16(NetworkConnection::DefaultPort));
        } else if (entry.matchBy == FleetEntry::BySerial) {
            attached << i;
        } else {
            discovered << i;
        }
    }
    if (!discovered.isEmpty()) {
        // One browse for every entry matched by id or name.
        const auto matchesOf = [&](const FleetEntry &entry, const QList<FoundUnit> &units) {
            QList<FoundUnit> found;
            for (const FoundUnit &u : units) {
                if (entry.matchBy == FleetEntry::ById ? u.uniqueId.compare(entry.match, Qt::CaseInsensitive) == 0
                                                      : u.name == entry.match)
                    found << u;
            }
            return found;
        };
        const auto resolved = [](const FoundUnit &u) { return !u.address.isEmpty() && u.port != 0; };
        // The answer is true only when every entry has at least one match and all units seen are
        // resolved. An entry whose unit is switched off thus keeps it false, and the others are
        // still matched from what was found.
        const QList<FoundUnit> units = browseUnits(request.waitMs, [&](const QList<FoundUnit> &so) {
            for (int i : discovered) {
                if (matchesOf(fleet.units.at(i), so).isEmpty())
                    return false;
            }
            return std::all_of(so.begin(), so.end(), resolved);
        });
        for (int i : discovered) {
            const FleetEntry &entry = fleet.units.at(i);
            const QList<FoundUnit> found = matchesOf(entry, units);
            UnitResult &r = run.results()[size_t(i)];
            r.where = entry.matchText();
            // From here on the entry is treated like one given by address. It joins the end of the
            // network list, but its result keeps the index of its place in the file.
            if (found.size() == 1 && resolved(found.first())) {
                network << i;
                run.setTarget(i, found.first().address, found.first().port);
            } else if (found.size() > 1) {
                // An entry that reaches several units is the file's mistake: nothing is sent to any.
                QStringList where;
                for (const FoundUnit &u : found)
                    where << (u.address.isEmpty() ? QStringLiteral("unresolved") : u.address);
                return CtlResult::failure(CtlFileError,
                                          QStringLiteral("The entry of line %1 of %2 (%3) matches %4 units (%5); "
                                                         "match by id or address; nothing was sent.")
                                              .arg(entry.line)
                                              .arg(quoted(request.file), entry.matchText())
                                              .arg(found.size())
                                              .arg(where.join(QStringLiteral(", "))));
            } else {
                r.outcome = Outcome::NotFound;
                r.error = found.isEmpty() ? QStringLiteral("DNS-SD found no unit of %1 within %2")
                                                .arg(r.where, secondsText(request.waitMs))
                                          : QStringLiteral("the address of %1 was not resolved within %2")
                                                .arg(r.where, secondsText(request.waitMs));
            }
        }
    }
    // Units attached by USB: one scan, read here before anything is sent anywhere.
    UsbUnitScan scan;
    // Declared after the scan, so the connections are destroyed before the scan whose devices they
    // were made from.
    std::vector<std::pair<int, std::unique_ptr<TessaryUSBConnection>>> usb;
    if (!attached.isEmpty()) {
        const CtlResult scanned = scan.scan(request.waitMs);
        for (int i : attached) {
            const FleetEntry &entry = fleet.units.at(i);
            UnitResult &r = run.results()[size_t(i)];
            r.where = QStringLiteral("usb:") + entry.match;
            // A failed scan is not searched; its error goes to every USB entry, and the network
            // entries still run. An attached unit without an id is one that did not get ready in
            // time.
            const UsbUnitScan::Unit *unit = scanned.failed() ? nullptr : scan.find(entry.match);
            if (!unit || unit->device->uniqueId().isEmpty()) {
                r.outcome = Outcome::NotFound;
                r.error = scanned.failed() ? scanned.error
                          : unit           ? QStringLiteral("the unit at %1 did not get ready within %2")
                                       .arg(r.where, secondsText(request.waitMs))
                                 : QStringLiteral("no unit with the serial number %1 is attached by USB")
                                       .arg(quoted(entry.match));
                continue;
            }
            auto c = std::make_unique<TessaryUSBConnection>(unit->device);
            r.name = c->name();
            r.uniqueId = QString::fromUtf8(unit->device->uniqueId());
            r.plan = planSettings(*c, entry.edits);
            r.outcome = r.plan.changes.isEmpty() ? Outcome::Unchanged : Outcome::Changed;
            usb.emplace_back(i, std::move(c));
        }
    }
    // Called even when the list is empty, because the search for duplicates happens inside and
    // needs the USB results filled in above. A unit reached by cable and by network at once is
    // found this way.
    run.run(network);
    // All workers have ended by now, so the main thread has the results to itself. USB units are
    // written one by one and read back, as nothing acknowledges the writes.
    if (run.duplicate().isEmpty() && !request.dryRun) {
        for (auto &opened : usb) {
            UnitResult &r = run.results()[size_t(opened.first)];
            if (r.outcome != Outcome::Changed)
                continue;
            UnitSettings::applyChanges(*opened.second, r.plan.changes);
            const CtlResult held = checkHeld(*opened.second, r.plan.changes, r.where);
            if (held.failed()) {
                r.outcome = Outcome::Failed;
                r.error = held.error;
            }
        }
    }
    if (!run.duplicate().isEmpty())
        return CtlResult::failure(CtlFileError, run.duplicate() + QStringLiteral("; nothing was sent."));

    // Indexed by Outcome; whichever report is printed does the counting.
    int counts[4] = {0, 0, 0, 0};
    QStringList missing;
    if (request.json) {
        QJsonArray units;
        for (int i = 0; i < fleet.units.size(); ++i) {
            const UnitResult &r = run.results()[size_t(i)];
            ++counts[int(r.outcome)];
            // The status stays "changed" in a dry run as well; readers must look at dryRun in the
            // outer object to tell a plan from a finished change.
            QJsonObject o{{"match", fleet.units.at(i).matchText()},
                          {"address", r.where},
                          {"status", outcomeWord(r.outcome, false)}};
            if (!r.name.isEmpty())
                o["name"] = r.name;
            if (!r.uniqueId.isEmpty())
                o["uniqueId"] = r.uniqueId;
            QJsonArray changes;
            for (const UnitSettings::Change &c : r.plan.changes)
                changes.append(
                    QJsonObject{{"key", UnitSettings::path(*c.setting, c.number)}, {"old", c.from}, {"new", c.to}});
            // A failed unit lists its changes only if it got as far as a plan. The list is what
            // was planned, so it does not tell which of the changes the unit took.
            if (r.outcome == Outcome::Changed || (r.outcome == Outcome::Failed && !changes.isEmpty()))
                o["changes"] = changes;
            if (!r.plan.skipped.isEmpty())
                o["skipped"] = QJsonArray::fromStringList(r.plan.skipped);
            if (!r.error.isEmpty())
                o["error"] = r.error;
            units.append(o);
        }
        out() << QString::fromUtf8(
            QJsonDocument(QJsonObject{{"dryRun", request.dryRun}, {"units", units}}).toJson(QJsonDocument::Indented));
    } else {
        for (int i = 0; i < fleet.units.size(); ++i) {
            const UnitResult &r = run.results()[size_t(i)];
            ++counts[int(r.outcome)];
            const QString who = r.name.isEmpty() ? r.where : QStringLiteral("%1 at %2").arg(quoted(r.name), r.where);
            out() << who << ": " << outcomeWord(r.outcome, request.dryRun);
            if (!r.error.isEmpty())
                out() << ": " << r.error;
            out() << "\n";
            // For an unchanged unit only the skipped settings are left to print; a unit that never
            // opened has an empty plan and prints nothing.
            if (r.outcome == Outcome::Changed || r.outcome == Outcome::Failed)
                printPlan(r.plan);
            else if (!r.plan.skipped.isEmpty())
                printPlan(r.plan);
        }
        // For three units, one changed and two not found: "3 units: 1 changed, 0 unchanged, 0
        // failed, 2 not found."
        out() << QStringLiteral("%1 unit%2: %3 %4, %5 unchanged, %6 failed, %7 not found.\n")
                     .arg(fleet.units.size())
                     .arg(fleet.units.size() == 1 ? "" : "s")
                     .arg(counts[int(Outcome::Changed)])
                     .arg(request.dryRun ? QStringLiteral("would change") : QStringLiteral("changed"))
                     .arg(counts[int(Outcome::Unchanged)])
                     .arg(counts[int(Outcome::Failed)])
                     .arg(counts[int(Outcome::NotFound)]);
    }
    // Flushed before the result is returned, so the whole report is out before the caller can deal
    // with a failure.
    out().flush();
    for (int i = 0; i < fleet.units.size(); ++i) {
        const UnitResult &r = run.results()[size_t(i)];
        if (r.outcome == Outcome::Failed || r.outcome == Outcome::NotFound)
            missing << fleet.units.at(i).matchText();
    }
    // One failed or missing entry is enough for this status, in a dry run too. The sentence
    // repeats the entries as matched in the file, not the addresses they led to, so they can be
    // looked up there.
    if (!missing.isEmpty())
        return CtlResult::failure(CtlSomeFailed, QStringLiteral("%1 of %2 units failed or were not found (%3); the "
                                                                "others were done.")
                                                     .arg(missing.size())
                                                     .arg(fleet.units.size())
                                                     .arg(missing.join(QStringLiteral(", "))));
    return CtlResult::ok();
}
