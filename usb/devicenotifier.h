#pragma once
// The notification context: the units present when it is made, then their
// arrival and removal. libusb's hot-plug callbacks only post the news to the
// GUI thread, where it reaches the recipient window as a device-change
// message; the window's owner hands it back to CVTUsb_Handle…Message.

#include "devicechangemessage.h"
#include "usbtypes.h"

#include <qwindowdefs.h>

#include <cstdint>
#include <map>
#include <string>

namespace CVT {
namespace USB {

class CUSBDevice;
class IUSBDevice;
class DriverInstance;

using DeviceCallback = void (*)(IUSBDevice *device, void *user);

struct DeviceNotifier {
    DeviceCallback onArrival = nullptr;
    void *arrivalUser = nullptr;
    DeviceCallback onRemoval = nullptr;
    void *removalUser = nullptr;
    UsbDeviceFilter filter;
    std::map<const DriverInstance *, CUSBDevice *> devices; // one reference each
    std::map<std::string, const DriverInstance *> paths;
    WId recipient = 0;
    uint32_t flags = 0;
};

// Null for flags other than 0 and 1, without a recipient, or when USB cannot
// start. The units present arrive (onArrival) before it returns.
DeviceNotifier *CVTUsb_CreateDeviceNotifier(DeviceCallback onArrival, void *arrivalUser, DeviceCallback onRemoval,
                                            void *removalUser, const UsbDeviceFilter *filter, WId recipient,
                                            uint32_t flags);
// True when a device was added.
bool CVTUsb_HandleDeviceArrivalMessage(DeviceNotifier *notifier, const DeviceBroadcast *broadcast);
// True when a device was removed.
bool CVTUsb_HandleDeviceRemovalMessage(DeviceNotifier *notifier, const DeviceBroadcast *broadcast);
void CVTUsb_DestroyDeviceNotifier(DeviceNotifier *notifier);

} // namespace USB
} // namespace CVT
