#include "../discovery/netnsfixture.h"
#include "ctlrunner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// tessaryctl discover where the network cannot be searched: inside the private
// namespace with its own D-Bus but no avahi-daemon, and with no system D-Bus
// at all. A script must be able to tell this from "no units".
class tst_TessaryCtlNoDaemon : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TESSARY_REQUIRE_NETNS();
        if (qgetenv("TESSARY_NETNS_AVAHI") != "0")
            QSKIP("needs the private namespace without avahi-daemon (TESSARY_NETNS_AVAHI=0)");
    }
    void discoverSaysItCannotSearch_data();
    void discoverSaysItCannotSearch();
};

void tst_TessaryCtlNoDaemon::discoverSaysItCannotSearch_data()
{
    QTest::addColumn<QString>("bus");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("brokenLibrary");
    QTest::addColumn<QString>("cause");
    const QString daemon = "the DNS-SD service avahi-daemon is not running";
    // The namespace's own D-Bus answers, but nothing owns avahi-daemon's name.
    QTest::newRow("D-Bus without avahi-daemon") << QString() << false << false << daemon;
    QTest::newRow("D-Bus without avahi-daemon, JSON") << QString() << true << false << daemon;
    // No system bus to ask at all.
    QTest::newRow("no D-Bus") << "unix:path=/run/dbus/no-such-socket" << false << false << daemon;
    QTest::newRow("no D-Bus, JSON") << "unix:path=/run/dbus/no-such-socket" << true << false << daemon;
    // A system whose libavahi-client is damaged: that is the cause, not the daemon.
    const QString library = "the DNS-SD library cannot be opened";
    QTest::newRow("DNS-SD library damaged") << QString() << false << true << library;
    QTest::newRow("DNS-SD library damaged, JSON") << QString() << true << true << library;
}

void tst_TessaryCtlNoDaemon::discoverSaysItCannotSearch()
{
    QFETCH(QString, bus);
    QFETCH(bool, json);
    QFETCH(bool, brokenLibrary);
    QFETCH(QString, cause);
    // An empty file under the library's name, found first on the search path.
    QTemporaryDir libraries;
    if (brokenLibrary) {
        QFile broken(libraries.filePath("libavahi-client.so.3"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        qputenv("LD_LIBRARY_PATH", libraries.path().toUtf8());
    }
    if (!bus.isEmpty())
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.toUtf8());
    else
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    QStringList arguments{"discover", "--timeout", "20"};
    if (json)
        arguments << "--json";
    QElapsedTimer clock;
    clock.start();
    const CtlTest::Run r = CtlTest::run(arguments);
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qunsetenv("LD_LIBRARY_PATH");

    // Its own exit status, not 0 with an empty list, and at once rather than
    // after the whole time-out.
    QCOMPARE(r.status, 9);
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    // One sentence that names the cause, and no promise of a retry.
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("tessaryctl: ") && lines.first().contains(cause), qPrintable(r.err));
    QVERIFY2(!r.err.contains("Trying again"), qPrintable(r.err));
    if (!json) {
        QCOMPARE(r.out, QString());
        return;
    }
    const QJsonObject document = r.json().object();
    QCOMPARE(document.value("error").toString(), QString("discovery-unavailable"));
    QCOMPARE(document.value("exitStatus").toInt(), 9);
    QVERIFY(document.value("message").toString().contains(cause));
    QVERIFY(document.value("units").isArray());
    QCOMPARE(document.value("units").toArray().size(), 0);
}

QTEST_GUILESS_MAIN(tst_TessaryCtlNoDaemon)
#include "tst_tessaryctlnodaemon.moc"
