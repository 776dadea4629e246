#pragma once
// One opened USB device: the libusb handle and the device it belongs to,
// shared by counted references between the step that opened it and the
// device object built on it. The last release closes the handle.

#include <qwindowdefs.h>

#include <atomic>
#include <cstdint>
#include <string>

struct libusb_device;
struct libusb_device_handle;

namespace CVT {
namespace USB {

class CUSBDevice;
class UsbContext;

class DriverInstance {
public:
    int32_t AddRef() { return ++m_refcount; }
    int32_t Release();

    libusb_device *device() const { return m_device; }
    libusb_device_handle *handle() const { return m_handle; }
    const std::string &path() const { return m_path; }

private:
    friend DriverInstance *ConnectToDriverWithPath(const std::string &, WId, uint32_t, int *);
    DriverInstance() = default;
    ~DriverInstance();

    std::atomic<int32_t> m_refcount{1};
    UsbContext *m_context = nullptr;
    libusb_device *m_device = nullptr;
    libusb_device_handle *m_handle = nullptr;
    std::string m_path;
};

// Opens the device at `path`; null when it is not attached or cannot be
// opened. `libusbStatus`, when given, receives why. A device this user may
// not open is reported on standard error with the udev rule that fixes it.
DriverInstance *ConnectToDriverWithPath(const std::string &path, WId recipient, uint32_t flags,
                                        int *libusbStatus = nullptr);
// Builds the device object on an opened instance (taking a reference on it).
CUSBDevice *DeviceInterfaceForInstance(DriverInstance *instance);

} // namespace USB
} // namespace CVT
