#pragma once
// One USB device as the layers above the transport see it. Results are the
// codes of usbresult.h, 0 for success; objects are reference counted.

#include "usbtypes.h"

#include <cstdint>

namespace CVT {
namespace USB {

class IUSBInterfaceIterator;

class IUSBDevice {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t ControlTransfer(ControlRequest *request) = 0;
    virtual int32_t GetProductId(uint16_t *id) = 0;
    virtual int32_t GetVendorId(uint16_t *id) = 0;
    virtual int32_t GetConfigurationCount(uint8_t *count) = 0;
    virtual int32_t SelectConfiguration(uint8_t index) = 0;
    virtual int32_t Open() = 0;
    virtual int32_t Close() = 0;
    // Interfaces matching an 8-byte selector: four little-endian 16-bit
    // fields (class, subclass, protocol, interface number), 0xFFFF for any.
    virtual int32_t GetInterfaces(const uint8_t filter[8], IUSBInterfaceIterator **iterator) = 0;

protected:
    virtual ~IUSBDevice() = default;
};

} // namespace USB
} // namespace CVT
