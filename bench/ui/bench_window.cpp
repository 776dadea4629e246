// Start-up of tessary-setup against a minimal Qt Widgets program, and a rack
// of emulated units in the window: time to list, idle CPU, memory, filtering
// and scrolling. Run from a release build inside `unshare -n` (the units
// answer on UDP port 5353 of 127.0.1.x):
//
//   unshare -n sh -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen bin/bench_window [UNITS]'

#include "adminutilitywindow.h"
#include "devicelist.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSortFilterProxyModel>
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

// Median wall time of `runs` starts of a program until it quits by itself.
double medianStartMs(const QString &program, const QStringList &arguments, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QElapsedTimer timer;
        // The variable asks the measured program to quit once it has started. The minimal programs
        // end by their own timer and do not read it.
        ProcessStats::startTimed(process, program, arguments, QStringLiteral("TESSARY_SETUP_QUIT_WHEN_STARTED"),
                                 QStringLiteral("1"), timer);
        // One failed or hanging start gives up the whole series and returns -1, so a median is
        // never taken over fewer runs than asked for.
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            std::fprintf(stderr, "bench_window: %s did not start and end cleanly\n", qPrintable(program));
            return -1;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 15 runs this is index 7, the eighth fastest. An even number would give the upper of the
    // two middle times, and `runs` must be at least 1.
    return times[times.size() / 2];
}

// An empty window, or (with text) one label, which makes Qt load its fonts.
int minimalProgram(int argc, char **argv, bool text)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(780, 680);
    if (text)
        (new QLabel(QStringLiteral("Tessary Setup"), &window))->move(20, 20);
    window.show();
    // A zero timer fires only once exec() is running, so the program ends after the window has
    // been shown and not before.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

void startup(const QString &self)
{
    // tessary-setup browses DNS-SD at start; a daemon of this machine would
    // then browse its real network.
    if (QFileInfo::exists(QStringLiteral("/run/avahi-daemon/socket"))) {
        std::printf("start-up: skipped, this machine runs a DNS-SD daemon (run inside unshare -n)\n");
        return;
    }
    const int runs = 15;
    // The baseline is this same executable, started again with a switch that main() handles before
    // anything else.
    const double minimal = medianStartMs(self, {QStringLiteral("--minimal")}, runs);
    const double label = medianStartMs(self, {QStringLiteral("--minimal-text")}, runs);
    const double setup = medianStartMs(QStringLiteral(TESSARY_SETUP_PROGRAM), {}, runs);
    std::printf("start-up to the window shown (median of %d):\n", runs);
    std::printf("  minimal Qt Widgets program   %7.1f ms\n", minimal);
    std::printf("  the same with one label      %7.1f ms\n", label);
    std::printf("  tessary-setup                %7.1f ms   ratio %.2f to the first, %.2f to the second\n", setup,
                setup / minimal, setup / label);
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
    // The switches are tested before an application object exists, because minimalProgram creates
    // its own. It also keeps a child started by startup() from running the whole benchmark again.
    if (argc > 1 && qstrcmp(argv[1], "--minimal") == 0)
        return minimalProgram(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "--minimal-text") == 0)
        return minimalProgram(argc, argv, true);
    // Out-of-range counts are clamped: 300 becomes 250, and 0 or a word becomes 1. The lower bound
    // also keeps the division by `count` in rack() valid.
    const int count = argc > 1 ? std::max(1, std::min(250, atoi(argv[1]))) : 250;
    {
        // startup() needs an application object for its path and processes, but Qt allows only one
        // at a time. The block destroys this one before the QApplication is created.
        QCoreApplication probe(argc, argv);
        startup(QCoreApplication::applicationFilePath());
    }
    // Set before the window exists, so that code running in rack() finds the directory of this
    // executable in the environment.
    qputenv("TESSARY_FIRMWARE_DIR", QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toLocal8Bit());
    QApplication app(argc, argv);
    rack(count);
    return 0;
}
