// Discovery of N units at once: how long until all are listed, and what the
// process holds and spends while it keeps them (threads, descriptors, daemon
// connections, DNS-SD operations, CPU), sampled over a steady period.
//
// Units come from a tessary-unit-sim child process, each on its own loopback
// address and registered with the namespace's DNS-SD daemon.

#include "bonjourdiscovery.h"
#include "bonjourobject.h"
#include "dnssdengine.h"
#include "processstats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

using ProcessStats::cpuSeconds;
using ProcessStats::descriptors;
using ProcessStats::rssKiB;

// A static stream keeps one buffer on stdout for the whole run.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Takes the count from the kernel's status text, so this works on Linux only. A result of -1 means
// it could not be read, and it cannot lower a peak that starts at 0.
int threads()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "Threads:" is 8 characters long, and trimmed removes the tab before the number.
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

// Keeps the event loop running while it waits, so that signals and timers in this thread are still
// served; a plain sleep would hold them up.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One table row. The max fields are peaks over the once-a-second samples, and allListedMs stays -1
// when the units were not all listed in time.
struct Figures {
    int units = 0;
    int listed = 0;
    qint64 allListedMs = -1;
    int problems = 0;
    int maxThreads = 0;
    int maxDescriptors = 0;
    int maxOperations = 0;
    int maxOpenQueries = 0;
    int maxConnections = 0;
    long firstRssKb = 0;
    long lastRssKb = 0;
    double cpuPercent = 0;
    double readingsPerRound = 0;
};

// Measures one round: starts discovery, launches the simulator with the given number of units,
// waits for them to be listed, then samples the steady period. It blocks until the simulator has
// ended or the wait for that has run out.
Figures run(int units, int steadySeconds, int listTimeoutMs, int maxQueries)
{
    Figures f;
    f.units = units;
    BonjourDiscovery discovery;
    // With 0, the default in main, discovery keeps its own limit.
    if (maxQueries > 0)
        discovery.setMaxOpenQueriesForTesting(maxQueries);
    // A set of service names, so a unit announced twice counts once and a removed one no longer
    // counts.
    QSet<QByteArray> listed;
    QObject::connect(&discovery, &BonjourDiscovery::deviceArrived,
                     [&](const BonjourInfo &info) { listed.insert(info.device.serviceName); });
    QObject::connect(&discovery, &BonjourDiscovery::deviceRemoved,
                     [&](const BonjourInfo &info) { listed.remove(info.device.serviceName); });
    QObject::connect(&discovery, &BonjourDiscovery::problem, [&](const QString &sentence) {
        ++f.problems;
        // Only the first five problems are printed, but all are counted for the table.
        if (f.problems <= 5)
            fprintf(stderr, "problem: %s\n", qPrintable(sentence));
    });
    discovery.start();

    QStringList args{QStringLiteral("--quiet"), QStringLiteral("--register")};
    for (int i = 0; i < units; ++i) {
        args << QStringLiteral("--unit")
             << QStringLiteral("model=16,address=127.0.%1.%2,name=Bench %3,id=00bb%4")
                    .arg(1 + i / 250)
                    .arg(1 + i % 250)
                    .arg(i + 1, 3, 10, QLatin1Char('0'))
                    .arg(i, 8, 16, QLatin1Char('0'));
    }
    QProcess sim;
    QElapsedTimer clock;
    ProcessStats::startTimed(sim, QStringLiteral(TESSARY_RUNTIME_DIR "/tessary-unit-sim"), args,
                             QStringLiteral("AVAHI_COMPAT_NOWARN"), QStringLiteral("1"), clock);
    if (!sim.waitForStarted(5000)) {
        fprintf(stderr, "tessary-unit-sim did not start\n");
        // The row then shows 0 listed and "not all", and the steady period is skipped.
        return f;
    }
    // The list is checked about every 20 ms, which limits how finely allListedMs can tell runs
    // apart. After a timeout the steady period is still measured with the units found so far.
    while (listed.size() < units && clock.elapsed() < listTimeoutMs)
        wait(20);
    f.listed = listed.size();
    if (f.listed == units)
        f.allListedMs = clock.elapsed();

    // Steady state: sampled once a second.
    const double cpuBefore = cpuSeconds();
    // Taken before the steady period, so that readings made while the units were being listed do
    // not count.
    const int readingsBefore = discovery.readingsCompleted();
    QElapsedTimer steady;
    steady.start();
    f.firstRssKb = rssKiB();
    while (steady.elapsed() < steadySeconds * 1000) {
        wait(1000);
        f.maxThreads = qMax(f.maxThreads, threads());
        f.maxDescriptors = qMax(f.maxDescriptors, descriptors());
        f.maxOperations = qMax(f.maxOperations, BonjourObject::openOperations());
        f.maxOpenQueries = qMax(f.maxOpenQueries, discovery.openQueryCount());
        f.maxConnections = qMax(f.maxConnections, DnsSdEngine::connectionsOpen());
    }
    f.lastRssKb = rssKiB();
    // The measured time is used because the last wait can run past steadySeconds. For 60 units
    // over 20 s, 600 readings give 600 / (60 * 20 / 2) = 1.0, and 0.5 s of CPU time gives 2.5 %.
    const double seconds = steady.elapsed() / 1000.0;
    f.cpuPercent = 100.0 * (cpuSeconds() - cpuBefore) / seconds;
    // One reading of every unit per 2 s round is 1.0.
    f.readingsPerRound = (discovery.readingsCompleted() - readingsBefore) / (units * seconds / 2.0);
    // Counted again, so the row shows how many units are still listed at the end of the steady
    // period.
    f.listed = listed.size();

    sim.terminate();
    // Waiting up to 10 s gives the simulator time to end before the next round starts one with the
    // same addresses and names.
    sim.waitForFinished(10000);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Tested before anything is published; it is enough that the variable is set and not empty.
    if (qEnvironmentVariableIsEmpty("TESSARY_NETNS")) {
        fprintf(stderr, "bench_discovery publishes units through the DNS-SD daemon: run it inside "
                        "scripts/lib/netns-run.\n");
        return 77;
    }
    QList<int> counts;
    int steadySeconds = 20;
    int maxQueries = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The numbers after mid skip the option text: "--steady=" has 9 characters and
        // "--queries=" has 10. Other arguments are unit counts, so "--steady=5 60 250" runs two
        // rounds of 5 s each.
        if (arg.startsWith(QLatin1String("--steady=")))
            steadySeconds = arg.mid(9).toInt();
        else if (arg.startsWith(QLatin1String("--queries=")))
            maxQueries = arg.mid(10).toInt();
        else
            counts << arg.toInt();
    }
    if (counts.isEmpty())
        counts = {10, 60, 250};
    out() << "units  listed  all listed after  steady CPU  threads  fds  daemon connections  open operations  "
             "open TXT queries  readings/round  RSS first..last  problems\n";
    for (int units : counts) {
        const Figures f = run(units, steadySeconds, 30000, maxQueries);
        // Each arg call fills the lowest marker left, so the calls must stay in the column order
        // of the heading above.
        out() << QStringLiteral("%1  %2  %3  %4 %  %5  %6  %7  %8  %9  %10  %11..%12 kB  %13\n")
                     .arg(f.units, 5)
                     .arg(f.listed, 6)
                     .arg(f.allListedMs < 0 ? QStringLiteral("not all") : QStringLiteral("%1 ms").arg(f.allListedMs),
                          16)
                     .arg(f.cpuPercent, 9, 'f', 1)
                     .arg(f.maxThreads, 7)
                     .arg(f.maxDescriptors, 4)
                     .arg(f.maxConnections, 18)
                     .arg(f.maxOperations, 15)
                     .arg(f.maxOpenQueries, 16)
                     .arg(f.readingsPerRound, 14, 'f', 2)
                     .arg(f.firstRssKb)
                     .arg(f.lastRssKb)
                     .arg(f.problems);
        // Flushed so the row appears at once and not only after the pause below.
        out().flush();
        wait(3000); // the daemon withdraws the units
    }
    return 0;
}
