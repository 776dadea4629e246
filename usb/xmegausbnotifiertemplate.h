#pragma once
// The notifier for one kind of XMEGA device: arrivals and removals go to a
// delegate with two operations.

#include "xmegausbnotifierbase.h"

template <typename Device>
class XmegaUSBNotifierTemplate : public XmegaUSBNotifierBase {
public:
    class Delegate : public XmegaUSBNotifierBase::Delegate {
    public:
        virtual void DeviceArrived(Device *device) = 0;
        virtual void DeviceRemoved(Device *device) = 0;
    };

protected:
    void DeviceArrived(XmegaUSBDevice *device) override
    {
        if (auto *d = static_cast<Delegate *>(delegate()))
            d->DeviceArrived(device);
    }
    void DeviceRemoved(XmegaUSBDevice *device) override
    {
        if (auto *d = static_cast<Delegate *>(delegate()))
            d->DeviceRemoved(device);
    }
};
