// Start-up of tessary-setup against a minimal Qt Widgets program, and a rack
// of emulated units in the window: time to list, idle CPU, memory, filtering
// and scrolling. Run from a release build inside `unshare -n` (the units
// answer on UDP port 5353 of 127.0.1.x):
//
//   unshare -n sh -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen bin/bench_window [--startup] [--rounds=15] [UNITS]'
//
// Start-up alternates tessary-setup with a minimal Qt Widgets program built
// beside this benchmark (bench_minimal_window), see bench/pairedrun.h.

#include "adminutilitywindow.h"
#include "devicelist.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "pairedrun.h"
#include "processstats.h"
#include "sampleunits.h"
#include "simlog.h"
#include "simunit.h"
#include "tessaryfamily.h"
#include "unitdiscoveryservices.h"
#include "viewselectionbar.h"
#include "windowfooter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

using ProcessStats::cpuSeconds;
using ProcessStats::rssKiB;

// Runs the event loop, sleeping between events as the program does.
void spin(int ms)
{
    // The local loop blocks while nothing happens, so waiting uses almost no CPU time of its own.
    // The idle measurement in rack() depends on that.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Wall time of one start of a program until it quits by itself, in ms; -1
// when it fails. tessary-setup quits at the point its hook variable names
// (TESSARY_SETUP_QUIT_WHEN_SHOWN: its window painted; ..._STARTED: and its
// services started); the floor quits after its first paint. Both run with an
// empty settings folder, as a new user's first start does.
double startMs(const QString &program, const QString &configHome, const char *hook)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(hook), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process.setProcessEnvironment(env);
    // Its notice that no DNS-SD daemon runs here, once per start, says nothing new.
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, QStringList());
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_window: %s did not start and end cleanly\n", qPrintable(program));
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

void startup(int rounds)
{
    // tessary-setup browses DNS-SD at start; a daemon of this machine would
    // then browse its real network.
    if (QFileInfo::exists(QStringLiteral("/run/avahi-daemon/socket"))) {
        std::printf("start-up: skipped, this machine runs a DNS-SD daemon (run inside unshare -n)\n");
        return;
    }
    QTemporaryDir configHome;
    if (!configHome.isValid()) {
        std::fprintf(stderr, "bench_window: no temporary folder for the settings\n");
        return;
    }
    const QString config = configHome.path();
    const auto floor = [&] {
        return startMs(QStringLiteral(TESSARY_MINIMAL_PROGRAM), config, "TESSARY_SETUP_QUIT_WHEN_SHOWN");
    };
    printPaired(
        "start-up to the window shown", "a Qt Widgets program showing one label",
        runPaired(
            rounds,
            [&] { return startMs(QStringLiteral(TESSARY_SETUP_PROGRAM), config, "TESSARY_SETUP_QUIT_WHEN_SHOWN"); },
            floor),
        false, "<= 1.5");
    printPaired(
        "start-up to the window shown and its services started", "the same floor",
        runPaired(
            rounds,
            [&] { return startMs(QStringLiteral(TESSARY_SETUP_PROGRAM), config, "TESSARY_SETUP_QUIT_WHEN_STARTED"); },
            floor),
        false, "none: the services start after the first paint");
}

void rack(int count)
{
    Sim::setLogEnabled(false);
    Sim::registerDiscoveryServiceKeys();
    std::vector<std::unique_ptr<Sim::SimUnit>> units;
    for (int i = 0; i < count; ++i) {
        // The last octet is i + 1, so the limit of 250 units set in main() keeps the address
        // valid.
        const QString address = QStringLiteral("127.0.1.%1").arg(i + 1);
        Sim::UnitOptions options;
        QString error;
        // Every third unit is the small model: i = 0 and 1 give 16, i = 2 gives 4. Names are
        // padded to three digits and ids end in four hexadecimal ones, so i = 10 becomes "Rack
        // 011" with id 00aa11bb000a.
        Sim::parseUnitSpec(QStringLiteral("model=%1,address=%2,port=0,name=Rack %3,id=00aa11bb%4")
                               .arg(i % 3 == 2 ? 4 : 16)
                               .arg(address)
                               .arg(i + 1, 3, 10, QChar('0'))
                               .arg(i, 4, 16, QChar('0')),
                           Sim::UnitOptions(), options, &error);
        auto unit = std::make_unique<Sim::SimUnit>(options);
        Sim::addDiscoveryServices(*unit, false);
        if (!unit->start(&error)) {
            std::fprintf(stderr, "bench_window: unit %d: %s\n", i, qPrintable(error));
            return;
        }
        units.push_back(std::move(unit));
    }
    // Memory is read in stages: with the units only, with the empty window as well, and at the end
    // with all units listed. The units share this process, so the cost of the window is the
    // difference between stages and not the last figure.
    const long rssUnits = rssKiB();

    TessaryFamily family;
    AdminUtilityWindow window;
    window.setDiscoveryEnabled(false); // the units are added by address
    window.addProductFamily(&family);
    window.show();
    spin(50);
    const long rssEmpty = rssKiB();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        window.addDeviceByAddress(QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1)));
    {
        QEventLoop loop;
        QTimer check;
        // The units answer on this same event loop, so it has to run while waiting. The count is
        // polled once a millisecond, which limits how finely the time is resolved. After 30
        // seconds the wait ends anyway, and the printed row count shows how many units made it.
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (window.deviceList()->count() >= count || timer.elapsed() > 30000)
                loop.quit();
        });
        check.start(1);
        loop.exec();
    }
    const double listed = timer.nsecsElapsed() / 1e6;
    auto *list = qobject_cast<DeviceListView *>(window.listView());
    std::printf("%d emulated units added by address (direct DNS query on loopback):\n", count);
    std::printf("  all in the gallery and the list  %8.1f ms  (%d listed)\n", listed, list->model()->rowCount());

    window.footer()->viewSelectionBar()->onListViewSelected();
    // Lets the work of switching views settle, so that it does not count as idle CPU time.
    spin(100);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    spin(5000);
    // CPU seconds over wall seconds: 0.05 s used in 5 s prints 1.00. Time spent on all threads is
    // added up, so the figure could pass 100.
    const double cpu = (cpuSeconds() - cpuBefore) / (idle.nsecsElapsed() / 1e9) * 100.0;
    std::printf("  idle CPU with the list shown     %8.2f %% of one core (this process, units included)\n", cpu);
    std::printf(
        "  RSS                              %8ld KiB (after %d in-process units: %ld KiB, empty window: %ld KiB)\n",
        rssKiB(), count, rssUnits, rssEmpty);

    QElapsedTimer step;
    step.start();
    // Of 250 names, the ten from "Rack 010" to "Rack 019" contain this text. Processing events
    // lets posted updates happen, and repaint() draws at once instead of queuing, so both fall
    // inside the measured time.
    list->filterField()->setText(QStringLiteral("Rack 01"));
    QCoreApplication::processEvents();
    list->view()->viewport()->repaint();
    std::printf("  filter \"Rack 01\" (%d rows) + repaint %6.2f ms\n", list->proxy()->rowCount(),
                step.nsecsElapsed() / 1e6);
    // The full list is restored before the clock restarts, so the sort works on all rows and the
    // cost of clearing the filter is left out.
    list->filterField()->clear();
    QCoreApplication::processEvents();
    step.restart();
    list->view()->sortByColumn(2, Qt::DescendingOrder);
    list->view()->viewport()->repaint();
    std::printf("  sort by address + repaint        %8.2f ms\n", step.nsecsElapsed() / 1e6);
    QScrollBar *bar = list->view()->verticalScrollBar();
    std::vector<double> pages;
    // Moves by one page, with a maximum of 200 and a page step of 20 giving 11 positions from 0 to
    // 200. The lower bound of 1 prevents an endless loop if the page step is 0. Position 0 is
    // measured even when nothing can scroll, so `pages` is not empty when the median is taken.
    for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
        step.restart();
        bar->setValue(value);
        list->view()->viewport()->repaint();
        pages.push_back(step.nsecsElapsed() / 1e6);
    }
    std::sort(pages.begin(), pages.end());
    std::printf("  scroll one page + repaint        %8.2f ms median, %.2f ms worst (%zu pages)\n",
                pages[pages.size() / 2], pages.back(), pages.size());
    window.footer()->viewSelectionBar()->onGalleryViewSelected();
    step.restart();
    for (int i = 0; i < count; ++i) {
        // Events are processed after each step so that each selection is handled by itself.
        // Otherwise, updates could merge and the time per unit would look too small.
        window.deviceList()->selectNext();
        QCoreApplication::processEvents();
    }
    std::printf("  page through the gallery         %8.3f ms per unit\n", step.nsecsElapsed() / 1e6 / count);
}

} // namespace

int main(int argc, char **argv)
{
    int count = 250;
    int rounds = 15;
    bool startupOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--startup") == 0)
            startupOnly = true;
        else if (qstrncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, atoi(argv[i] + 9));
        else
            count = std::max(1, std::min(250, atoi(argv[i])));
    }
    {
        QCoreApplication probe(argc, argv);
        startup(rounds);
    }
    if (startupOnly)
        return 0;
    qputenv("TESSARY_FIRMWARE_DIR", QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toLocal8Bit());
    QApplication app(argc, argv);
    rack(count);
    return 0;
}
