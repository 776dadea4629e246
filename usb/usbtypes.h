#pragma once
// The plain records the USB transport exchanges with its callers.

#include <cstdint>
#include <vector>

namespace CVT {
namespace USB {

// One control transfer on endpoint 0.
struct ControlRequest {
    uint8_t requestType = 0; // bmRequestType: bit 7 device to host, bits 6..5 type, bits 4..0 recipient
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0; // data bytes to send, or room to receive
    void *data = nullptr;
    uint32_t timeout1Ms = 1000; // the transfer's time limit
    uint32_t timeout2Ms = 1000; // kept for callers; the transfer uses the first limit
};

struct EndpointInfo {
    uint8_t direction = 0; // 0 OUT, 1 IN
    uint8_t type = 0;      // the USB transfer type, 2 = bulk
    uint16_t maxPacketSize = 0;
    uint8_t interval = 0;
};

constexpr uint8_t EndpointTypeBulk = 2;

// A device passes when its vendor is listed (or the list is empty) and its
// product is listed (or that list is empty).
struct UsbDeviceFilter {
    std::vector<uint16_t> vendorIds;
    std::vector<uint16_t> productIds;

    bool accepts(uint16_t vendor, uint16_t product) const;
    bool acceptsAll() const { return vendorIds.empty() && productIds.empty(); }
};

} // namespace USB
} // namespace CVT
