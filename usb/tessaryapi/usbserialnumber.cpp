/*
 * Reads a device's serial number with standard GET_DESCRIPTOR requests. The device descriptor
 * gives the index of the serial string, string descriptor 0 gives the first language on offer, and
 * the two together select the string, which is decoded from UTF-16LE. A failed step ends in an
 * empty QString.
 */
#include "usbserialnumber.h"

#include "iusbdevice.h"

namespace CVT {
namespace TessaryAPI {

namespace {

constexpr uint8_t GetDescriptor = 0x06;
constexpr uint8_t StandardDeviceToHost = 0x80;
constexpr uint16_t DeviceDescriptor = 0x0100;
constexpr uint16_t StringDescriptor = 0x0300;

// The value carries the descriptor type in its high byte and the index in its low byte, so string
// 3 is asked for as 0x0303.
bool descriptor(USB::IUSBDevice *device, uint16_t value, uint16_t language, uint8_t *data, uint16_t length)
{
    USB::ControlRequest request;
    request.requestType = StandardDeviceToHost;
    request.request = GetDescriptor;
    request.value = value;
    request.index = language;
    request.length = length;
    request.data = data;
    return device->ControlTransfer(&request) == 0;
}

} // namespace

QString usbSerialNumber(USB::IUSBDevice *device)
{
    if (!device)
        return QString();
    uint8_t deviceBytes[18] = {};
    if (!descriptor(device, DeviceDescriptor, 0, deviceBytes, sizeof deviceBytes))
        return QString();
    const uint8_t index = deviceBytes[16]; // iSerialNumber
    uint8_t languages[4] = {};
    // Index 0 means there is no serial string, and a language descriptor under 4 bytes holds no
    // language id.
    if (index == 0 || !descriptor(device, StringDescriptor, 0, languages, sizeof languages) || languages[0] < 4)
        return QString();
    const uint16_t language = uint16_t(languages[2] | languages[3] << 8);
    // A string descriptor is asked for twice: its length first, then whole.
    uint8_t head[2] = {};
    if (!descriptor(device, uint16_t(StringDescriptor | index), language, head, sizeof head) || head[0] < 2
        || head[1] != 3)
        return QString();
    uint8_t text[255] = {};
    if (!descriptor(device, uint16_t(StringDescriptor | index), language, text, head[0]))
        return QString();
    QString serial;
    // A stated length of 10 gives four characters, from bytes 2 to 9; an odd last byte is dropped.
    for (int i = 2; i + 1 < head[0]; i += 2)
        serial += QChar(ushort(text[i] | text[i + 1] << 8));
    return serial;
}

} // namespace TessaryAPI
} // namespace CVT
