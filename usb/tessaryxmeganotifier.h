#pragma once
// The notifier of our two products: vendor 0x1EDB with 0xBD9E (16 inputs)
// and 0xBDD2 (4 inputs), each opened as an XmegaUSBDevice.

#include "tessaryproducts.h"
#include "xmegausbdevice.h"
#include "xmegausbnotifiertemplate.h"

#include <cstdint>

namespace TessaryUsbIds {
constexpr uint16_t Vendor = UsbVendorCorvantide;
constexpr uint16_t Product16 = UsbProductTessary16;
constexpr uint16_t Product4 = UsbProductTessary4;
} // namespace TessaryUsbIds

class TessaryXmegaNotifier : public XmegaUSBNotifierTemplate<XmegaUSBDevice> {
public:
    TessaryXmegaNotifier();
};
