#include "../discovery/netnsfixture.h"
#include "bonjourdiscovery.h"
#include "bonjourinfo.h"
#include "devicelist.h"
#include "simfixture.h"
#include "tessaryconnection.h"
#include "tessaryfamily.h"
#include "unitdiscoveryservices.h"
#include "visibletessary.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

// A unit published through the real DNS-SD daemon travels from discovery
// through the family into the device list, and its connection resolves the
// service and opens the control link. Runs inside the private namespace.
class tst_DiscoveryToDeviceList : public QObject {
    Q_OBJECT

private slots:
    void init() { TESSARY_REQUIRE_NETNS(); }
    void publishedUnitReachesListAndConnects();
    void unitThatCannotBeResolvedIsReportedAndTriedAgain();
};

void tst_DiscoveryToDeviceList::publishedUnitReachesListAndConnects()
{
    // The emulated unit advertises the firmware of the package beside the programs.
    qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR"));
    Sim::registerDiscoveryServiceKeys();
    const QString address = QString::fromLatin1(qgetenv("TESSARY_NETNS_ADDRESS"));
    // The emulator's command line takes loopback addresses only; inside the
    // private namespace the unit listens on the namespace's own address, where
    // DNS-SD resolution leads.
    Sim::UnitOptions options;
    QString error;
    QVERIFY2(Sim::parseUnitSpec("model=4,address=127.0.0.2,port=9990,name=Namespace Unit,id=00aa11bb22cc,"
                                "smart-panel=yes",
                                Sim::UnitOptions(), options, &error),
             qPrintable(error));
    options.address = QHostAddress(address);
    auto unit = std::make_unique<Sim::SimUnit>(options);
    Sim::addDiscoveryServices(*unit, true);
    QVERIFY2(unit->start(&error), qPrintable(error));

    BonjourDiscovery discovery;
    discovery.setPollIntervalForTesting(200);
    TessaryFamily family;
    DeviceList list;
    connect(&discovery, &BonjourDiscovery::deviceArrived, &family,
            [&](const BonjourInfo &info) { family.networkDeviceFound(info); });
    connect(&discovery, &BonjourDiscovery::deviceRemoved, &family,
            [&](const BonjourInfo &info) { family.networkDeviceLost(info); });
    connect(&family, &ProductFamilyBase::deviceArrived, &list, &DeviceList::onDeviceAdded);
    connect(&family, &ProductFamilyBase::deviceRemoved, &list, &DeviceList::onDeviceRemoved);
    discovery.start();

    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 1, 15000);
    auto *device = static_cast<VisibleTessary *>(list.device(0));
    QCOMPARE(device->name(), QString("Namespace Unit"));
    QCOMPARE(device->modelName(), QString("Tessary 4"));
    QCOMPARE(device->galleryImageName(), QString(":/Tessary4Panel"));
    QCOMPARE(device->uniqueId(), unit->state().uniqueId());

    std::unique_ptr<TessaryConnection> connection(device->createConnection());
    QSignalSpy changed(connection.get(), &TessaryConnection::connectionChangedSignal);
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty() && changed.last().at(0).toBool(), 15000);
    QCOMPARE(connection->name(), QString("Namespace Unit"));
    QCOMPARE(connection->portCount(Patchora::Input), 4);
    QCOMPARE(unit->connectionCount(), 1);
    QVERIFY(connection->isFirmwareCurrent());
    QCOMPARE(connection->firmwareUpdateAccess(), 1); // the 4-input model updates over USB only

    // Withdrawn: the device leaves the list.
    connection.reset();
    unit.reset();
    QTRY_COMPARE_WITH_TIMEOUT(list.count(), 0, 15000);
}

// A unit that went away before its card opened: resolving it fails, the
// connection says why and tries again later.
void tst_DiscoveryToDeviceList::unitThatCannotBeResolvedIsReportedAndTriedAgain()
{
    TessaryFamily family;
    BonjourInfo info(BonjourDevice("Gone Away", "_corvantide._tcp.", "local."), QString());
    info.txtRecord.insert("class", "Tessary");
    info.txtRecord.insert("name", "Corvantide Tessary 16");
    QVERIFY(family.networkDeviceFound(info));
    std::unique_ptr<TessaryConnection> c(family.devices().front()->createConnection());
    QSignalSpy unreachable(c.get(), &TessaryConnection::unreachableSignal);
    QVERIFY(unreachable.wait(15000));
    QCOMPARE(unreachable.at(0).at(0).toString(),
             QString("Could not resolve the unit \"Gone Away\": no answer came in time."));
    QVERIFY(!c->isConnected());
    // Tried again after its pause, and said again.
    QVERIFY(unreachable.wait(15000));
    QCOMPARE(unreachable.count(), 2);
}

QTEST_GUILESS_MAIN(tst_DiscoveryToDeviceList)
#include "tst_discoverytodevicelist.moc"
