#pragma once
// One USB device as the layers above the transport see it. Results are the
// codes of usbresult.h, 0 for success; objects are reference counted.

#include "usbresult.h"
#include "usbtypes.h"

#include <cstdint>

namespace CVT {
namespace USB {

class IUSBInterfaceIterator;

class IUSBDevice {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual UsbResult ControlTransfer(ControlRequest *request) = 0;
    virtual UsbResult GetProductId(uint16_t *id) = 0;
    virtual UsbResult GetVendorId(uint16_t *id) = 0;
    virtual UsbResult GetConfigurationCount(uint8_t *count) = 0;
    virtual UsbResult SelectConfiguration(uint8_t index) = 0;
    virtual UsbResult Open() = 0;
    virtual UsbResult Close() = 0;
    // Interfaces matching an 8-byte selector: four little-endian 16-bit
    // fields (class, subclass, protocol, interface number), 0xFFFF for any.
    virtual UsbResult GetInterfaces(const uint8_t filter[8], IUSBInterfaceIterator **iterator) = 0;

protected:
    virtual ~IUSBDevice() = default;
};

} // namespace USB
} // namespace CVT
