#pragma once
// The transport's device on libusb: control transfers on endpoint 0, the
// device descriptor's identifiers, configuration and the interface list.

#include "iusbdevice.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace CVT {
namespace USB {

class CUSBInterface;
class DriverInstance;

class CUSBDevice : public IUSBDevice {
public:
    explicit CUSBDevice(DriverInstance *instance);

    int32_t AddRef() override { return ++m_refcount; }
    int32_t Release() override;
    UsbResult ControlTransfer(ControlRequest *request) override;
    UsbResult GetProductId(uint16_t *id) override;
    UsbResult GetVendorId(uint16_t *id) override;
    UsbResult GetConfigurationCount(uint8_t *count) override;
    UsbResult SelectConfiguration(uint8_t index) override;
    UsbResult Open() override { return UsbSuccess; }
    UsbResult Close() override { return UsbSuccess; }
    UsbResult GetInterfaces(const uint8_t filter[8], IUSBInterfaceIterator **iterator) override;

    DriverInstance *instance() const { return m_instance; }
    // The claimed-interface list: false when the interface is already on it.
    bool addClaimed(CUSBInterface *interface);
    void removeClaimed(CUSBInterface *interface);

private:
    ~CUSBDevice() override;
    // One field of the device descriptor (which libusb keeps; no transfer).
    template <typename T, typename Field>
    UsbResult descriptorField(T *out, Field field);

    std::atomic<int32_t> m_refcount{1};
    DriverInstance *m_instance;
    std::mutex m_claimedMutex;
    std::vector<CUSBInterface *> m_claimed;
};

} // namespace USB
} // namespace CVT
