#pragma once
// A loader for a unit's XMEGA microcontroller: holds one reference on it.

#include "deviceloader.h"

class XmegaUSBDevice;

class XmegaDeviceLoader : public DeviceLoader {
public:
    explicit XmegaDeviceLoader(XmegaUSBDevice *unit);

protected:
    ~XmegaDeviceLoader() override;
    XmegaUSBDevice &unit() { return *m_unit; }

private:
    XmegaUSBDevice *m_unit;
};
