// Discovery of N units at once against its floor, `avahi-browse -r` on the
// same daemon, and what the process holds and spends while it keeps them.
//
// Units come from a tessary-unit-sim child process, each on its own loopback
// address and registered with the namespace's DNS-SD daemon. Once the daemon
// has them all, rounds alternate (bench/pairedrun.h): a fresh discovery until
// every unit is listed (its TXT record read) against `avahi-browse -r -p -t`
// until it has resolved them all and ends. Then one discovery keeps the units
// for the steady period, sampled once a second: CPU, threads, descriptors,
// daemon connections, DNS-SD operations, resident memory.
//
//   scripts/lib/netns-run build/release/bin/bench_discovery [--rounds=5] [--steady=20] [N...]

#include "bonjourdiscovery.h"
#include "bonjourobject.h"
#include "dnssdengine.h"
#include "pairedrun.h"
#include "processstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

using ProcessStats::cpuSeconds;
using ProcessStats::descriptors;
using ProcessStats::rssKiB;

constexpr int ListTimeoutMs = 60000;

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

QString unitName(int i)
{
    return QStringLiteral("Bench-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
}

// A discovery that counts the bench's units it lists.
struct CountingDiscovery {
    explicit CountingDiscovery(int *problems)
    {
        QObject::connect(&discovery, &BonjourDiscovery::deviceArrived, [this](const BonjourInfo &info) {
            if (info.device.serviceName.startsWith("Bench-"))
                listed.insert(info.device.serviceName);
        });
        QObject::connect(&discovery, &BonjourDiscovery::deviceRemoved,
                         [this](const BonjourInfo &info) { listed.remove(info.device.serviceName); });
        QObject::connect(&discovery, &BonjourDiscovery::problem, [problems](const QString &sentence) {
            if (++*problems <= 5)
                std::fprintf(stderr, "problem: %s\n", qPrintable(sentence));
        });
    }
    BonjourDiscovery discovery;
    QSet<QByteArray> listed;
};

// Until all `units` are listed by a fresh discovery, in ms; -1 on time-out.
double discoveryMs(int units, int *problems)
{
    QElapsedTimer clock;
    clock.start();
    CountingDiscovery counting(problems);
    double allMs = -1;
    QEventLoop loop;
    QObject::connect(&counting.discovery, &BonjourDiscovery::deviceArrived, &loop, [&] {
        if (allMs < 0 && counting.listed.size() >= units) {
            allMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(ListTimeoutMs, &loop, &QEventLoop::quit);
    counting.discovery.start();
    if (counting.listed.size() < units)
        loop.exec();
    return allMs;
}

// `avahi-browse -r -p -t` until it has printed all `units` resolved, in ms
// (its own ending waits a further second for the daemon's "all for now");
// -1 when it ends or times out before. `resolved` gets how many it resolved.
double avahiBrowseMs(int units, int *resolved = nullptr)
{
    QProcess browse;
    QEventLoop loop;
    QSet<QByteArray> names;
    QByteArray pending;
    double allMs = -1;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&browse, &QProcess::readyReadStandardOutput, [&] {
        pending += browse.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = pending.left(end).split(';');
            pending.remove(0, end + 1);
            if (fields.size() > 3 && fields[0] == "=" && fields[3].startsWith("Bench-"))
                names.insert(fields[3]);
        }
        if (allMs < 0 && names.size() >= units) {
            allMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QObject::connect(&browse, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    QTimer::singleShot(ListTimeoutMs, &loop, &QEventLoop::quit);
    browse.start(QStringLiteral("avahi-browse"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-t"),
                                                  QStringLiteral("_corvantide._tcp")});
    loop.exec();
    browse.kill();
    browse.waitForFinished(5000);
    if (resolved)
        *resolved = names.size();
    return allMs;
}

void run(int units, int rounds, int steadySeconds)
{
    QStringList args{QStringLiteral("--quiet"), QStringLiteral("--register")};
    for (int i = 0; i < units; ++i) {
        args << QStringLiteral("--unit")
             << QStringLiteral("model=16,address=127.0.%1.%2,name=%3,id=00bb%4")
                    .arg(1 + i / 250)
                    .arg(1 + i % 250)
                    .arg(unitName(i))
                    .arg(i, 8, 16, QLatin1Char('0'));
    }
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer published;
    published.start();
    sim.start(QStringLiteral(TESSARY_RUNTIME_DIR "/tessary-unit-sim"), args);
    if (!sim.waitForStarted(5000)) {
        std::fprintf(stderr, "tessary-unit-sim did not start\n");
        return;
    }
    // Until the daemon has every unit.
    int resolved = 0;
    while (published.elapsed() < ListTimeoutMs && avahiBrowseMs(units, &resolved) < 0)
        wait(200);
    std::printf("%d units: the daemon has %d of them %lld ms after the emulator started\n", units, resolved,
                static_cast<long long>(published.elapsed()));
    if (resolved < units) {
        sim.terminate();
        sim.waitForFinished(20000);
        return;
    }

    int problems = 0;
    const PairedTimes times = runPaired(
        rounds, [&] { return discoveryMs(units, &problems); }, [&] { return avahiBrowseMs(units); });
    const QByteArray figure = QStringLiteral("all %1 units listed by a fresh discovery").arg(units).toUtf8();
    printPaired(figure.constData(), "avahi-browse -r -p -t on the same daemon, until its last unit resolved", times,
                false, "<= 1.2");

    // Steady state: one discovery keeps them all.
    CountingDiscovery counting(&problems);
    counting.discovery.start();
    QElapsedTimer clock;
    clock.start();
    while (counting.listed.size() < units && clock.elapsed() < ListTimeoutMs)
        wait(20);
    wait(2000); // the first rounds of reading settle
    const double cpuBefore = cpuSeconds();
    const int readingsBefore = counting.discovery.readingsCompleted();
    const long firstRss = rssKiB();
    const int firstFds = descriptors();
    int maxThreads = 0, maxFds = 0, maxOperations = 0, maxConnections = 0;
    long maxRss = 0;
    QElapsedTimer steady;
    steady.start();
    while (steady.elapsed() < steadySeconds * 1000) {
        wait(1000);
        maxThreads = qMax(maxThreads, threads());
        maxFds = qMax(maxFds, descriptors());
        maxOperations = qMax(maxOperations, BonjourObject::openOperations());
        maxConnections = qMax(maxConnections, DnsSdEngine::connectionsOpen());
        maxRss = qMax(maxRss, rssKiB());
    }
    const double seconds = steady.elapsed() / 1000.0;
    const double cpu = 100.0 * (cpuSeconds() - cpuBefore) / seconds;
    // One reading of every unit per 2 s round is 1.0; a watched unit is read
    // only when its record changes.
    const double readingsPerRound = (counting.discovery.readingsCompleted() - readingsBefore) / (units * seconds / 2.0);
    std::printf("  steady over %.0f s: %.2f %% of a core (goal <= 3), %d listed, threads %d, descriptors %d..%d (most "
                "%d), daemon connections %d, open operations %d, watched %d, readings/round %.2f, RSS %ld..%ld kB "
                "(most %ld), problems %d\n",
                seconds, cpu, int(counting.listed.size()), maxThreads, firstFds, descriptors(), maxFds, maxConnections,
                maxOperations, counting.discovery.watchCount(), readingsPerRound, firstRss, rssKiB(), maxRss, problems);
    std::fflush(stdout);

    sim.terminate();
    sim.waitForFinished(20000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TESSARY_NETNS")) {
        std::fprintf(stderr, "bench_discovery publishes units through the DNS-SD daemon: run it inside "
                             "scripts/lib/netns-run.\n");
        return 77;
    }
    QList<int> counts;
    int steadySeconds = 20;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--steady=")))
            steadySeconds = arg.mid(9).toInt();
        else if (arg.startsWith(QLatin1String("--rounds=")))
            rounds = arg.mid(9).toInt();
        else
            counts << arg.toInt();
    }
    if (counts.isEmpty())
        counts = {10, 250, 1000};
    for (int units : counts) {
        run(units, rounds, steadySeconds);
        wait(3000); // the daemon withdraws the units
    }
    return 0;
}
