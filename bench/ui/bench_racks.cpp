// A label set onto 250 emulated units from the window (select all, Load Label
// Set) against `tessaryctl apply` of a fleet file making the same edits, in
// one run; and the window's event loop while it works: the longest stall of a
// 5 ms timer. The units run in a tessary-unit-sim process on 127.0.1.x; run
// inside `unshare -n`, where those addresses and port 9990 are free:
//
//   unshare -n sh -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen bin/bench_racks [UNITS]'
//
// Goal: the window within 2x the time of tessaryctl apply, no stall over 50 ms.

#include "adminutilitywindow.h"
#include "devicelistview.h"
#include "resultspanel.h"
#include "sampleunits.h"
#include "tessaryfamily.h"
#include "unitjob.h"
#include "unitrun.h"
#include "unitsmenu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <memory>

namespace {

QString address(int i)
{
    return QStringLiteral("127.0.1.%1").arg(i + 1);
}

bool write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Waits until the last unit takes connections, at most 30 s.
bool unitsUp(int count)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QTcpSocket probe;
        probe.connectToHost(address(count - 1), 9990);
        if (probe.waitForConnected(200))
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? qBound(1, QString::fromLocal8Bit(argv[1]).toInt(), 254) : 250;
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());

    QStringList simArgs{QStringLiteral("--quiet")};
    for (int i = 0; i < count; ++i)
        simArgs << QStringLiteral("--unit")
                << QStringLiteral("model=16,address=%1,name=Bench %2").arg(address(i)).arg(i + 1, 3, 10, QChar('0'));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(bin + QStringLiteral("/tessary-unit-sim"), simArgs);
    if (!sim.waitForStarted(5000) || !unitsUp(count)) {
        std::fprintf(stderr, "bench_racks: the emulated units did not start (run inside unshare -n)\n");
        return 77;
    }

    // tessaryctl apply: one fleet file with the same two labels for every unit.
    QByteArray fleet = "tessary-fleet: 1\ndefaults:\n  labels: {inputs: {1: Ctl 1, 2: Ctl 2}}\nunits:\n";
    for (int i = 0; i < count; ++i)
        fleet += "  - match: {address: " + address(i).toLatin1() + "}\n";
    const QString fleetPath = dir.filePath(QStringLiteral("rack.yaml"));
    const QString labelsPath = dir.filePath(QStringLiteral("rack.txt"));
    if (!write(fleetPath, fleet) || !write(labelsPath, "Input, 1, Window 1\nInput, 2, Window 2\n"))
        return 1;
    QProcess ctl;
    ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ctl.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer ctlClock;
    ctlClock.start();
    ctl.start(bin + QStringLiteral("/tessaryctl"),
              {QStringLiteral("apply"), fleetPath, QStringLiteral("--jobs"), QStringLiteral("8")});
    if (!ctl.waitForFinished(300000) || ctl.exitCode() != 0) {
        std::fprintf(stderr, "bench_racks: tessaryctl apply failed (exit %d)\n", ctl.exitCode());
        return 1;
    }
    const double ctlSeconds = ctlClock.nsecsElapsed() / 1e9;

    // The window: every unit listed, all selected, the label set loaded.
    TessaryFamily family;
    auto window = std::make_unique<AdminUtilityWindow>();
    window->setDiscoveryEnabled(false);
    window->addProductFamily(&family);
    window->show();
    QElapsedTimer wait;
    wait.start();
    while (!window->isStarted() && wait.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < count; ++i)
        family.networkDeviceFound(
            SampleUnits::record(QStringLiteral("Bench %1").arg(i + 1, 3, 10, QChar('0')), 16, address(i)));
    window->onListViewSelected();
    auto *list = qobject_cast<DeviceListView *>(window->listView());
    list->view()->setFocus();
    list->view()->selectAll();
    app.processEvents();

    qint64 longestGap = 0;
    QElapsedTimer tick;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] { longestGap = qMax(longestGap, tick.restart()); });
    QElapsedTimer windowClock;
    windowClock.start();
    tick.start();
    beat.start();
    UnitsMenu *units = window->unitsMenu();
    if (!units->loadLabelSet(labelsPath))
        return 1;
    ResultsPanel *panel = units->resultsPanel();
    while (panel->isRunning() && windowClock.elapsed() < 300000)
        app.processEvents(QEventLoop::AllEvents, 5);
    beat.stop();
    const double windowSeconds = windowClock.nsecsElapsed() / 1e9;
    const int done = panel->run()->count(UnitJob::Done);

    sim.terminate();
    sim.waitForFinished(5000);
    const double ratio = windowSeconds / ctlSeconds;
    const qint64 stall = qMax<qint64>(0, longestGap - 5);
    std::printf("units: %d, labels changed on %d by the window\n", count, done);
    std::printf("tessaryctl apply --jobs 8: %.2f s\n", ctlSeconds);
    std::printf("window, select all + Load Label Set: %.2f s (%.2fx tessaryctl; goal 2x)\n", windowSeconds, ratio);
    std::printf("longest event-loop stall: %lld ms (goal 50 ms)\n", static_cast<long long>(stall));
    return done == count && ratio <= 2.0 && stall <= 50 ? 0 : 1;
}
