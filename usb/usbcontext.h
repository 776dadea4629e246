#pragma once
// The process-wide libusb context and the thread that handles its events, so
// that hot-plug callbacks fire while the GUI thread is idle. Held by counted
// acquisitions; the last release stops the thread and ends the context.

#include <atomic>
#include <string>
#include <thread>

struct libusb_context;
struct libusb_device;

namespace CVT {
namespace USB {

class UsbContext {
public:
    // Null when libusb cannot start (no USB support on this system).
    static UsbContext *acquire();
    void release();

    libusb_context *context() const { return m_context; }

    // The device with this path ("/dev/bus/usb/BBB/DDD") with one libusb
    // reference for the caller, or null when it is not attached.
    libusb_device *findDevice(const std::string &path) const;
    static std::string pathOf(libusb_device *device);

private:
    UsbContext() = default;
    ~UsbContext();
    void runEvents();

    libusb_context *m_context = nullptr;
    std::thread m_eventThread;
    std::atomic<bool> m_stopping{false};
    int m_users = 0; // guarded by the registry mutex in the source file
};

} // namespace USB
} // namespace CVT
