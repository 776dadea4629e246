#include "bonjourdiscovery.h"
#include "bonjourobject.h"
#include "dnssdengine.h"
#include "netnsfixture.h"
#include "unicastaddress.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

// A rack of units published at once through the real DNS-SD daemon, from an
// emulator process of their own: every unit is listed, each is watched (or,
// beyond the bound of watches, read again in the following poll rounds), and
// the process holds one daemon connection and
// a bounded number of DNS-SD operations, with no failure reported. The
// emulator publishes them all on one daemon connection: its threads do not
// grow with the units, and a rack larger than a bus's per-user connection
// limit (256) is published whole.
class tst_DiscoveryScale : public QObject {
    Q_OBJECT

private slots:
    void init() { TESSARY_REQUIRE_NETNS(); }
    void broadcastOfTheLocalNetworkIsRefused();
    void everyUnitIsListedAndKept_data();
    void everyUnitIsListedAndKept();
};

// The namespace's own network (a /24 on its veth) is one whose broadcast
// address this machine knows.
void tst_DiscoveryScale::broadcastOfTheLocalNetworkIsRefused()
{
    const QHostAddress own(QString::fromLatin1(qgetenv("TESSARY_NETNS_ADDRESS")));
    const quint32 broadcast = own.toIPv4Address() | 0xFF;
    const QString why = UnicastAddress::refusal(QHostAddress(broadcast));
    QVERIFY2(
        why.contains("is the broadcast address of the network on " + qEnvironmentVariable("TESSARY_NETNS_INTERFACE")),
        qPrintable(why));
    QCOMPARE(UnicastAddress::refusal(own), QString());
    QCOMPARE(UnicastAddress::refusal(QHostAddress(broadcast - 1)), QString());
}

void tst_DiscoveryScale::everyUnitIsListedAndKept_data()
{
    QTest::addColumn<int>("units");
    QTest::newRow("10 units") << 10;
    QTest::newRow("250 units") << 250;
    QTest::newRow("1000 units") << 1000;
}

namespace {

int threadsOf(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

} // namespace

void tst_DiscoveryScale::everyUnitIsListedAndKept()
{
    QFETCH(int, units);
    BonjourDiscovery discovery;
    QSet<QByteArray> listed;
    QStringList problems;
    int removed = 0;
    // Units of an earlier row may still be withdrawing: only this row's count.
    const QByteArray prefix = QString("Scale %1-").arg(units).toUtf8();
    connect(&discovery, &BonjourDiscovery::deviceArrived, [&](const BonjourInfo &info) {
        if (info.device.serviceName.startsWith(prefix))
            listed.insert(info.device.serviceName);
    });
    connect(&discovery, &BonjourDiscovery::deviceRemoved, [&](const BonjourInfo &info) {
        if (info.device.serviceName.startsWith(prefix))
            ++removed;
    });
    connect(&discovery, &BonjourDiscovery::problem, [&](const QString &sentence) { problems << sentence; });
    discovery.start();

    QStringList args{"--quiet", "--register"};
    for (int i = 0; i < units; ++i)
        args << "--unit"
             << QString("model=16,address=127.0.%1.%2,name=Scale %3-%4")
                    .arg(1 + i / 250)
                    .arg(1 + i % 250)
                    .arg(units)
                    .arg(i + 1);
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(qEnvironmentVariable("TESSARY_RUNTIME_DIR") + "/tessary-unit-sim", args);
    QVERIFY(sim.waitForStarted(5000));

    int mostOperations = 0;
    const auto sample = [&] { mostOperations = qMax(mostOperations, BonjourObject::openOperations()); };
    QElapsedTimer clock;
    clock.start();
    while (listed.size() < units && clock.elapsed() < 60000) {
        QTest::qWait(50);
        sample();
    }
    QCOMPARE(listed.size(), units);

    // Every unit is kept current: its TXT record watched up to the bound, the
    // rest read again in the following rounds (no query lost to the poll),
    // for at least two rounds.
    const int watched = qMin(units, int(BonjourDiscovery::MaxWatches));
    const int polled = units - watched;
    const int readings = discovery.readingsCompleted();
    clock.restart();
    while ((discovery.readingsCompleted() < readings + 2 * polled || clock.elapsed() < 4500)
           && clock.elapsed() < 60000) {
        QTest::qWait(50);
        sample();
    }
    QVERIFY(discovery.readingsCompleted() >= readings + 2 * polled);
    QCOMPARE(discovery.watchCount(), watched);
    QCOMPARE(DnsSdEngine::connectionsOpen(), 1);
    // The browser, the watches and at most the bounded number of queries
    // waiting for their first answer.
    QVERIFY2(mostOperations <= 1 + watched + BonjourDiscovery::MaxOpenQueries,
             qPrintable(QString::number(mostOperations)));
    QCOMPARE(problems, QStringList());
    QCOMPARE(removed, 0);
    const int simThreads = threadsOf(sim.processId());
    QVERIFY2(simThreads > 0 && simThreads <= 8, qPrintable(QString::number(simThreads)));

    sim.terminate();
    QVERIFY(sim.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(tst_DiscoveryScale)
#include "tst_discoveryscale.moc"
