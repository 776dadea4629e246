/*
 * Plays the part of the browser and the TXT queries by invoking the slots of a BonjourDiscovery
 * object, and watches with signal spies what it reports. Each test makes its own object, so no
 * record carries over to the next. A device has to be found before a reading of it counts; its
 * first reading announces it, later ones are reported if they change something, and a loss ends
 * the record. The failure test is the one that calls start() and depends on real time.
 */
#include "bonjourdiscovery.h"

#include <QtTest>

// The record keeping of the discovery service, driven through its slots as the
// browser and the TXT queries would drive them.
class tst_BonjourDiscoveryState : public QObject {
    Q_OBJECT

private slots:
    // No DNS-SD daemon is reachable here, and none may be: the operations
    // fail at their start, as they do on a machine without one.
    void initTestCase() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tessary-test-bus"); }
    void failuresAreReportedAndTriedAgainLater();
    void readingsAnnounceThenUpdate_data();
    void readingsAnnounceThenUpdate();
    void sameNameTwiceIsOneRecordAndFirstLostRemovesIt();
    void lostBeforeFirstReadingIsRemovedUnannounced();
    void readingForUnknownNameIsDropped();
};

namespace {
// Puts a length byte before each string, as a TXT record has it: "class=Tessary" becomes 0x0D and
// its 13 characters. A string may have at most 255 bytes, because its size is cut to one byte
// here.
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

// The slot is looked up by name at run time, so renaming it or changing its argument type shows up
// as a failing test and not as a compile error. Both objects live in one thread, which makes this
// a direct call: the slot has run when the helper returns.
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

void tst_BonjourDiscoveryState::failuresAreReportedAndTriedAgainLater()
{
    BonjourDiscovery discovery;
    discovery.setPollIntervalForTesting(50);
    QSignalSpy problems(&discovery, &BonjourDiscovery::problem);
    discovery.start();
    // No event loop has run since start(), so the failure must be reported from within that call.
    QCOMPARE(problems.count(), 1);
    QCOMPARE(problems.at(0).at(0).toString(),
             QString("Looking for units on the network failed: the DNS-SD service is not running or cannot be "
                     "reached. Trying again in 2 s."));
    found(discovery, unit);
    QCOMPARE(problems.count(), 2);
    QCOMPARE(problems.at(1).at(0).toString(),
             QString("Reading the details of \"Gallery Unit\" failed: the DNS-SD service is not running or cannot "
                     "be reached. Trying again in 2 s."));
    // The poll leaves the unit alone during its pause, then tries again, with
    // a longer pause after each failure; so does browsing.
    QTest::qWait(500);
    // Half a second lies well inside the announced pause of 2 s, so neither browsing nor the unit
    // may have failed a second time yet.
    QCOMPARE(problems.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(problems.count() >= 4, 5000);
    QStringList later;
    for (int i = 2; i < problems.count(); ++i)
        later << problems.at(i).at(0).toString();
    // If browsing reported nothing new, the joined text is empty and this check fails too.
    QVERIFY2(later.filter("Looking for units").join("|").endsWith("Trying again in 4 s."), qPrintable(later.join("|")));
    QVERIFY2(later.filter("Gallery Unit").first().endsWith("Trying again in 4 s."), qPrintable(later.join("|")));
}

void tst_BonjourDiscoveryState::readingsAnnounceThenUpdate_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("updated");
    QTest::addColumn<QString>("release");

    const QByteArray first = txt({"class=Tessary", "release version=8.1"});
    QTest::newRow("identical") << first << false << "8.1";
    QTest::newRow("changed value") << txt({"class=Tessary", "release version=8.2"}) << true << "8.2";
    QTest::newRow("added key") << txt({"class=Tessary", "release version=8.1", "smart panel=yes"}) << true << "8.1";
    // The second reading lacks the release, but the value read before stays, so the merged record
    // equals the old one and no update is due.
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
    // Being found is not enough to be announced; that waits for the first reading.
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
    // Differs from the first in its registered type alone, and still adds no second record.
    found(discovery, BonjourDevice(unit.serviceName, "_other._tcp.", "local."));
    reading(discovery, unit, QByteArray(1, '\0'));
    reading(discovery, unit, QByteArray(1, '\0'));
    QCOMPARE(arrived.count(), 1);
    lost(discovery, unit);
    // Two finds are not counted against two losses: the first loss removes the record, and this
    // one has nothing left to report.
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
    // The removal is signalled all the same, and the flag tells a receiver that this device was
    // never announced to it.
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
