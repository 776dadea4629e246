#pragma once
// The serial number a USB device reports in its string descriptors, as a
// user reads it on the label and in system tools.

#include <QString>

namespace CVT {
namespace USB {
class IUSBDevice;
}
namespace TessaryAPI {

// Empty when the device has none or does not answer; the descriptor's bytes
// are taken only within the length it states.
QString usbSerialNumber(USB::IUSBDevice *device);

} // namespace TessaryAPI
} // namespace CVT
