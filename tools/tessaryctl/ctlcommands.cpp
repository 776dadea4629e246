/*
 * Finds units by DNS-SD or by address, and shows, changes and copies their settings and labels
 * from the command line. A search turns replies into FoundUnit records through a TessaryFamily;
 * the other commands open a UnitSession and work on its connection, or hand a USB unit to a
 * function of its own. Changes keep to one order: check the request, send what differs from the
 * unit's state, then wait for the acknowledgements. Outcomes travel back as a CtlResult, and the
 * plain-text listings escape control characters in names and labels.
 */
#include "ctlcommands.h"

#include "avahilibrary.h"
#include "bonjourdiscovery.h"
#include "bonjourhostnamelookup.h"
#include "bonjourinfoquery.h"
#include "bonjourresolver.h"
#include "devicelist.h"
#include "dnsserviceerror.h"
#include "labelsetfile.h"
#include "labelsetfit.h"
#include "networkconnection.h"
#include "operationqueue.h"
#include "tessaryfamily.h"
#include "tessarymodel.h"
#include "tessaryxmegafirmware.h"
#include "unitsession.h"
#include "visiblebonjourtessary.h"
#include "wholefile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTextStream>
#include <QTimer>

using namespace Patchora;

// The one stream on standard output for all commands. UTF-8 is set explicitly because QTextStream
// would otherwise follow the locale, which could lose characters of a name and make the JSON
// invalid.
QTextStream &out()
{
    static QTextStream stream(stdout);
    stream.setCodec("UTF-8");
    return stream;
}

namespace {

// toJson() gives UTF-8 bytes; they become a QString so that the stream encodes them once more as
// UTF-8 and not as Latin-1.
void printJson(const QJsonDocument &document)
{
    out() << QString::fromUtf8(document.toJson(QJsonDocument::Indented));
    out().flush();
}

// Text from a unit as a terminal may show it: control characters (which could
// move the cursor, retitle the window or clear the screen) are written as
// escapes such as \x1B.
QString shown(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Covers the controls below 0x20, DEL and the range 0x80 to 0x9F, which some terminals
        // obey as well. A line feed becomes \x0A, so a name cannot start a line of its own in a
        // listing.
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            result += QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            result += c;
    }
    return result;
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString lockWord(int lock)
{
    return UnitSettings::lockWord(LockState(lock));
}

// A 1-based input number for a route, or 0 when it names no input.
int inputNumber(const TessaryConnection &c, int route)
{
    // With 16 inputs, route 0 gives 1 and route 15 gives 16, while -1 and 16 give 0. Callers print
    // 0 as "none".
    return route >= 0 && route < c.portCount(Input) ? route + 1 : 0;
}

bool hasSources(const TessaryConnection &c)
{
    // The access value is a set of channel bits; none set means the model has no audio sources
    // over any connection.
    return c.audioSourceAccess() != 0;
}

QString modelText(const TessaryConnection &c)
{
    return UnitSettings::modelText(c);
}

// "client", "server" or "unknown", as --serial-protocol would take them.
QString serialProtocolWord(const TessaryConnection &c)
{
    // The word comes from the same table entry that the option uses, so what is shown can be typed
    // back in.
    const QString word = UnitSettings::forOption(QStringLiteral("serial-protocol"))->read(c);
    return word.isEmpty() ? QStringLiteral("unknown") : word;
}

// `kind` ("input", "view") is the group's word, as the table's sentence has it.
QString rangeProblem(const TessaryConnection &c, const QString &kind, int number, PortGroup group)
{
    Q_UNUSED(kind);
    return UnitSettings::portRangeProblem(c, group, number);
}

// ---- discover and find ----

FoundUnit foundUnit(const VisibleBonjourTessary &device, const QString &address)
{
    // Copies what is needed out of the device, so the result stays good after the family that owns
    // the device is gone. The address comes in apart, because a browsed unit gets its address from
    // a later lookup. The port is left for the caller to fill.
    FoundUnit u;
    u.name = device.name();
    u.model = device.modelName();
    u.uniqueId = QString::fromUtf8(device.uniqueId());
    u.internalVersion = device.internalVersion();
    u.releaseVersion = device.releaseVersion();
    u.smartPanel = device.hasSmartPanel();
    u.firmware = TessaryNetworkConnection::checkFirmware(device).verdict;
    // Derived from the verdict, so the two cannot disagree in the JSON output.
    u.firmwareCurrent = u.firmware == FirmwareVerdict::Current;
    u.productId = TessaryModel::productId(device.modelId());
    u.package = TessaryXmegaFirmware::packagePath(uint16_t(u.productId));
    u.address = address;
    return u;
}

} // namespace

// For names and paths inside sentences; the quotation marks go around the escaped text.
QString quoted(const QString &text)
{
    return QStringLiteral("\"%1\"").arg(shown(text));
}

QString channelText(const TessaryConnection &c)
{
    return UnitSettings::channelText(c);
}

// Prints the same records as JSON or as text blocks. A non-empty envelope turns the JSON array
// into an object with the array under "units"; the text form ignores the envelope.
void printFound(const QList<FoundUnit> &units, bool json, QJsonObject envelope)
{
    if (json) {
        QJsonArray array;
        for (const FoundUnit &u : units) {
            QJsonObject o;
            // JSON gets the raw texts and not the escaped ones of shown(), so that a script
            // receives the values themselves.
            o["name"] = u.name;
            o["model"] = u.model;
            o["uniqueId"] = u.uniqueId;
            o["internalVersion"] = u.internalVersion;
            o["releaseVersion"] = u.releaseVersion;
            o["smartPanel"] = u.smartPanel;
            o["firmwareCurrent"] = u.firmwareCurrent;
            // null tells a script that there is no path, which an empty string would leave open.
            o["package"] = u.package.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(u.package);
            o["firmware"] = FirmwareVersions::word(u.firmware);
            o["address"] = u.address.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(u.address);
            // These two keys are present for USB units alone; a script should test for "usb"
            // rather than expect false.
            if (!u.usbSerial.isEmpty()) {
                o["usb"] = true;
                o["serial"] = u.usbSerial;
            }
            array.append(o);
        }
        // An empty envelope means plain success and gives the bare array, which is [] when no
        // units were found.
        if (!envelope.isEmpty()) {
            envelope["units"] = array;
            printJson(QJsonDocument(envelope));
            return;
        }
        printJson(QJsonDocument(array));
        return;
    }
    for (int i = 0; i < units.size(); ++i) {
        const FoundUnit &u = units.at(i);
        if (i > 0)
            out() << "\n";
        out() << shown(u.name) << "\n"
              << "  Model:            " << shown(u.model) << "\n"
              << "  Unique id:        " << shown(u.uniqueId) << "\n"
              << "  Internal version: " << shown(u.internalVersion) << "\n"
              << "  Release version:  " << shown(u.releaseVersion) << "\n"
              << "  Smart panel:      " << (u.smartPanel ? "yes" : "no") << "\n"
              << "  Firmware:         " << firmwareText(u.firmware, u.productId) << "\n";
        if (!u.usbSerial.isEmpty())
            out() << "  Address:          usb:" << shown(u.usbSerial) << "\n";
        else
            out() << "  Address:          " << (u.address.isEmpty() ? QStringLiteral("not resolved") : u.address)
                  << "\n";
    }
    out().flush();
}

// Returns the first reason why the request cannot be carried out on this unit, or an empty string.
// It must be asked before applySet(), which does no checking of its own.
QString setProblem(const SetRequest &r, const TessaryConnection &c)
{
    const QString problem = UnitSettings::editsProblem(c, r.edits);
    if (!problem.isEmpty())
        return problem;
    // The access value has a bit for each channel on which the views may be changed; the test is
    // whether the channel in use is among them.
    if (!r.unlockViews.isEmpty() && !(c.outputLabelAccess() & c.accessChannel()))
        return QStringLiteral("The view labels and locks of the %1 cannot be changed %2")
            .arg(modelText(c), channelText(c));
    for (int view : r.unlockViews) {
        const QString range = rangeProblem(c, QStringLiteral("view"), view, Output);
        if (!range.isEmpty())
            return range;
    }
    return QString();
}

// The name this request would give the unit, trimmed, or an empty string when it sets none. With
// several text edits the last one counts.
QString SetRequest::newName() const
{
    QString name;
    for (const UnitSettings::Edit &e : edits) {
        if (e.setting->kind == UnitSetting::Text)
            name = e.value.trimmed();
    }
    return name;
}

namespace {

// Label changes for the numbers given, later ones winning, without those the
// unit already holds.
LabelChanges labelChanges(const TessaryConnection &c, PortGroup group, const QList<QPair<int, QString>> &labels)
{
    // Keyed by the port's index from 0, while the labels given count from 1. For input 1 given as
    // "Cam A" and then "Cam B", key 0 ends up holding "Cam B". The map also puts the changes in
    // port order.
    QMap<int, QString> wanted;
    for (const auto &label : labels)
        wanted[label.first - 1] = label.second.trimmed();
    LabelChanges changes;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        // The comparison is with the trimmed text, so blanks around a label do not by themselves
        // cause a change. An empty result means there is nothing to send.
        if (it.value() != c.label(group, it.key()))
            changes.push_back({uint32_t(it.key()), it.value().toUtf8()});
    }
    return changes;
}

} // namespace

// Sends the settings first and the unlocks after them. The request must have passed setProblem():
// the view numbers are used as indexes here, so 0 would become -1.
void applySet(const SetRequest &r, TessaryConnection &c)
{
    UnitSettings::applyChanges(c, UnitSettings::changesFor(c, r.edits));
    LockChanges unlocks;
    for (int view : r.unlockViews) {
        // Only a held lock needs releasing; the force word frees anyone's.
        if (c.lockState(Output, view - 1) != Unlocked)
            unlocks.push_back({uint32_t(view - 1), ForceUnlock});
    }
    // No empty lock message is sent, which lets runSet() tell that nothing had to change.
    if (!unlocks.empty())
        c.setLocks(Output, unlocks);
}

// For a request refused before anything went out. The sentence comes without its full stop, as the
// ending is added here.
CtlResult invalid(const QString &sentence)
{
    return CtlResult::failure(CtlInvalidValue, sentence + QStringLiteral("; nothing was sent."));
}

QString whyNoSearch()
{
    // Asked once browsing has failed to start. The library is tried first, because without it
    // nothing can be said about the daemon; if it opens, the daemon is what remains.
    QString problem;
    if (!AvahiLibrary::available(&problem))
        return QStringLiteral("the DNS-SD library cannot be opened (%1)").arg(problem);
    return QStringLiteral("the DNS-SD service avahi-daemon is not running");
}

// The verdict of a search the DNS-SD daemon could not make, or stopped
// making: exit status CtlNoDiscovery; with --json the document says why, and
// lists the units found before the daemon went away.
CtlResult cannotSearch(const QList<FoundUnit> &units, bool json, bool stopped)
{
    // stopped tells a search that broke off, which may have found units, from one that never
    // began.
    const QString sentence =
        stopped ? QStringLiteral("The search for units stopped: the DNS-SD service avahi-daemon went away during it, "
                                 "so units may be missing.")
                : QStringLiteral("Cannot search the network for units: %1 (tessaryctl find ADDRESS asks one unit "
                                 "directly).")
                      .arg(whyNoSearch());
    if (json) {
        QJsonObject envelope;
        envelope["error"] = stopped ? QStringLiteral("discovery-stopped") : QStringLiteral("discovery-unavailable");
        envelope["exitStatus"] = int(CtlNoDiscovery);
        envelope["message"] = sentence;
        // The document goes to standard output even with no units, so a script always has JSON to
        // read beside the failing exit status.
        printFound(units, true, envelope);
    } else if (!units.isEmpty()) {
        printFound(units, false);
    }
    return CtlResult::failure(CtlNoDiscovery, sentence);
}

// Runs the search in a local event loop: discovery feeds the family, the family the list, and each
// listed unit is queued to have its address resolved. It ends at the time-out or as soon as
// enough, when given, accepts the units so far. outcome, which may be null, tells a full search
// from one that never started or was cut short, as the list alone cannot.
QList<FoundUnit> browseUnits(int timeoutMs, const std::function<bool(const QList<FoundUnit> &)> &enough,
                             BrowseOutcome *outcome)
{
    BonjourDiscovery discovery;
    TessaryFamily family;
    DeviceList list;
    // All the connections are made before discovery.start(), so that nothing reported during the
    // start is missed.
    QObject::connect(&discovery, &BonjourDiscovery::deviceArrived, &family,
                     [&](const BonjourInfo &info) { family.networkDeviceFound(info); });
    QObject::connect(&discovery, &BonjourDiscovery::deviceRemoved, &family,
                     [&](const BonjourInfo &info) { family.networkDeviceLost(info); });
    QObject::connect(&discovery, &BonjourDiscovery::deviceUpdated, &family,
                     [&](const BonjourInfo &info) { family.networkDeviceUpdated(info); });
    QObject::connect(&family, &ProductFamilyBase::deviceArrived, &list, &DeviceList::onDeviceAdded);
    QObject::connect(&family, &ProductFamilyBase::deviceRemoved, &list, &DeviceList::onDeviceRemoved);

    // Every failure is said on standard error, once, as it happens.
    QSet<QString> warned;
    // A sentence is the key, so the same failure of two units gives two lines, and a repeated one
    // for a single unit gives one as long as its wording is the same.
    const auto warn = [&warned](const QString &sentence) {
        if (warned.contains(sentence))
            return;
        warned.insert(sentence);
        QTextStream err(stderr);
        err << "tessaryctl: " << sentence << "\n";
    };
    // The search ends at the time-out: no sentence promises a try after it.
    const QDeadlineTimer searchEnd(timeoutMs);
    discovery.setSearchEnd(searchEnd);
    // A browse that fails is not retried here: the verdict at the end says it.
    QObject::connect(&discovery, &BonjourDiscovery::problem, &family, [&](const QString &sentence) {
        if (discovery.isBrowsing())
            warn(sentence);
    });

    // Each unit's address, by service name, as its resolution and host lookup
    // report it; a bounded number resolve at a time, and a failed one is tried
    // again after a growing pause.
    QObject resolvers;
    // Kept by service name and apart from the list, because addresses arrive later than the units.
    // An entry stays when its unit leaves the list, which is harmless as collect() starts from the
    // list.
    QMap<QByteArray, QString> addresses;
    QMap<QByteArray, uint16_t> ports;
    QMap<QByteArray, BonjourDevice> devices;
    QMap<QByteArray, int> failures;
    OperationQueue queue(BonjourDiscovery::MaxOpenQueries);
    const auto retryLater = [&](const QByteArray &name, const QString &why) {
        // The count before this failure picks the pause: 0 for the first, 1 for the second. A
        // missing entry starts at 0.
        const int pause = BonjourDiscovery::retryPause(failures[name]++);
        // A retry that would begin after the end of the search is not promised; the unit then
        // stays in the result without an address.
        if (searchEnd.remainingTime() < pause) {
            warn(QStringLiteral("Finding the address of \"%1\" failed: %2.").arg(QString::fromUtf8(name), why));
            return;
        }
        warn(QStringLiteral("Finding the address of \"%1\" failed: %2. Trying again in %3 s.")
                 .arg(QString::fromUtf8(name), why)
                 .arg(pause / 1000));
        // name is copied because this call is long over when the timer fires; the queue is a local
        // of browseUnits() and still exists then.
        QTimer::singleShot(pause, &resolvers, [&queue, name] { queue.request(name); });
    };
    QObject::connect(&queue, &OperationQueue::startRequested, &resolvers, [&](const QByteArray &name) {
        // One resolver, host lookup and time-out per attempt, gone with it.
        auto *attempt = new QObject(&resolvers);
        auto *resolver = new BonjourResolver(attempt);
        auto *lookup = new BonjourHostnameLookup(attempt);
        // The first outcome ends the attempt; later ones are ignored.
        const auto end = [&queue, attempt, name]() -> bool {
            // The flag is a property of the attempt because the lambdas below copy this one: a
            // captured bool would be separate in each copy, and two outcomes could both count.
            if (attempt->property("ended").toBool())
                return false;
            attempt->setProperty("ended", true);
            // Deleted later and not at once, since this often runs inside a signal sent by a child
            // of the attempt.
            attempt->deleteLater();
            // Frees the place in the queue, so that another waiting name can start. Without it a
            // few failures would use up the limit and stall the rest.
            queue.finished(name);
            return true;
        };
        // The lambda outlives this handler, so the attempt's pointers and the name are copied; the
        // references are to locals of browseUnits(), which live until the search returns.
        QObject::connect(resolver, &BonjourResolver::resolved, attempt,
                         [=, &retryLater, &ports](BonjourDevice, QString host, uint16_t port) {
                             ports[name] = port;
                             // A lookup that is refused while one is still active does not end the
                             // attempt, as that one can yet answer. Only when none is running has
                             // it failed, and end() then makes sure it is counted once.
                             if (!lookup->lookup(host, host) && !lookup->isActive() && end())
                                 retryLater(name, DnsServiceError::text(DnsServiceError::NotInitialized));
                         });
        QObject::connect(lookup, &BonjourHostnameLookup::lookedUp, attempt, [=, &addresses](QString, QString address) {
            // The first address ends the attempt and is kept; further ones for the same host are
            // dropped.
            if (end())
                addresses[name] = address;
        });
        const auto failed = [=, &retryLater](DNSServiceErrorType e) {
            if (end())
                retryLater(name, DnsServiceError::text(e));
        };
        QObject::connect(resolver, &BonjourResolver::error, attempt,
                         [failed](BonjourDevice, DNSServiceErrorType e) { failed(e); });
        QObject::connect(lookup, &BonjourHostnameLookup::error, attempt,
                         [failed](QString, DNSServiceErrorType e) { failed(e); });
        // Bounds the resolution and the host lookup together. With the attempt as its context, the
        // timer cannot fire once the attempt is deleted.
        QTimer::singleShot(BonjourDiscovery::QueryTimeoutMs, attempt, [failed] { failed(DnsServiceError::Timeout); });
        // A query that cannot even start sends no signal to wait for, so its failure is reported
        // here.
        if (!resolver->resolve(devices.value(name)))
            failed(DnsServiceError::NotInitialized);
    });
    QObject::connect(&list, &DeviceList::deviceListAdded, &resolvers, [&](VisibleDevice *device) {
        auto *unit = dynamic_cast<VisibleBonjourTessary *>(device);
        // Another kind of device carries no service record to resolve.
        if (!unit)
            return;
        const QByteArray serviceName = unit->bonjourInfo().device.serviceName;
        // Stored before the request, because the queue may start the name straight away and the
        // handler above looks the device up.
        devices[serviceName] = unit->bonjourInfo().device;
        queue.request(serviceName);
    });

    // Takes a snapshot of the units listed now. One whose address is not known yet has an empty
    // address and port 0, so enough() can tell it from a finished one.
    const auto collect = [&] {
        QList<FoundUnit> units;
        for (int i = 0; i < list.count(); ++i) {
            auto *unit = dynamic_cast<VisibleBonjourTessary *>(list.device(i));
            if (!unit)
                continue;
            const QByteArray serviceName = unit->bonjourInfo().device.serviceName;
            units << foundUnit(*unit, addresses.value(serviceName));
            units.last().port = ports.value(serviceName);
        }
        return units;
    };
    // Set first, so that the early return and the check at the end need only change it when
    // something went wrong.
    if (outcome)
        *outcome = BrowseDone;
    discovery.start();
    // Without the DNS-SD daemon nothing can be found: say so at once rather
    // than wait and give an empty list a script would take for "no units".
    if (!discovery.isBrowsing()) {
        if (outcome)
            *outcome = BrowseUnavailable;
        return QList<FoundUnit>();
    }
    QEventLoop loop;
    // The time left and not timeoutMs, because setting up and starting have already used some of
    // it. The lower bound keeps the interval from being negative.
    QTimer::singleShot(qMax<qint64>(0, searchEnd.remainingTime()), &loop, &QEventLoop::quit);
    QTimer check;
    if (enough) {
        // Checked as each address comes in; the wait ends as soon as it holds.
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (enough(collect()))
                loop.quit();
        });
        // The check is a poll, so the wait can go on for about 50 ms after the last address needed
        // has come in.
        check.start(50);
    }
    loop.exec();
    // Collected before the daemon is looked at, so the units found so far are returned even when
    // the search was cut short.
    const QList<FoundUnit> units = collect();
    // The daemon went away during the search: what was found is not the whole answer.
    if (outcome && !discovery.isBrowsing())
        *outcome = BrowseStopped;
    return units;
}

// An empty result of a full search is a success: text says so in a sentence, JSON prints an empty
// array. A search that was not complete goes to cannotSearch() and fails.
CtlResult runDiscover(int timeoutMs, bool json)
{
    BrowseOutcome outcome = BrowseDone;
    // No enough function is given, so the search always takes the full time: there is no telling
    // when the last unit has answered.
    const QList<FoundUnit> units = browseUnits(timeoutMs, nullptr, &outcome);
    if (outcome != BrowseDone)
        return cannotSearch(units, json, outcome == BrowseStopped);
    if (units.isEmpty() && !json) {
        out() << QStringLiteral("No units found within %1.\n").arg(secondsText(timeoutMs));
        out().flush();
        return CtlResult::ok();
    }
    printFound(units, json);
    return CtlResult::ok();
}

// The package a unit of this product is compared with, as a path the user can find.
QString packageName(int productId)
{
    return QDir::toNativeSeparators(TessaryXmegaFirmware::packagePath(uint16_t(productId)));
}

// Words the verdict for a person; scripts get FirmwareVersions::word() instead. The product is
// needed to name the package that was compared.
QString firmwareText(FirmwareVerdict verdict, int productId)
{
    switch (verdict) {
    case FirmwareVerdict::Current:
        return QStringLiteral("current");
    case FirmwareVerdict::UnitOlder:
        return QStringLiteral("older than the package %1 (tessaryctl update installs it)").arg(packageName(productId));
    case FirmwareVerdict::UnitNewer:
        return QStringLiteral("newer than the package %1 (it is not offered)").arg(packageName(productId));
    case FirmwareVerdict::NoPackage:
        return TessaryXmegaFirmware::noPackageSentence(uint16_t(productId));
    default:
        return QStringLiteral("unknown (the unit's versions cannot be compared with the package)");
    }
}

QString terminalText(const QString &text)
{
    return shown(text);
}

// Gives the model id of the unit at an address, or 0 when nothing answers in time, the query
// cannot be sent or the answer is not from a known unit. Callers cannot tell these cases apart;
// runFind() is the one that explains them.
int modelAnsweringAt(const QString &address, int waitMs)
{
    BonjourInfoQuery query;
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&query, &BonjourInfoQuery::bonjourInfoQueryReceived, &loop, [&](bool accepted) {
        ok = accepted;
        loop.quit();
    });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    if (!query.queryAt(QHostAddress(address)))
        return 0;
    loop.exec();
    // The query is ended before its info is used, so no further reply can change it.
    query.cancel();
    if (!ok)
        return 0;
    // A family of its own recognises the reply by the same rules as a browse does, without adding
    // the unit to any list.
    TessaryFamily family;
    if (!family.networkDeviceFound(query.info()) || family.devices().empty())
        return 0;
    auto *unit = dynamic_cast<VisibleBonjourTessary *>(family.devices().front());
    return unit ? unit->modelId() : 0;
}

// Asks one address directly, without the DNS-SD daemon. Each way to fail has its own sentence: the
// query was not sent, nothing answered, the answer was unusable, or the device is something else.
CtlResult runFind(const QString &address, int waitMs, bool json)
{
    BonjourInfoQuery query;
    // Two flags, because "no answer" and "an answer that was not accepted" both leave ok false but
    // need different sentences.
    bool answered = false;
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&query, &BonjourInfoQuery::bonjourInfoQueryReceived, &loop, [&](bool accepted) {
        answered = true;
        ok = accepted;
        loop.quit();
    });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    if (!query.queryAt(QHostAddress(address)))
        return CtlResult::failure(CtlNoUnit, QStringLiteral("Cannot ask %1: %2").arg(address, query.errorString()));
    // Should the reply be signalled while queryAt() still runs, its quit() would come before
    // exec() and be lost, and the loop would wait out the whole time for nothing.
    if (!answered)
        loop.exec();
    // The wait is over: a reply that still comes changes nothing.
    query.cancel();
    if (!answered || !ok) {
        return CtlResult::failure(
            CtlNoUnit, answered
                           ? QStringLiteral("The device at %1 answered, but not as a unit does.").arg(address)
                           : QStringLiteral("No unit answered at %1 within %2.").arg(address, secondsText(waitMs)));
    }
    FoundUnit unit;
    if (!unitOfReply(query.info(), &unit))
        return CtlResult::failure(CtlNoUnit,
                                  QStringLiteral("The device at %1 answered, but it is not a Tessary.").arg(address));
    printFound({unit}, json);
    return CtlResult::ok();
}

// Returns false and leaves found alone when the reply is not from a Tessary. The device belongs to
// the local family, so its values are copied into found before the family goes.
bool unitOfReply(const BonjourInfo &info, FoundUnit *found)
{
    TessaryFamily family;
    if (!family.networkDeviceFound(info) || family.devices().empty())
        return false;
    auto *unit = dynamic_cast<VisibleBonjourTessary *>(family.devices().front());
    if (!unit)
        return false;
    *found = foundUnit(*unit, info.ipAddress);
    return true;
}

// The session stays open until showUnit() has returned, because the connection passed on is a
// reference into it.
CtlResult runShow(const UnitAddress &where, bool json)
{
    if (!where.usbSerial.isEmpty())
        return runShowUsb(where, json);
    UnitSession session(where.address, where.port, where.waitMs);
    const CtlResult opened = session.open();
    if (opened.failed())
        return opened;
    return showUnit(session.connection(), QString::fromUtf8(session.connection().state().uniqueId()), json);
}

// Builds the whole output, text or JSON, and hands it to print at the end. readCheck, when given,
// is asked after all reading is done and can still veto the printing; without it the reads count
// as good.
CtlResult showUnit(const TessaryConnection &c, const QString &uniqueId, bool json,
                   const std::function<CtlResult()> &readCheck)
{
    // Everything is read before anything is printed, so that a read that
    // failed half-way shows nothing rather than fallbacks passed off as settings.
    QString shownText;
    // Writes into shownText through a buffer, so it must be flushed before shownText is used, or
    // the tail would be missing.
    QTextStream text(&shownText);
    const auto print = [&](const QString &what) {
        const CtlResult checked = readCheck ? readCheck() : CtlResult::ok();
        if (checked.failed())
            return checked;
        out() << what;
        out().flush();
        return CtlResult::ok();
    };
    // The check reads what the connection already holds; it changes nothing on the unit.
    const FirmwareVerdict firmware = const_cast<TessaryConnection &>(c).firmwareVerdict();
    // The network settings and the serial protocol, where this connection can read them.
    const bool network = c.networkSettingsAccess() & c.accessChannel();
    // Access depends on the channel: a setting may be readable over one kind of connection and not
    // over another. What cannot be read is left out of the output rather than shown with a
    // default.
    const bool serial = c.serialProtocolAccess() & c.accessChannel();
    const TessaryNetworkSettings settings = network ? c.networkSettings() : TessaryNetworkSettings();
    const QString protocol = serialProtocolWord(c);
    const int inputs = c.portCount(Input);
    const int outputs = c.portCount(Output);
    const bool sources = hasSources(c);
    const int audio = inputNumber(c, c.audioSource());
    const int solo = inputNumber(c, c.soloSource());

    if (json) {
        QJsonObject o;
        o["model"] = TessaryModel::modelName(c.modelId());
        o["modelId"] = c.modelId();
        o["uniqueId"] = uniqueId;
        o["firmware"] = FirmwareVersions::word(firmware);
        QJsonObject networkObject;
        // Walks the table of settings, so a setting added there appears in the JSON without a
        // change here. Port labels, network settings and the serial protocol need a treatment of
        // their own; the rest is read straight from the connection.
        for (const UnitSetting &s : UnitSettings::all()) {
            const QString key = QLatin1String(s.jsonKey);
            if (s.kind == UnitSetting::PortLabels) {
                QJsonArray ports;
                for (int i = 0; i < c.portCount(s.group); ++i) {
                    // Ports are numbered from 1 as elsewhere on the command line, though the
                    // connection counts from 0. Locks exist for the views alone, so inputs have no
                    // "lock" key.
                    QJsonObject port{{"number", i + 1}, {"label", c.label(s.group, i)}};
                    if (s.group == Output)
                        port["lock"] = lockWord(c.lockState(Output, i));
                    ports.append(port);
                }
                o[key] = ports;
            } else if (s.section == UnitSetting::NetworkSection) {
                // Collected apart and nested under "network" after the loop, since their entries
                // need not stand together in the table.
                if (network)
                    networkObject[key] = UnitSettings::jsonValue(s, s.readNetwork(settings));
            } else if (s.kind == UnitSetting::SerialProtocol) {
                if (serial)
                    o[key] = protocol;
            } else {
                o[key] = UnitSettings::jsonValue(s, s.read(c));
            }
        }
        if (network)
            o["network"] = networkObject;
        return print(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    }

    // Keeps two cases apart: a model without audio sources, and one that has them but with none
    // chosen, for which number is 0.
    const auto sourceText = [&](int number) {
        if (!sources)
            return QStringLiteral("none on this model");
        return number ? QStringLiteral("input %1").arg(number) : QStringLiteral("none");
    };
    text << "Name:            " << shown(c.name()) << "\n"
         << "Model:           " << modelText(c) << " (model " << c.modelId() << ")\n"
         << "Unique id:       " << shown(uniqueId) << "\n"
         << "Firmware:        " << firmwareText(firmware, c.productId()) << "\n"
         << "Layout:          " << TessaryModel::layoutWord(c.viewLayout()) << "\n"
         << "Output format:   " << TessaryModel::outputFormatWord(c.outputFormat()) << "\n"
         << "SD aspect ratio: " << (c.widescreenSD() ? "16:9" : "4:3") << "\n"
         << "Border:          " << onOff(c.displayBorder()) << "\n"
         << "Labels:          " << onOff(c.displayLabels()) << "\n"
         << "Audio meters:    " << onOff(c.displayAudioMeters()) << "\n"
         << "SDI tally:       " << onOff(c.displaySdiTally()) << "\n"
         << "Audio source:    " << sourceText(audio) << "\n"
         << "Solo source:     " << sourceText(solo) << "\n";
    if (network) {
        text << "Address mode:    " << (settings.dhcp ? "DHCP" : "static") << "\n"
             << "IP address:      " << settings.address << "\n"
             << "Subnet mask:     " << settings.mask << "\n"
             << "Gateway:         " << settings.gateway << "\n";
    }
    if (serial)
        text << "Serial protocol: " << protocol << "\n";
    // Without access to either group there is nothing to list, so one sentence takes the place of
    // both tables.
    if (!((c.inputLabelAccess() | c.outputLabelAccess()) & c.accessChannel())) {
        text << "Port labels:     cannot be read " << channelText(c) << "\n";
        text.flush();
        return print(shownText);
    }
    text << "Inputs:\n";
    for (int i = 0; i < inputs; ++i)
        text << QStringLiteral("  %1  %2\n").arg(i + 1, 2).arg(shown(c.label(Input, i)));
    text << "Views:\n";
    for (int i = 0; i < outputs; ++i) {
        const int lock = c.lockState(Output, i);
        text << QStringLiteral("  %1  %2%3\n")
                    .arg(i + 1, 2)
                    .arg(shown(c.label(Output, i)))
                    .arg(lock == Unlocked ? QString() : QStringLiteral("  [%1]").arg(lockWord(lock)));
    }
    text.flush();
    return print(shownText);
}

// Nothing is sent until the whole request has been checked against the connected unit, so a bad
// value in one option does not leave the others half applied.
CtlResult runSet(const SetRequest &request)
{
    if (!request.unit.usbSerial.isEmpty())
        return runSetUsb(request);
    UnitSession session(request.unit.address, request.unit.port, request.unit.waitMs);
    const CtlResult opened = session.open();
    if (opened.failed())
        return opened;
    TessaryNetworkConnection &c = session.connection();
    const QString problem = setProblem(request, c);
    if (!problem.isEmpty())
        return invalid(problem);
    // The link ends with the last acknowledgement, and the state with it.
    const QString name = quoted(request.newName().isEmpty() ? c.name() : request.newName());
    applySet(request, c);
    // Must be read between applySet() and finishChanges(): before the one nothing is waiting, and
    // after the other everything has gone. If all is sent already here, no value differed from the
    // unit's.
    const bool sentSomething = !c.networkConnection()->allSent();
    // Success is reported only after this, as queued changes are not yet acknowledged ones.
    const CtlResult finished = session.finishChanges();
    if (finished.failed())
        return finished;
    if (sentSomething)
        out() << QStringLiteral("%1 at %2 acknowledged every change.\n").arg(name, session.where());
    else
        out() << QStringLiteral("%1 at %2 already had these settings; nothing was sent.\n").arg(name, session.where());
    out().flush();
    return CtlResult::ok();
}

// Collects the labels of both groups for an export, inputs first. It fails when neither group can
// be read; a unit whose labels are all empty is a success with no records.
CtlResult labelRecordsOfUnit(const TessaryConnection &c, QList<LabelSetRecord> *records)
{
    // The groups the window offers labels for on this model, ports without a label left out.
    bool readable = false;
    for (PortGroup group : {Input, Output}) {
        const int access = group == Input ? c.inputLabelAccess() : c.outputLabelAccess();
        if (!(access & c.accessChannel()))
            continue;
        // Set by access and not by labels found, so that "cannot be read" is never said of a unit
        // that merely has none.
        readable = true;
        for (int i = 0; i < c.portCount(group); ++i) {
            const QString text = c.label(group, i).trimmed();
            if (!text.isEmpty())
                records->append({group, i + 1, text});
        }
    }
    if (!readable)
        return CtlResult::failure(CtlInvalidValue,
                                  QStringLiteral("The labels of the %1 cannot be read %2; nothing was written.")
                                      .arg(modelText(c), channelText(c)));
    return CtlResult::ok();
}

// Writes the file after all labels have been read, so a unit that fails to answer leaves the old
// file as it was.
CtlResult runLabelsExport(const UnitAddress &where, const QString &file)
{
    // The file is checked before the unit is asked, so a FIFO or a device is
    // never replaced and nothing is read for a file that cannot be written.
    const QString problem = WholeFile::targetProblem(file);
    if (!problem.isEmpty())
        return CtlResult::failure(
            CtlFileError,
            QStringLiteral("Cannot write the label set %1: %2; nothing was written.").arg(quoted(file), problem));
    if (!where.usbSerial.isEmpty())
        return runLabelsExportUsb(where, file);
    UnitSession session(where.address, where.port, where.waitMs);
    const CtlResult opened = session.open();
    if (opened.failed())
        return opened;
    const TessaryConnection &c = session.connection();
    QList<LabelSetRecord> records;
    const CtlResult read = labelRecordsOfUnit(c, &records);
    if (read.failed())
        return read;
    QString error;
    if (!LabelSetFile::save(file, records, &error))
        return CtlResult::failure(CtlFileError, error + QStringLiteral("; nothing was written."));
    out() << QStringLiteral("Wrote %1 labels of %2 to %3.\n").arg(records.size()).arg(quoted(c.name()), quoted(file));
    out().flush();
    return CtlResult::ok();
}

// Loads a label set and accepts it whole or not at all: one unreadable line or unusable label
// refuses the file. After a failure the list may hold the records before the bad one, so it must
// not be used.
CtlResult labelRecordsFromFile(const QString &file, QList<LabelSetRecord> *out)
{
    // The parameter hides the stream function out() in here, so nothing can be printed from this
    // function.
    QList<LabelSetRecord> &records = *out;
    LabelSetContents contents;
    QString error;
    if (!LabelSetFile::load(file, &contents, &error))
        return CtlResult::failure(CtlFileError, error + QStringLiteral("; nothing was sent."));
    if (!contents.problems.isEmpty()) {
        const LabelSetProblem &first = contents.problems.first();
        QString sentence =
            QStringLiteral("Line %1 of %2 cannot be read (%3)").arg(first.line).arg(quoted(file), first.reason);
        // The first bad line is named and the others counted: with 3 problems the sentence ends in
        // "nor can 2 more lines".
        if (contents.problems.size() > 1)
            sentence += QStringLiteral(", nor can %1 more lines").arg(contents.problems.size() - 1);
        return CtlResult::failure(CtlFileError, sentence + QStringLiteral("; nothing was sent."));
    }
    // Empty labels are left out, as the window leaves them: a label is never cleared.
    for (const LabelSetRecord &r : contents.records) {
        if (r.label.trimmed().isEmpty())
            continue;
        const QString problem =
            TessaryModel::textProblem(r.label, TessaryModel::MaxLabelBytes, QStringLiteral("Its label"));
        if (!problem.isEmpty())
            return invalid(QStringLiteral("Line %1 of %2 cannot be used: %3").arg(r.line).arg(quoted(file), problem));
        records.append(r);
    }
    if (records.isEmpty())
        return CtlResult::failure(
            CtlFileError, QStringLiteral("The label set %1 holds no labels; nothing was sent.").arg(quoted(file)));
    return CtlResult::ok();
}

// Sorts the labels of a file into those for inputs and those for views, as far as this unit has
// such ports. leftOut may be null; otherwise it gets the sentence about labels that did not fit,
// which is not an error.
CtlResult labelsForUnit(const TessaryConnection &c, const QString &file, const QList<LabelSetRecord> &records,
                        QList<QPair<int, QString>> *inputs, QList<QPair<int, QString>> *views, QString *leftOut)
{
    // Label sets move between the models: labels for ports this unit lacks
    // (or does not label over this connection) are left out and counted.
    const int channel = c.accessChannel();
    // A group that cannot be labelled over this channel counts as having no ports, so the fitting
    // leaves its labels out like those with too high a number.
    const int inputPorts = (c.inputLabelAccess() & channel) ? c.portCount(Input) : 0;
    const int outputPorts = (c.outputLabelAccess() & channel) ? c.portCount(Output) : 0;
    const LabelSetFit fit = LabelSetFitting::fit(records, inputPorts, outputPorts);
    if (inputPorts == 0 && outputPorts == 0)
        return invalid(
            QStringLiteral("The %1 does not take labels %2; nothing was sent").arg(modelText(c), channelText(c)));
    if (fit.fitting.isEmpty())
        return invalid(QStringLiteral("None of the labels in %1 is for a port the %2 has; nothing was sent")
                           .arg(quoted(file), modelText(c)));
    // Both groups go through one statement; the condition picks the list to append to.
    for (const LabelSetRecord &r : fit.fitting)
        (r.group == Input ? inputs : views)->append({r.number, r.label});
    if (leftOut)
        *leftOut = LabelSetFitting::leftOutSentence(fit, modelText(c));
    return CtlResult::ok();
}

// The file is read and checked before the unit is contacted, so a bad file costs no connection.
// After that it goes as in runSet(): check, send the differences, wait for the acknowledgements.
CtlResult runLabelsImport(const UnitAddress &where, const QString &file)
{
    QList<LabelSetRecord> records;
    const CtlResult loaded = labelRecordsFromFile(file, &records);
    if (loaded.failed())
        return loaded;
    if (!where.usbSerial.isEmpty())
        return runLabelsImportUsb(where, file, records);

    UnitSession session(where.address, where.port, where.waitMs);
    const CtlResult opened = session.open();
    if (opened.failed())
        return opened;
    TessaryNetworkConnection &c = session.connection();
    // Taken now, because the connection's state may be gone once finishChanges() has returned.
    const QString name = quoted(c.name());
    QList<QPair<int, QString>> inputs;
    QList<QPair<int, QString>> views;
    QString leftOut;
    const CtlResult usable = labelsForUnit(c, file, records, &inputs, &views, &leftOut);
    if (usable.failed())
        return usable;
    // Labels the unit already has are dropped, so importing the same file twice sends nothing the
    // second time. Inputs and views are separate messages.
    const LabelChanges inputChanges = labelChanges(c, Input, inputs);
    if (!inputChanges.empty())
        c.setLabels(Input, inputChanges);
    const LabelChanges viewChanges = labelChanges(c, Output, views);
    if (!viewChanges.empty())
        c.setLabels(Output, viewChanges);
    const CtlResult finished = session.finishChanges();
    if (finished.failed())
        return finished;
    // Two counts: the labels that fitted this unit and, in brackets, those that had to be sent. A
    // file with 18 fitting labels of which 3 were new reads "the 18 labels" and "3 of them
    // changed".
    out() << QStringLiteral("%1 at %2 acknowledged the %3 labels of %4 (%5 of them changed).\n")
                 .arg(name, session.where())
                 .arg(inputs.size() + views.size())
                 .arg(quoted(file))
                 .arg(inputChanges.size() + viewChanges.size());
    if (!leftOut.isEmpty())
        out() << leftOut << "\n";
    out().flush();
    return CtlResult::ok();
}
