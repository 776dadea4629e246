#include "bonjourdiscovery.h"

#include <QtTest>

// The record keeping of the discovery service, driven through its slots as the
// browser and the TXT queries would drive them.
class tst_BonjourDiscoveryState : public QObject {
    Q_OBJECT

private slots:
    void readingsAnnounceThenUpdate_data();
    void readingsAnnounceThenUpdate();
    void sameNameTwiceIsOneRecordAndFirstLostRemovesIt();
    void lostBeforeFirstReadingIsRemovedUnannounced();
    void readingForUnknownNameIsDropped();
};

namespace {
QByteArray txt(const QList<QByteArray> &strings)
{
    QByteArray out;
    for (const QByteArray &s : strings) {
        out.append(char(s.size()));
        out.append(s);
    }
    return out;
}

const BonjourDevice unit("Gallery Unit", "_corvantide._tcp.", "local.");

void found(BonjourDiscovery &d, const BonjourDevice &device)
{
    QMetaObject::invokeMethod(&d, "bonjourServiceFound", Q_ARG(BonjourDevice, device));
}
void lost(BonjourDiscovery &d, const BonjourDevice &device)
{
    QMetaObject::invokeMethod(&d, "bonjourServiceLost", Q_ARG(BonjourDevice, device));
}
void reading(BonjourDiscovery &d, const BonjourDevice &device, const QByteArray &data)
{
    QMetaObject::invokeMethod(&d, "bonjourQuerySuccess", Q_ARG(BonjourDevice, device), Q_ARG(QByteArray, data));
}
} // namespace

void tst_BonjourDiscoveryState::readingsAnnounceThenUpdate_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<QString>("release");

    const QByteArray first = txt({"class=Tessary", "release version=8.1"});
    QTest::newRow("identical") << first << false << "8.1";
    QTest::newRow("changed value") << txt({"class=Tessary", "release version=8.2"}) << true << "8.2";
    QTest::newRow("added key") << txt({"class=Tessary", "release version=8.1", "smart panel=yes"}) << true << "8.1";
    QTest::newRow("omitted key keeps its value") << txt({"class=Tessary"}) << false << "8.1";
    QTest::newRow("empty record") << QByteArray(1, '\0') << false << "8.1";
}

void tst_BonjourDiscoveryState::readingsAnnounceThenUpdate()
{
    QFETCH(QByteArray, second);
    QFETCH(bool, updated);
    QFETCH(QString, release);

    BonjourDiscovery discovery;
    QSignalSpy arrivedSpy(&discovery, &BonjourDiscovery::deviceArrived);
    QSignalSpy updatedSpy(&discovery, &BonjourDiscovery::deviceUpdated);
    found(discovery, unit);
    QCOMPARE(arrivedSpy.count(), 0);
    reading(discovery, unit, txt({"class=Tessary", "release version=8.1"}));
    QCOMPARE(arrivedSpy.count(), 1);
    QVERIFY(arrivedSpy.at(0).at(0).value<BonjourInfo>().announced);

    reading(discovery, unit, second);
    QCOMPARE(updatedSpy.count(), updated ? 1 : 0);
    QCOMPARE(arrivedSpy.count(), 1);
    if (updated)
        QCOMPARE(updatedSpy.at(0).at(0).value<BonjourInfo>().releaseVersion(), release);
}

void tst_BonjourDiscoveryState::sameNameTwiceIsOneRecordAndFirstLostRemovesIt()
{
    BonjourDiscovery discovery;
    QSignalSpy arrived(&discovery, &BonjourDiscovery::deviceArrived);
    QSignalSpy removed(&discovery, &BonjourDiscovery::deviceRemoved);
    found(discovery, unit);
    found(discovery, BonjourDevice(unit.serviceName, "_other._tcp.", "local."));
    reading(discovery, unit, QByteArray(1, '\0'));
    reading(discovery, unit, QByteArray(1, '\0'));
    QCOMPARE(arrived.count(), 1);
    lost(discovery, unit);
    lost(discovery, unit);
    QCOMPARE(removed.count(), 1);
}

void tst_BonjourDiscoveryState::lostBeforeFirstReadingIsRemovedUnannounced()
{
    BonjourDiscovery discovery;
    QSignalSpy arrived(&discovery, &BonjourDiscovery::deviceArrived);
    QSignalSpy removed(&discovery, &BonjourDiscovery::deviceRemoved);
    found(discovery, unit);
    lost(discovery, unit);
    QCOMPARE(arrived.count(), 0);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!removed.at(0).at(0).value<BonjourInfo>().announced);

    // Found again: a new record, announced anew.
    found(discovery, unit);
    reading(discovery, unit, QByteArray(1, '\0'));
    QCOMPARE(arrived.count(), 1);
}

void tst_BonjourDiscoveryState::readingForUnknownNameIsDropped()
{
    BonjourDiscovery discovery;
    QSignalSpy arrived(&discovery, &BonjourDiscovery::deviceArrived);
    reading(discovery, unit, txt({"class=Tessary"}));
    QCOMPARE(arrived.count(), 0);
}

QTEST_GUILESS_MAIN(tst_BonjourDiscoveryState)
#include "tst_bonjourdiscoverystate.moc"
