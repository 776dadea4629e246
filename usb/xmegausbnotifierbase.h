#pragma once
// Turns the transport's raw USB devices into units: a table of {vendor,
// product, factory} decides which devices are ours and how to open them;
// each opened unit is an XmegaUSBDevice, reported to the subclass.

#include "devicenotifier.h"

#include <qwindowdefs.h>

#include <cstdint>
#include <map>
#include <vector>

class XmegaUSBDevice;

namespace CVT {
namespace USB {
class IUSBDevice;
}
} // namespace CVT

class XmegaUSBNotifierBase {
public:
    using Factory = XmegaUSBDevice *(*)(CVT::USB::IUSBDevice *device);
    struct Registration {
        uint16_t vendor;
        uint16_t product;
        Factory factory;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
    };

    XmegaUSBNotifierBase() = default;
    virtual ~XmegaUSBNotifierBase();
    XmegaUSBNotifierBase(const XmegaUSBNotifierBase &) = delete;
    XmegaUSBNotifierBase &operator=(const XmegaUSBNotifierBase &) = delete;

    virtual void Register(uint16_t vendor, uint16_t product, Factory factory);

    // Starts the transport's notification context with a filter built from
    // the table; units present arrive before it returns. False when it
    // cannot start or has started already.
    bool Start(WId recipient, uint32_t flags = 0);

    CVT::USB::DeviceNotifier *deviceNotifier() const { return m_notifier; }
    // The distinct vendors and products of the table, each in table order.
    CVT::USB::UsbDeviceFilter filter() const;
    size_t unitCount() const { return m_units.size(); }

    void setDelegate(Delegate *delegate) { m_delegate = delegate; }

protected:
    virtual void DeviceArrived(XmegaUSBDevice *device) = 0;
    virtual void DeviceRemoved(XmegaUSBDevice *device) = 0;
    Delegate *delegate() const { return m_delegate; }

private:
    static void onTransportArrival(CVT::USB::IUSBDevice *device, void *self);
    static void onTransportRemoval(CVT::USB::IUSBDevice *device, void *self);

    std::vector<Registration> m_registrations;
    WId m_recipient = 0;
    uint32_t m_flags = 0;
    CVT::USB::DeviceNotifier *m_notifier = nullptr;
    std::map<CVT::USB::IUSBDevice *, XmegaUSBDevice *> m_units; // one reference each
    Delegate *m_delegate = nullptr;
};
