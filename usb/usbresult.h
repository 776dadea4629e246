#pragma once
// The transport's result codes (0 for success) and the one table that maps
// libusb's errors onto them, with a sentence for each.

#include <cstdint>

namespace CVT {
namespace USB {

enum UsbResult : int32_t {
    UsbSuccess = 0,
    UsbGeneralFailure = 1,
    UsbInsufficientResources = 2,
    UsbDeviceGone = 3,
    UsbInvalidParameter = 4,
    UsbDeviceNotResponding = 9,
    UsbInvalidPipeHandle = 11,
    UsbTimeout = 15,
    UsbStall = 16,
    UsbInterfaceNotFound = 17,
};

// The name of the udev rule that lets the logged-in user open our units.
constexpr const char *UdevRuleName = "70-tessary-setup.rules";

// A libusb status (0 or a LIBUSB_ERROR_* value; a non-negative byte count is
// success) as a result code.
UsbResult resultFromLibusb(int libusbStatus);
// A sentence for the user about a libusb status; empty for success.
const char *sentenceForLibusb(int libusbStatus);
// A sentence for a result code of the table.
const char *sentenceForResult(UsbResult result);

} // namespace USB
} // namespace CVT
