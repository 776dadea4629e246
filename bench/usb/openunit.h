#pragma once
// An emulated unit plugged into the benchmark's bus and opened through the
// transport as the program opens it, and the main that starts that bus.

#include "cusbdevice.h"
#include "driverinstance.h"
#include "simusbunit.h"
#include "usbbus.h"
#include "usbsession.h"
#include "usbunitoptions.h"
#include "xmegausbdevice.h"

#include <QCoreApplication>
#include <QString>
#include <benchmark/benchmark.h>

#include <cstdio>

struct OpenUnit {
    Sim::SimUsbUnit *unit = nullptr;
    XmegaUSBDevice *xmega = nullptr;

    OpenUnit(Sim::UsbBus *bus, const QString &serial)
    {
        Sim::UsbUnitOptions options;
        QString error;
        Sim::parseUsbSpec("model=16,serial=" + serial, options, &error);
        unit = bus->addUnit(options);
        if (!unit->plug(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        CVT::USB::DriverInstance *instance = CVT::USB::ConnectToDriverWithPath(unit->devicePath().toStdString(), 0, 0);
        if (!instance)
            return;
        CVT::USB::CUSBDevice *device = CVT::USB::DeviceInterfaceForInstance(instance);
        instance->Release();
        xmega = device ? XmegaUSBDevice::Create(device) : nullptr;
        if (device)
            device->Release();
    }
    ~OpenUnit()
    {
        if (xmega)
            xmega->Release();
        if (unit)
            unit->unplug();
    }
    OpenUnit(const OpenUnit &) = delete;
    OpenUnit &operator=(const OpenUnit &) = delete;
};

// The main of a USB benchmark: re-executes itself under the emulation's
// preload, runs `setup` once the application exists, and runs the benchmarks
// with `*bus` set to the started emulated bus; 77 where the bus cannot start.
inline int runOnEmulatedBus(int argc, char **argv, const char *name, Sim::UsbBus **bus, void (*setup)() = nullptr)
{
    Sim::UsbSession::runUnderPreload(argv);
    QCoreApplication app(argc, argv);
    if (setup)
        setup();
    Sim::UsbBus testBus;
    QString error;
    if (!testBus.start(&error)) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(error));
        return 77;
    }
    *bus = &testBus;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    *bus = nullptr;
    return 0;
}
