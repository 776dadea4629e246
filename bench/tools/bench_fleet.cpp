// tessaryctl apply against the row of tessaryctl set runs it replaces: N
// emulated units (a tessary-unit-sim child, each unit on its own loopback
// address) are renamed and relabelled once by N set runs in a row, then by
// one apply of a fleet file with --jobs J, then by the same apply again, which
// finds nothing to change. The row of set runs is the floor the apply is
// measured against, in the same run, on the same units.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

QString program(const char *name)
{
    return QStringLiteral(TESSARY_RUNTIME_DIR "/") + QLatin1String(name);
}

QString addressOf(int i)
{
    return QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250);
}

struct Timed {
    qint64 ms = -1;
    int status = -1;
    QString out;
};

Timed runCtl(const QStringList &args, int timeoutMs = 600000)
{
    QProcess ctl;
    QElapsedTimer clock;
    clock.start();
    ctl.start(program("tessaryctl"), args);
    Timed t;
    if (!ctl.waitForFinished(timeoutMs)) {
        ctl.kill();
        ctl.waitForFinished(2000);
        return t;
    }
    t.ms = clock.elapsed();
    t.status = ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
    t.out = QString::fromUtf8(ctl.readAllStandardOutput());
    if (t.status != 0)
        fprintf(stderr, "tessaryctl %s: %s\n", qPrintable(args.join(' ')), ctl.readAllStandardError().constData());
    return t;
}

// The units start in order: once the last answers on its control port, all do.
bool unitsListen(int units, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTcpSocket socket;
        socket.connectToHost(addressOf(units - 1), 9990);
        if (socket.waitForConnected(500))
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariable("TESSARY_ISOLATED") != QLatin1String("1")) {
        fprintf(stderr, "bench_fleet listens on port 9990 of many loopback addresses: run it inside "
                        "scripts/lib/isolated-run.\n");
        return 77;
    }
    const QStringList args = app.arguments();
    const int units = args.size() > 1 ? args.at(1).toInt() : 250;
    const int jobs = args.size() > 2 ? args.at(2).toInt() : 8;
    if (units < 1 || units > 2500 || jobs < 1) {
        fprintf(stderr, "usage: bench_fleet [UNITS (1-2500)] [JOBS]\n");
        return 1;
    }

    QStringList simArgs{QStringLiteral("--quiet")};
    for (int i = 0; i < units; ++i)
        simArgs << QStringLiteral("--unit")
                << QStringLiteral("model=16,address=%1,name=Bench %2,id=00cc%3")
                       .arg(addressOf(i))
                       .arg(i + 1, 3, 10, QLatin1Char('0'))
                       .arg(i, 8, 16, QLatin1Char('0'));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(program("tessary-unit-sim"), simArgs);
    if (!sim.waitForStarted(5000) || !unitsListen(units, 60000)) {
        fprintf(stderr, "the emulated units did not come up\n");
        return 1;
    }

    // The floor: one set run per unit, one after the other, each a rename and four labels.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < units; ++i) {
        QStringList set{QStringLiteral("set"), addressOf(i), QStringLiteral("--name"),
                        QStringLiteral("Set %1").arg(i + 1)};
        for (int input = 1; input <= 4; ++input)
            set << QStringLiteral("--input-label") << QStringLiteral("%1=Set cam %2").arg(input).arg(input);
        if (runCtl(set, 60000).status != 0)
            return 1;
    }
    const qint64 setRowMs = clock.elapsed();

    // The same edits, with other values, in one fleet file.
    QTemporaryDir dir;
    const QString fleetFile = dir.filePath(QStringLiteral("fleet.yaml"));
    QFile fleet(fleetFile);
    if (!fleet.open(QIODevice::WriteOnly))
        return 1;
    fleet.write("tessary-fleet: 1\nunits:\n");
    for (int i = 0; i < units; ++i)
        fleet.write(QStringLiteral("  - match: {address: %1}\n    name: Rack %2\n"
                                   "    labels: {inputs: {1: Cam 1, 2: Cam 2, 3: Cam 3, 4: Cam 4}}\n")
                        .arg(addressOf(i))
                        .arg(i + 1)
                        .toUtf8());
    fleet.close();
    const QStringList apply{QStringLiteral("apply"), fleetFile, QStringLiteral("--jobs"), QString::number(jobs)};
    const Timed first = runCtl(apply);
    const Timed second = runCtl(apply);
    sim.terminate();
    sim.waitForFinished(10000);

    const bool firstOk = first.status == 0 && first.out.contains(QStringLiteral("%1 changed, 0 unchanged").arg(units));
    const bool secondOk =
        second.status == 0 && second.out.contains(QStringLiteral("0 changed, %1 unchanged").arg(units));
    printf("units %d, apply --jobs %d\n", units, jobs);
    printf("%d tessaryctl set runs in a row:   %8.2f s\n", units, setRowMs / 1000.0);
    printf("apply, first run (all change):   %8.2f s  %s\n", first.ms / 1000.0, firstOk ? "" : "(FAILED)");
    printf("apply, second run (none change): %8.2f s  %s\n", second.ms / 1000.0, secondOk ? "" : "(FAILED)");
    const double speedup = first.ms > 0 ? double(setRowMs) / double(first.ms) : 0;
    printf("first run against the row of set runs: %.1fx faster (goal: at least 10x) %s\n", speedup,
           speedup >= 10 ? "met" : "missed");
    printf("second run: %.2f s (goal: under 3 s) %s\n", second.ms / 1000.0,
           second.ms >= 0 && second.ms < 3000 ? "met" : "missed");
    return firstOk && secondOk ? 0 : 1;
}
