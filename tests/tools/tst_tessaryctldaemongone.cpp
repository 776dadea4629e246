#include "../discovery/netnsfixture.h"
#include "ctlrunner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// tessaryctl discover when the DNS-SD daemon goes away during the search:
// inside the private namespace, whose own avahi-daemon the test stops (by
// the pid file in the namespace's private /run/avahi-daemon) while the search
// runs. The list may then be incomplete, and the exit status says so.
class tst_TessaryCtlDaemonGone : public QObject {
    Q_OBJECT

private slots:
    void init() { TESSARY_REQUIRE_NETNS(); }
    void discoverSaysTheSearchStopped();
};

void tst_TessaryCtlDaemonGone::discoverSaysTheSearchStopped()
{
    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    ctl.setProcessEnvironment(env);
    ctl.start(CtlTest::program(), {"discover", "--timeout", "6", "--json"});
    QVERIFY(ctl.waitForStarted(5000));
    // The browse is running well before this; then the daemon stops.
    QTest::qWait(1500);
    QCOMPARE(ctl.state(), QProcess::Running);
    QCOMPARE(QProcess::execute(QStringLiteral("avahi-daemon"), {QStringLiteral("--kill")}), 0);

    QVERIFY(ctl.waitForFinished(30000));
    QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(ctl.readAllStandardError());
    QCOMPARE(ctl.exitCode(), 9);
    const QJsonObject document = QJsonDocument::fromJson(ctl.readAllStandardOutput()).object();
    QCOMPARE(document.value("error").toString(), QString("discovery-stopped"));
    QCOMPARE(document.value("exitStatus").toInt(), 9);
    QVERIFY(document.value("units").isArray());
    // The last line is the verdict, naming the daemon; nothing promised a try
    // after the search ended.
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty() && lines.last().contains("avahi-daemon went away"), qPrintable(err));
    QVERIFY2(!err.contains("Trying again"), qPrintable(err));
}

QTEST_GUILESS_MAIN(tst_TessaryCtlDaemonGone)
#include "tst_tessaryctldaemongone.moc"
