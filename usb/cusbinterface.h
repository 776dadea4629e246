#pragma once
// One interface of a device on libusb: its endpoint table (read once from the
// active configuration), claiming it, and synchronous bulk OUT writes.

#include "iusbinterface.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace CVT {
namespace USB {

class CUSBDevice;

class CUSBInterface : public IUSBInterface {
public:
    // Null when the handle names no interface of the active configuration.
    static CUSBInterface *create(CUSBDevice *device, uint32_t interfaceHandle);

    int32_t AddRef() override { return ++m_refcount; }
    int32_t Release() override;
    UsbResult GetInterfaceNumber(uint8_t *number) override;
    UsbResult GetEndpointCount(uint8_t *count) override;
    UsbResult GetEndpointInfo(uint8_t endpoint, EndpointInfo *info) override;
    UsbResult PrepareEndpoint(uint8_t endpoint) override;
    UsbResult WritePipe(uint8_t endpoint, const void *data, uint32_t length, uint32_t timeout1Ms,
                        uint32_t timeout2Ms) override;
    UsbResult Claim() override;
    UsbResult Unclaim() override;

    // Configuration interface index << 8 | alternate setting.
    uint32_t interfaceHandle() const { return m_interfaceHandle; }

private:
    struct Endpoint {
        uint8_t address;
        uint8_t attributes;
        uint16_t maxPacketSize;
        uint8_t interval;
    };

    CUSBInterface(CUSBDevice *device, uint32_t interfaceHandle);
    ~CUSBInterface() override;
    const Endpoint *endpointAt(uint8_t endpoint) const;

    std::atomic<int32_t> m_refcount{1};
    CUSBDevice *m_device;
    uint32_t m_interfaceHandle;
    uint8_t m_number = 0;
    uint8_t m_alternate = 0;
    std::vector<Endpoint> m_endpoints;
    bool m_claimed = false;
    std::mutex m_mutex;
};

} // namespace USB
} // namespace CVT
