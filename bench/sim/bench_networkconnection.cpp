// From connect to the end of the prelude against the emulator on loopback:
// the full NetworkConnection (decoding into the state model) next to a bare
// TCP client that only reads until the end-of-prelude block. Prints the ratio.

#include "networkconnection.h"
#include "patchorastate.h"
#include "simlog.h"
#include "simunit.h"
#include "summaryreporter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Both benchmarks reset this before they return, also after a failed iteration. The next unit can
// then use the same address, and none outlives the application object that runWithSummary creates.
std::unique_ptr<Sim::SimUnit> unit;

std::unique_ptr<Sim::SimUnit> startUnit(int inputs)
{
    Sim::UnitOptions options;
    QString error;
    Sim::parseUnitSpec(QString("model=%1,address=127.0.0.201,port=0,name=Bench unit").arg(inputs), Sim::UnitOptions(),
                       options, &error);
    auto u = std::make_unique<Sim::SimUnit>(options);
    if (!u->start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    return u;
}

// Runs the event loop until `done` fires or five seconds pass.
template <typename Sender, typename Signal>
bool runUntil(const Sender *sender, Signal signal)
{
    // Both the unit and the client run on this loop. The exit code tells the signal (0) from the
    // time-out (1). The signal has to arrive after the connections below are made, as an earlier
    // one would be missed. With `loop` as their context, they end with it, so a late signal cannot
    // reach a destroyed loop.
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    QObject::connect(sender, signal, &loop, [&loop] { loop.exit(0); });
    guard.start(5000);
    return loop.exec() == 0;
}

void connectionPrelude(benchmark::State &st)
{
    unit = startUnit(int(st.range(0)));
    if (!unit) {
        st.SkipWithError("no unit");
        return;
    }
    const quint32 a = unit->address().toIPv4Address();
    const uint8_t bytes[4] = {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)};
    for (auto _ : st) {
        // The state is declared first so that it outlives the connection writing into it. Both are
        // new in each iteration, and their construction and destruction are part of the time.
        Patchora::PatchoraState state;
        NetworkConnection connection(&state);
        connection.setUseLoopback(false);
        connection.setAddress(bytes);
        connection.setPort(unit->port());
        connection.open();
        if (!runUntil(&connection, &NetworkConnection::preludeReceived)) {
            st.SkipWithError("no prelude");
            break;
        }
        benchmark::DoNotOptimize(state.portCount(Patchora::Output));
    }
    unit.reset();
}

void bareTcpPrelude(benchmark::State &st)
{
    unit = startUnit(int(st.range(0)));
    if (!unit) {
        st.SkipWithError("no unit");
        return;
    }
    for (auto _ : st) {
        QTcpSocket socket;
        QByteArray received;
        QEventLoop loop;
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            // The end marker may be split between two reads, so the search covers everything
            // received so far and not just the newest piece.
            received += socket.readAll();
            if (received.contains("END PRELUDE:\n\n"))
                loop.exit(0);
        });
        // The loop is the timer's context, so a time-out still pending when the iteration ends is
        // dropped with it.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
        socket.connectToHost(unit->address(), unit->port());
        if (loop.exec() != 0) {
            st.SkipWithError("no prelude");
            break;
        }
        // Closes at once, without the orderly shutdown that could otherwise run on into the next
        // iteration.
        socket.abort();
    }
    unit.reset();
}

// The argument is the model number given to startUnit and also ends the summary key, as in
// "connectionPrelude/16". The chosen unit is what makes the "us" printed by main correct.
BENCHMARK(connectionPrelude)->Arg(16)->Arg(4)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(bareTcpPrelude)->Arg(16)->Arg(4)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

// After the usual table: how much longer the full connection takes.
int main(int argc, char **argv)
{
    return runWithSummary(argc, argv, [](BenchTimes &times) {
        for (const char *arg : {"16", "4"}) {
            // Looking up with find() leaves out the line for a size that was filtered out or
            // failed. With 300 us against 200 us the ratio is 1.50.
            const auto full = times.find(std::string("connectionPrelude/") + arg);
            const auto bare = times.find(std::string("bareTcpPrelude/") + arg);
            if (full != times.end() && bare != times.end() && bare->second > 0)
                std::printf("%s inputs: NetworkConnection %.1f us, bare TCP %.1f us, ratio %.2f\n", arg, full->second,
                            bare->second, full->second / bare->second);
        }
    });
}
