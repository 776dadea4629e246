/*
 * Opens a device by path into a counted instance and closes it with the last release.
 * ConnectToDriverWithPath fills the instance step by step and, when a step fails, releases it so
 * that the destructor undoes just what was acquired.
 */
#include "driverinstance.h"

#include "cusbdevice.h"
#include "usbcontext.h"
#include "usblibrary.h"
#include "usbresult.h"

#include <cstdio>
#include <new>

namespace CVT {
namespace USB {

int32_t DriverInstance::Release()
{
    const int32_t left = --m_refcount;
    if (left == 0)
        delete this;
    return left;
}

DriverInstance::~DriverInstance()
{
    // Reverse order of acquisition: the handle and device belong to the context, so it goes last.
    if (m_handle)
        libusb().libusb_close(m_handle);
    if (m_device)
        libusb().libusb_unref_device(m_device);
    if (m_context)
        m_context->release();
}

DriverInstance *ConnectToDriverWithPath(const std::string &path, WId, uint32_t, int *libusbStatus)
{
    // Stays the result when no context can be acquired or no device has this path.
    int status = LIBUSB_ERROR_NO_DEVICE;
    auto *instance = new (std::nothrow) DriverInstance;
    if (!instance) {
        status = LIBUSB_ERROR_NO_MEM;
    } else if ((instance->m_context = UsbContext::acquire())) {
        instance->m_path = path;
        instance->m_device = instance->m_context->findDevice(path);
        if (instance->m_device) {
            status = libusb().libusb_open(instance->m_device, &instance->m_handle);
            if (status == LIBUSB_SUCCESS)
                libusb().libusb_set_auto_detach_kernel_driver(instance->m_handle, 1);
            else if (status == LIBUSB_ERROR_ACCESS)
                std::fprintf(stderr, "*** %s: %s\n", path.c_str(), sentenceForLibusb(status));
        }
    }
    if (libusbStatus)
        *libusbStatus = status;
    if (status == LIBUSB_SUCCESS)
        return instance;
    if (instance) {
        // A failed open yields no handle, so the destructor must not try to close one.
        instance->m_handle = nullptr;
        instance->Release();
    }
    return nullptr;
}

CUSBDevice *DeviceInterfaceForInstance(DriverInstance *instance)
{
    if (!instance)
        return nullptr;
    return new (std::nothrow) CUSBDevice(instance);
}

} // namespace USB
} // namespace CVT
