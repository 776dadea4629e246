// Programming the full sample package into an emulated unit through libusb
// with the staged loader, beside the raw cost of streaming the same bytes in
// the same bulk transfers without the loader's stages (no erase, no checks):
// time and CPU of the whole process per megabyte, side by side in one run.
// Run it directly: it re-executes itself under umockdev's preload.

#include "cusbdevice.h"
#include "driverinstance.h"
#include "openunit.h"
#include "processstats.h"
#include "simusbunit.h"
#include "tessaryxmegafirmware.h"
#include "usbbus.h"
#include "usbsession.h"
#include "usbunitoptions.h"
#include "xmegastagedloader.h"
#include "xmegausbdevice.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>

namespace {

Sim::UsbBus *bus = nullptr;

using ProcessStats::cpuSeconds;

uint64_t packageBytes(TessaryXmegaFirmware &package)
{
    uint64_t total = 0;
    for (int i = 0; i < package.GetItemCount(); ++i)
        total += package.GetItemSize(i);
    return total;
}

void report(benchmark::State &state, double cpu, uint64_t bytes)
{
    const double megabytes = double(bytes) / (1024.0 * 1024.0);
    state.counters["cpu_s_per_MiB"] = cpu / megabytes;
    state.counters["MiB_total"] = megabytes;
    state.SetBytesProcessed(int64_t(bytes));
}

// The whole package through every stage of the loader.
void BM_ProgramPackage(benchmark::State &state)
{
    OpenUnit open(bus, "BENCHLOAD");
    TessaryXmegaFirmware package(UsbProductTessary16, false);
    if (!open.xmega || package.isEmpty()) {
        state.SkipWithError("no unit or no package");
        return;
    }
    double cpu = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        if (!XmegaStagedLoader::LoadFirmware(open.xmega, package, nullptr)) {
            state.SkipWithError("programming failed");
            return;
        }
        cpu += cpuSeconds() - before;
        bytes += packageBytes(package);
    }
    report(state, cpu, bytes);
}
BENCHMARK(BM_ProgramPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same items streamed as the loader streams them, and nothing else.
void BM_RawBulkTransfers(benchmark::State &state)
{
    OpenUnit open(bus, "BENCHRAW");
    TessaryXmegaFirmware package(UsbProductTessary16, false);
    if (!open.xmega || package.isEmpty() || !open.xmega->StartEepromSession()) {
        state.SkipWithError("no unit, package or session");
        return;
    }
    double cpu = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        for (int i = 0; i < package.GetItemCount(); ++i) {
            EepromGeometry g;
            if (!open.xmega->SelectEepromChip(package.GetItemChip(i)) || !open.xmega->GetEepromGeometry(&g)
                || !open.xmega->WriteEeprom(package.GetItemOffset(i) / g.pageSize, package.GetItemData(i),
                                            package.GetItemSize(i), nullptr)) {
                state.SkipWithError("write failed");
                return;
            }
        }
        cpu += cpuSeconds() - before;
        bytes += packageBytes(package);
    }
    open.xmega->EndEepromSession();
    report(state, cpu, bytes);
}
BENCHMARK(BM_RawBulkTransfers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runOnEmulatedBus(argc, argv, "bench_usbupdate", &bus, [] {
        // The sample packages are beside the build's programs.
        if (!qEnvironmentVariableIsSet(TessaryXmegaFirmware::DirectoryVariable))
            qputenv(TessaryXmegaFirmware::DirectoryVariable, QCoreApplication::applicationDirPath().toLocal8Bit());
    });
}
