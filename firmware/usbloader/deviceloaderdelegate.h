#pragma once
// Hears every status change of a device loader while it programs a unit.

class DeviceLoaderStatus;

class DeviceLoaderDelegate {
public:
    virtual void StatusChanged(DeviceLoaderStatus &status) = 0;

protected:
    virtual ~DeviceLoaderDelegate() = default;
};
