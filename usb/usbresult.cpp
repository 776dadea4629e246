#include "usbresult.h"

#include <libusb.h>

namespace CVT {
namespace USB {

namespace {

struct ErrorRow {
    int libusbStatus;
    UsbResult result;
    const char *sentence;
};

// Every libusb error and what it means for a unit. Codes 11 (invalid pipe
// handle) and 4 (invalid parameter) also come from the transport's own checks
// of endpoint numbers and arguments.
const ErrorRow errorTable[] = {
    {LIBUSB_SUCCESS, UsbSuccess, ""},
    {LIBUSB_ERROR_IO, UsbDeviceNotResponding, "The unit did not answer properly on the USB bus."},
    {LIBUSB_ERROR_INVALID_PARAM, UsbInvalidParameter, "The USB request was malformed."},
    {LIBUSB_ERROR_ACCESS, UsbGeneralFailure,
     "This user may not open the USB unit; install the udev rule \"70-tessary-setup.rules\" and plug the unit in "
     "again."},
    {LIBUSB_ERROR_NO_DEVICE, UsbDeviceGone, "The USB unit is no longer attached."},
    {LIBUSB_ERROR_NOT_FOUND, UsbInterfaceNotFound, "The USB unit does not offer the interface or endpoint asked for."},
    {LIBUSB_ERROR_BUSY, UsbInsufficientResources, "Another program holds the USB unit."},
    {LIBUSB_ERROR_TIMEOUT, UsbTimeout, "The USB unit did not answer in time."},
    {LIBUSB_ERROR_OVERFLOW, UsbGeneralFailure, "The USB unit sent more data than was asked for."},
    {LIBUSB_ERROR_PIPE, UsbStall, "The USB unit refused the request (stall)."},
    {LIBUSB_ERROR_INTERRUPTED, UsbGeneralFailure, "The USB transfer was interrupted."},
    {LIBUSB_ERROR_NO_MEM, UsbGeneralFailure, "There was not enough memory for the USB transfer."},
    {LIBUSB_ERROR_NOT_SUPPORTED, UsbGeneralFailure, "This system does not support the USB operation."},
    {LIBUSB_ERROR_OTHER, UsbGeneralFailure, "The USB operation failed."},
};

// Null for a status without a row; both callers have a fallback for that.
const ErrorRow *rowFor(int status)
{
    for (const ErrorRow &row : errorTable)
        if (row.libusbStatus == status)
            return &row;
    return nullptr;
}

} // namespace

UsbResult resultFromLibusb(int libusbStatus)
{
    if (libusbStatus >= 0)
        return UsbSuccess;
    const ErrorRow *row = rowFor(libusbStatus);
    return row ? row->result : UsbGeneralFailure;
}

const char *sentenceForLibusb(int libusbStatus)
{
    if (libusbStatus >= 0)
        return "";
    const ErrorRow *row = rowFor(libusbStatus);
    // The row of LIBUSB_ERROR_OTHER is used without a null check, so it must stay in the table.
    return row ? row->sentence : rowFor(LIBUSB_ERROR_OTHER)->sentence;
}

const char *sentenceForResult(UsbResult result)
{
    switch (result) {
    case UsbSuccess:
        return "";
    case UsbInvalidParameter:
        return "The USB request was malformed.";
    case UsbInvalidPipeHandle:
        return "The USB unit has no such endpoint.";
    default:
        for (const ErrorRow &row : errorTable)
            if (row.result == result && row.libusbStatus != LIBUSB_ERROR_ACCESS)
                return row.sentence;
        return "The USB operation failed.";
    }
}

} // namespace USB
} // namespace CVT
