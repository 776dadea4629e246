#include "../discovery/netnsfixture.h"
#include "ctlrunner.h"
#include "simunit.h"
#include "unitdiscoveryservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <memory>

// tessaryctl discover run as its own process inside the private namespace,
// where units are published through the real DNS-SD daemon.
class tst_TessaryCtlDiscover : public QObject {
    Q_OBJECT

private slots:
    void init() { TESSARY_REQUIRE_NETNS(); }
    void listsPublishedUnits();
};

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
    const auto complete = [&found] {
        if (found.size() < 2)
            return false;
        for (const QJsonValue &unit : found) {
            if (unit.toObject().value("address").isNull())
                return false;
        }
        return true;
    };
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
    QCOMPARE(desk.value("uniqueId").toString(), QString::fromUtf8(units[1]->state().uniqueId()));
    QCOMPARE(desk.value("smartPanel").toBool(), true);
    QCOMPARE(desk.value("firmwareCurrent").toBool(), false);
    QCOMPARE(rack.value("name").toString(), QString("Rack A"));
    QCOMPARE(rack.value("model").toString(), QString("Tessary 16"));
    QCOMPARE(rack.value("releaseVersion").toString(), QString("2.1.1"));
    QCOMPARE(rack.value("internalVersion").toString(), QString("01:00:00000000:00030007-02:00:02000000:00020101"));
    QCOMPARE(rack.value("smartPanel").toBool(), false);
    QCOMPARE(rack.value("firmwareCurrent").toBool(), true);
    // Each resolved to the address its control port listens on.
    QCOMPARE(desk.value("address").toString(), address);
    QCOMPARE(rack.value("address").toString(), address);

    const CtlTest::Run text = CtlTest::run({"discover", "--timeout", "2"});
    QCOMPARE(text.status, 0);
    QVERIFY(text.out.contains("Rack A\n  Model:            Tessary 16\n"));
    QVERIFY(text.out.contains("  Firmware:         current\n"));

    units.clear();
    const CtlTest::Run none = CtlTest::run({"discover", "--timeout", "1"});
    QCOMPARE(none.status, 0);
    QCOMPARE(none.out, QString("No units found within 1 second.\n"));
}

QTEST_GUILESS_MAIN(tst_TessaryCtlDiscover)
#include "tst_tessaryctldiscover.moc"
