#pragma once
// One step of programming a unit through its bootloader's memory engine.

#include <QByteArray>

class DeviceLoaderStatus;
class XmegaUSBDevice;

class XmegaLoaderStage {
public:
    virtual ~XmegaLoaderStage() = default;

    // A stage is skipped (and succeeds) when the unit runs its bootloader.
    virtual bool Run(XmegaUSBDevice &unit, DeviceLoaderStatus &status, bool skip)
    {
        return skip || Execute(unit, status);
    }
    virtual QByteArray Name() const = 0;
    virtual bool Execute(XmegaUSBDevice &unit, DeviceLoaderStatus &status) = 0;
    // Checks, before anything is erased or written, that the stage can run
    // on this unit; the memory session is open by then.
    virtual bool Verify(XmegaUSBDevice &, DeviceLoaderStatus &) { return true; }
    // True for the stage after which the memory session is open.
    virtual bool OpensSession() const { return false; }
};
