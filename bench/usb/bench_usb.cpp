// The USB side against an emulated unit through libusb: one register read
// through the whole stack, and the process's CPU use while a unit is open and
// nothing happens, with the emulator's FIFO device node and with umockdev's
// plain file (which libusb's event loop finds always ready).
// Run it directly: it re-executes itself under umockdev's preload.

#include "cusbdevice.h"
#include "driverinstance.h"
#include "openunit.h"
#include "processstats.h"
#include "simusbunit.h"
#include "usbbus.h"
#include "usbsession.h"
#include "usbunitoptions.h"
#include "xmegausbdevice.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using ProcessStats::cpuSeconds;

Sim::UsbBus *bus = nullptr;

void BM_RegisterRead(benchmark::State &state)
{
    bus->setFifoNodes(true);
    OpenUnit open(bus, "BENCH1");
    if (!open.xmega) {
        state.SkipWithError("the unit did not open");
        return;
    }
    uint8_t ready = 0;
    for (auto _ : state) {
        if (!open.xmega->readRegisters(0x10, 1, &ready)) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterRead)->Unit(benchmark::kMicrosecond);

// CPU of the whole process (emulator included) per second of idling with one unit open.
void BM_IdleWithUnitOpen(benchmark::State &state)
{
    const bool fifo = state.range(0) != 0;
    bus->setFifoNodes(fifo);
    OpenUnit open(bus, fifo ? "IDLEFIFO" : "IDLEFILE");
    if (!open.xmega) {
        state.SkipWithError("the unit did not open");
        return;
    }
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        usleep(500 * 1000);
        cpu += cpuSeconds() - before;
        wall += 0.5;
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    state.SetLabel(fifo ? "FIFO device node" : "plain-file device node");
}
BENCHMARK(BM_IdleWithUnitOpen)->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOnEmulatedBus(argc, argv, "bench_usb", &bus);
}
