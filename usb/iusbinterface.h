#pragma once
// One interface of a USB device: its endpoint table, bulk OUT writes and the
// claim that makes it ours. Endpoint numbers are 1-based table positions.

#include "usbresult.h"
#include "usbtypes.h"

#include <cstdint>

namespace CVT {
namespace USB {

class IUSBInterface {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual UsbResult GetInterfaceNumber(uint8_t *number) = 0;
    virtual UsbResult GetEndpointCount(uint8_t *count) = 0;
    virtual UsbResult GetEndpointInfo(uint8_t endpoint, EndpointInfo *info) = 0;
    virtual UsbResult PrepareEndpoint(uint8_t endpoint) = 0;
    // Succeeds only when all `length` bytes were taken; 0 sends a zero-length packet.
    virtual UsbResult WritePipe(uint8_t endpoint, const void *data, uint32_t length, uint32_t timeout1Ms,
                                uint32_t timeout2Ms) = 0;
    virtual UsbResult Claim() = 0;
    virtual UsbResult Unclaim() = 0;

protected:
    virtual ~IUSBInterface() = default;
};

} // namespace USB
} // namespace CVT
