/*
 * Starts emulated units in the test process, publishes them through the DNS-SD daemon and runs
 * tessaryctl against them, then compares its exit status, text and JSON with what the units were
 * given and now hold. One test browses until both units are listed, then destroys them and expects
 * an empty result. The other reaches units by name and by id, from show, from set and from a fleet
 * file. Both take their address from TESSARY_NETNS_ADDRESS, and the units must stay alive through
 * each run that is to find them.
 */
#include "../discovery/netnsfixture.h"
#include "ctlrunner.h"
#include "patchorastate.h"
#include "simunit.h"
#include "unitdiscoveryservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// tessaryctl discover run as its own process inside the private namespace,
// where units are published through the real DNS-SD daemon.
class tst_TessaryCtlDiscover : public QObject {
    Q_OBJECT

private slots:
    void init() { TESSARY_REQUIRE_NETNS(); }
    void listsPublishedUnits();
    void namesAndIdsAsAddresses();
};

namespace {

// Units published through the daemon on the namespace's address, each on its own port.
std::vector<std::unique_ptr<Sim::SimUnit>> publish(const QStringList &specs)
{
    Sim::registerDiscoveryServiceKeys();
    // Held by pointer: the vector may grow and move its pointers while each started unit stays at
    // its own address.
    std::vector<std::unique_ptr<Sim::SimUnit>> units;
    for (const QString &spec : specs) {
        Sim::UnitOptions options;
        QString error;
        // qFatal() ends the whole test program. QVERIFY2 cannot stand here, as on failure it
        // returns without a value and this function has one to return.
        if (!Sim::parseUnitSpec(spec, Sim::UnitOptions(), options, &error))
            qFatal("bad unit: %s", qPrintable(error));
        options.address = QHostAddress(QString::fromLatin1(qgetenv("TESSARY_NETNS_ADDRESS")));
        units.push_back(std::make_unique<Sim::SimUnit>(options));
        Sim::addDiscoveryServices(*units.back(), true);
        if (!units.back()->start(&error))
            qFatal("unit did not start: %s", qPrintable(error));
    }
    // The caller owns the units and has to keep the vector for as long as they should be found.
    return units;
}

} // namespace

void tst_TessaryCtlDiscover::listsPublishedUnits()
{
    Sim::registerDiscoveryServiceKeys();
    const QString address = QString::fromLatin1(qgetenv("TESSARY_NETNS_ADDRESS"));
    // Two units on the namespace's own address, each on its own control port.
    std::vector<std::unique_ptr<Sim::SimUnit>> units;
    const QStringList specs = {"model=16,address=127.0.0.2,port=0,name=Rack A,id=00aa11bb22c1,"
                               "internal-version=01:00:00000000:00030007-02:00:02000000:00020101,release-version=2.1.1",
                               "model=4,address=127.0.0.2,port=0,name=Desk B,id=00aa11bb22c2,smart-panel=yes"};
    for (const QString &spec : specs) {
        Sim::UnitOptions options;
        QString error;
        QVERIFY2(Sim::parseUnitSpec(spec, Sim::UnitOptions(), options, &error), qPrintable(error));
        options.address = QHostAddress(address);
        units.push_back(std::make_unique<Sim::SimUnit>(options));
        Sim::addDiscoveryServices(*units.back(), true);
        QVERIFY2(units.back()->start(&error), qPrintable(error));
    }

    // Registration and resolution take the daemon a moment: browse until both
    // units are seen with their addresses, a bounded number of times.
    QJsonArray found;
    // True once two or more units are listed and none has a null address. A unit can be listed
    // before its address is resolved, so the count alone is not enough.
    const auto complete = [&found] {
        if (found.size() < 2)
            return false;
        for (const QJsonValue &unit : found) {
            if (unit.toObject().value("address").isNull())
                return false;
        }
        return true;
    };
    // At most five browses of 3 seconds each. Every run replaces the list, so one single run has
    // to show both units; results are not added up.
    for (int attempt = 0; attempt < 5 && !complete(); ++attempt) {
        const CtlTest::Run r = CtlTest::run({"discover", "--timeout", "3", "--json"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        found = r.json().array();
    }
    QCOMPARE(found.size(), 2);
    // The device list's order: by name.
    const QJsonObject desk = found.at(0).toObject();
    const QJsonObject rack = found.at(1).toObject();
    QCOMPARE(desk.value("name").toString(), QString("Desk B"));
    QCOMPARE(desk.value("model").toString(), QString("Tessary 4"));
    // The list is sorted by name but the units are in the order of the specs: Desk B is
    // found.at(0) and units[1].
    QCOMPARE(desk.value("uniqueId").toString(), QString::fromUtf8(units[1]->state().uniqueId()));
    QCOMPARE(desk.value("smartPanel").toBool(), true);
    QCOMPARE(desk.value("firmwareCurrent").toBool(), false);
    QCOMPARE(rack.value("name").toString(), QString("Rack A"));
    QCOMPARE(rack.value("model").toString(), QString("Tessary 16"));
    QCOMPARE(rack.value("releaseVersion").toString(), QString("2.1.1"));
    QCOMPARE(rack.value("internalVersion").toString(), QString("01:00:00000000:00030007-02:00:02000000:00020101"));
    QCOMPARE(rack.value("smartPanel").toBool(), false);
    // Only the rack's spec gives firmware versions. It is reported as current, and the desk, which
    // gives none, is not.
    QCOMPARE(rack.value("firmwareCurrent").toBool(), true);
    // Each resolved to the address its control port listens on.
    QCOMPARE(desk.value("address").toString(), address);
    QCOMPARE(rack.value("address").toString(), address);

    const CtlTest::Run text = CtlTest::run({"discover", "--timeout", "2"});
    QCOMPARE(text.status, 0);
    QVERIFY(text.out.contains("Rack A\n  Model:            Tessary 16\n"));
    QVERIFY(text.out.contains("  Firmware:         current\n"));

    // Destroys both units, so the next browse has nothing to list. An empty search still exits
    // with 0, unlike a lookup by name that finds nobody, which exits with 2.
    units.clear();
    const CtlTest::Run none = CtlTest::run({"discover", "--timeout", "1"});
    QCOMPARE(none.status, 0);
    QCOMPARE(none.out, QString("No units found within 1 second.\n"));
}

void tst_TessaryCtlDiscover::namesAndIdsAsAddresses()
{
    auto units = publish({"model=16,address=127.0.0.2,port=0,name=Rack N,id=00aa11bb33c1",
                          "model=4,address=127.0.0.2,port=0,name=Desk N,id=00aa11bb33c2"});
    // The daemon takes a moment to publish: the first lookup may wait for it.
    const CtlTest::Run byName = CtlTest::run({"show", "name:Rack N", "--wait", "10", "--json"});
    QVERIFY2(byName.status == 0, qPrintable(byName.err));
    QCOMPARE(byName.json().object().value("uniqueId").toString(), QString("00aa11bb33c1"));

    // The id is given in capitals and the spec has it in small letters: the match must ignore
    // case.
    const CtlTest::Run byId = CtlTest::run({"set", "id:00AA11BB33C2", "--border", "on"});
    QVERIFY2(byId.status == 0, qPrintable(byId.err));
    QVERIFY(units[1]->state().configuration().displayBorder);

    const CtlTest::Run nobody = CtlTest::run({"show", "name:Nobody", "--wait", "2"});
    QCOMPARE(nobody.status, 2);
    QVERIFY2(nobody.err.contains("No unit named \"Nobody\" was found by DNS-SD within 2 seconds."),
             qPrintable(nobody.err));

    // A fleet file matches by id and name through the same discovery.
    QTemporaryDir dir;
    QFile fleet(dir.filePath("fleet.yaml"));
    QVERIFY(fleet.open(QIODevice::WriteOnly));
    fleet.write("tessary-fleet: 1\nunits:\n"
                "  - match: {name: Rack N}\n    labels: {inputs: {2: Found by name}}\n"
                "  - match: {id: 00AA11BB33C2}\n    video: {tally: on}\n"
                "  - match: {name: Nobody}\n    video: {tally: on}\n");
    // Closing flushes QFile's buffer, so that the other process reads the whole document.
    fleet.close();
    const CtlTest::Run apply = CtlTest::run({"apply", fleet.fileName(), "--wait", "5"});
    // One unit not found makes the status 8, yet the other two entries are still carried out, as
    // the unit states below show.
    QCOMPARE(apply.status, 8);
    QVERIFY2(apply.out.contains("\"Rack N\" at "), qPrintable(apply.out));
    QVERIFY2(apply.out.contains("name Nobody: not found: DNS-SD found no unit of name Nobody within 5 seconds"),
             qPrintable(apply.out));
    QVERIFY(apply.err.contains("1 of 3 units failed or were not found (name Nobody); the others were done."));
    // Ports count from 1 in the file and from 0 in the state: input 2 is index 1.
    QCOMPARE(units[0]->state().label(Patchora::Input, 1), QByteArray("Found by name"));
    QVERIFY(units[1]->state().configuration().displaySdiTally);
}

QTEST_GUILESS_MAIN(tst_TessaryCtlDiscover)
#include "tst_tessaryctldiscover.moc"
