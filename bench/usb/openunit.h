#pragma once
// An emulated unit plugged into the benchmark's bus and opened through the
// transport as the program opens it.

#include "cusbdevice.h"
#include "driverinstance.h"
#include "simusbunit.h"
#include "usbbus.h"
#include "usbunitoptions.h"
#include "xmegausbdevice.h"

#include <QString>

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
        CVT::USB::DriverInstance *instance =
            CVT::USB::ConnectToDriverWithPath(unit->devicePath().toStdString(), 0, 0);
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
