#include "tessary16.h"

#include "iusbdevice.h"
#include "tessaryregistermapper.h"
#include "xmegafirmwareloader.h"
#include "xmegausbdevice.h"

#include <cstdio>

namespace CVT {
namespace TessaryAPI {

namespace {
// Includes the terminator, so SetName stores at most 63 characters.
constexpr int MaxNameBytes = 64;
constexpr uint8_t FiftyHzBit = 0x08; // set: the 59.94 Hz family
constexpr uint8_t ProgressiveBit = 0x10;
// How often GetFirmwareInfoData reads the mailbox for one byte before it gives up.
constexpr int MailboxReads = 5;
} // namespace

// The mapper is not counted and must outlive this object; those from mapperForProduct are static
// objects.
Tessary16::Tessary16(XmegaUSBDevice *unit, const TessaryRegisterMapper *mapper) : m_unit(unit), m_mapper(mapper)
{
    m_unit->AddRef();
}

Tessary16::~Tessary16()
{
    m_unit->Release();
}

int32_t Tessary16::AddRef()
{
    return ++m_refcount;
}

// The last release deletes the object, and the destructor then drops the reference on the unit.
int32_t Tessary16::Release()
{
    const int32_t left = --m_refcount;
    if (left == 0)
        delete this;
    return left;
}

bool Tessary16::read(uint32_t address, uint32_t count, uint8_t *data)
{
    return m_unit->readRegisters(address, count, data);
}

bool Tessary16::write(uint32_t address, uint32_t count, const uint8_t *data)
{
    return m_unit->writeRegisters(address, count, data);
}

// Reads into a local first, so the caller's value is untouched when the transfer fails. A null
// pointer is refused before anything is sent, which lets the plain getters pass theirs on
// unchecked.
bool Tessary16::readByte(uint32_t address, uint8_t *value)
{
    uint8_t byte = 0;
    if (!value || !read(address, 1, &byte))
        return false;
    *value = byte;
    return true;
}

// Only the low eight bits are sent, with no range check: 256 writes 0 and -1 writes 0xFF.
bool Tessary16::writeByte(uint32_t address, int value)
{
    const uint8_t byte = uint8_t(value & 0xFF);
    return write(address, 1, &byte);
}

bool Tessary16::LoadFirmware(TessaryAPIXmegaFirmware &package, XmegaLoadingDelegate *delegate)
{
    // The staged loader comes from the firmware layer; without it nothing is
    // sent to the unit and the load fails.
    const XmegaFirmwareLoadFunction load = xmegaFirmwareLoader();
    return load && load(m_unit, package, delegate);
}

// The result tells whether the register could be read, and *ready what it said. A flag of 0x00 or
// 0xFF therefore gives true with *ready false; any other value means ready.
bool Tessary16::IsReady(bool *ready)
{
    if (!ready)
        return false;
    uint8_t flag = 0;
    if (!readByte(m_mapper->Ready(), &flag)) {
        *ready = false;
        return false;
    }
    *ready = flag != 0x00 && flag != 0xFF;
    return true;
}

bool Tessary16::GetFpgaVersion(int *version, int *matches)
{
    uint8_t value = 0;
    if (!version || !readByte(m_mapper->FpgaVersion(), &value))
        return false;
    *version = value;
    // Only a mismatch is recorded. *matches is never set to 1 here, so the caller's initial value
    // stands when the versions agree.
    if (matches && value != m_mapper->ExpectedFpgaVersion())
        *matches = 0;
    return true;
}

// Asks the USB device rather than a register; its calls return 0 for success, unlike the bool
// results here.
bool Tessary16::GetProductId(int *id)
{
    uint16_t product = 0;
    if (!id || !m_unit->device() || m_unit->device()->GetProductId(&product) != 0)
        return false;
    *id = product;
    return true;
}

bool Tessary16::GetUniqueIdString(char *text)
{
    uint8_t id[6];
    if (!text || !GetUniqueId(id))
        return false;
    // Each step writes two digits and a terminator that the next step overwrites, so bytes 0x0A,
    // 0x1B begin the text as "0a1b". The last terminator lands at index 12.
    for (int i = 0; i < 6; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", id[i]);
    return true;
}

bool Tessary16::GetName(int size, char *text)
{
    if (!text || size <= 0)
        return false;
    return read(m_mapper->Name(), uint32_t(size), reinterpret_cast<uint8_t *>(text));
}

// Writes one character per transfer and then the terminator. With size 4, "Studio" is stored as
// "Stu" and a zero; with size 1 only the zero is written, which empties the name.
bool Tessary16::SetName(int size, const char *text)
{
    if (size <= 0 || !text)
        return false;
    if (size > MaxNameBytes)
        size = MaxNameBytes;
    const uint32_t base = m_mapper->Name();
    int i = 0;
    for (; i < size - 1 && text[i] != '\0'; ++i) {
        if (!writeByte(base + uint32_t(i), uint8_t(text[i]))) {
            // Tries to end the name after the characters already stored. Its result is ignored
            // because the call fails either way.
            writeByte(base + uint32_t(i), 0);
            return false;
        }
    }
    return writeByte(base + uint32_t(i), 0);
}

bool Tessary16::GetUniqueId(uint8_t id[6])
{
    return id && read(m_mapper->UniqueId(), 6, id);
}

// Accepts only 0 and 1 from the unit; any other value fails and leaves *dhcp unchanged. SetDhcp
// makes no such check.
bool Tessary16::GetDhcp(int *dhcp)
{
    uint8_t value = 0;
    if (!dhcp || !readByte(m_mapper->AddressMode(), &value) || value > 1)
        return false;
    *dhcp = value;
    return true;
}

bool Tessary16::SetDhcp(int dhcp)
{
    return writeByte(m_mapper->AddressMode(), dhcp);
}

// The four bytes are passed on in register order without swapping; the other address, mask and
// gateway operations do the same.
bool Tessary16::GetIpAddress(uint8_t address[4])
{
    return address && read(m_mapper->StaticAddress(), 4, address);
}

bool Tessary16::SetIpAddress(const uint8_t address[4])
{
    return address && write(m_mapper->StaticAddress(), 4, address);
}

bool Tessary16::GetSubnetMask(uint8_t mask[4])
{
    return mask && read(m_mapper->StaticMask(), 4, mask);
}

bool Tessary16::SetSubnetMask(const uint8_t mask[4])
{
    return mask && write(m_mapper->StaticMask(), 4, mask);
}

bool Tessary16::GetGateway(uint8_t gateway[4])
{
    return gateway && read(m_mapper->StaticGateway(), 4, gateway);
}

bool Tessary16::SetGateway(const uint8_t gateway[4])
{
    return gateway && write(m_mapper->StaticGateway(), 4, gateway);
}

bool Tessary16::GetCurrentIpAddress(uint8_t address[4])
{
    return address && read(m_mapper->AddressInUse(), 4, address);
}

bool Tessary16::GetCurrentSubnetMask(uint8_t mask[4])
{
    return mask && read(m_mapper->MaskInUse(), 4, mask);
}

bool Tessary16::GetCurrentGateway(uint8_t gateway[4])
{
    return gateway && read(m_mapper->GatewayInUse(), 4, gateway);
}

// Only 0 to 2 are accepted from the unit; a larger value counts as a failed read.
bool Tessary16::GetSerialProtocol(int *protocol)
{
    uint8_t value = 0;
    if (!protocol || !readByte(m_mapper->SerialProtocol(), &value) || value > 2)
        return false;
    *protocol = value;
    return true;
}

bool Tessary16::SetSerialProtocol(int protocol)
{
    return writeByte(m_mapper->SerialProtocol(), protocol);
}

bool Tessary16::GetSoloEnabled(uint8_t *value)
{
    return readByte(m_mapper->Solo(), value);
}

bool Tessary16::SetSoloEnabled(int value)
{
    return writeByte(m_mapper->Solo(), value);
}

bool Tessary16::GetLayout(uint8_t *value)
{
    return readByte(m_mapper->Layout(), value);
}

bool Tessary16::SetLayout(int value)
{
    return writeByte(m_mapper->Layout(), value);
}

// The bit has the opposite sense: clear means 50 Hz.
bool Tessary16::Get50Hz(bool *is50Hz)
{
    uint8_t bits = 0;
    if (!is50Hz || !readByte(m_mapper->OutputFormatBits(), &bits))
        return false;
    *is50Hz = !(bits & FiftyHzBit);
    return true;
}

// Reads the whole register first, so the bits not named in `bit` keep their values. Clearing 0x08
// in 0x18, for example, writes 0x10. If the read fails, nothing is written.
bool Tessary16::setFormatBit(uint8_t bit, bool on)
{
    uint8_t bits = 0;
    if (!readByte(m_mapper->OutputFormatBits(), &bits))
        return false;
    bits = on ? uint8_t(bits | bit) : uint8_t(bits & ~bit);
    return writeByte(m_mapper->OutputFormatBits(), bits);
}

// Inverted to match Get50Hz: false sets the bit, turning 0x10 into 0x18.
bool Tessary16::Set50Hz(bool is50Hz)
{
    return setFormatBit(FiftyHzBit, !is50Hz);
}

bool Tessary16::GetProgressive(bool *progressive)
{
    uint8_t bits = 0;
    if (!progressive || !readByte(m_mapper->OutputFormatBits(), &bits))
        return false;
    *progressive = (bits & ProgressiveBit) != 0;
    return true;
}

bool Tessary16::SetProgressive(bool progressive)
{
    return setFormatBit(ProgressiveBit, progressive);
}

bool Tessary16::GetWidescreenSD(uint8_t *value)
{
    return readByte(m_mapper->WidescreenSD(), value);
}

bool Tessary16::SetWidescreenSD(int value)
{
    return writeByte(m_mapper->WidescreenSD(), value);
}

bool Tessary16::GetDisplayBorder(uint8_t *value)
{
    return readByte(m_mapper->DisplayBorder(), value);
}

bool Tessary16::SetDisplayBorder(int value)
{
    return writeByte(m_mapper->DisplayBorder(), value);
}

bool Tessary16::GetDisplayLabels(uint8_t *value)
{
    return readByte(m_mapper->DisplayLabels(), value);
}

bool Tessary16::SetDisplayLabels(int value)
{
    return writeByte(m_mapper->DisplayLabels(), value);
}

bool Tessary16::GetDisplayAudioMeters(uint8_t *value)
{
    return readByte(m_mapper->DisplayAudioMeters(), value);
}

bool Tessary16::SetDisplayAudioMeters(int value)
{
    return writeByte(m_mapper->DisplayAudioMeters(), value);
}

bool Tessary16::GetDisplaySdiTally(uint8_t *value)
{
    return readByte(m_mapper->DisplaySdiTally(), value);
}

bool Tessary16::SetDisplaySdiTally(int value)
{
    return writeByte(m_mapper->DisplaySdiTally(), value);
}

bool Tessary16::ApplyNetworkSettings()
{
    // The unit takes its network settings as they are written; there is no
    // separate step to ask for.
    return false;
}

bool Tessary16::GetFirmwareInfoState(uint8_t *value)
{
    return readByte(m_mapper->FirmwareInfoState(), value);
}

bool Tessary16::GetFirmwareInfoData(void *buffer, uint8_t length)
{
    if (!buffer || length == 0)
        return false;
    auto *out = static_cast<uint8_t *>(buffer);
    const uint32_t mailbox = m_mapper->FirmwareInfoMailbox();
    uint8_t copy[2] = {0xFF, 0xFF}; // data, echo
    // A slow unit keeps its last answer for a few reads; the echo tells a new
    // answer from it. An echo that already reads 0 (a mailbox never asked, or
    // left so) would pass a stale answer for index 0: ask for index 1 first.
    if (!read(mailbox, 2, copy))
        return false;
    const auto ask = [&](uint8_t i) {
        if (!writeByte(mailbox, i))
            return false;
        copy[1] = uint8_t(i + 1); // not an answer to i until the unit says so
        for (int attempt = 0; copy[1] != i && attempt < MailboxReads; ++attempt) {
            if (!read(mailbox, 2, copy))
                return false;
        }
        if (copy[1] != i) {
            std::fputs("--- GetFirmwareInfoData: readRegisters not ready\n", stdout);
            return false;
        }
        return true;
    };
    if (copy[1] == 0 && length > 1 && !ask(1))
        return false;
    for (int i = 0; i < length; ++i) {
        if (!ask(uint8_t(i)))
            return false;
        out[i] = copy[0];
    }
    return true;
}

// A failed read is reported as no panel, so callers cannot tell the two apart.
bool Tessary16::HasSmartPanel()
{
    uint8_t value = 0;
    return readByte(m_mapper->SmartPanel(), &value) && value != 0;
}

// Unlike the getters that only forward to readByte, this one sets the value to 0 when the read
// fails.
bool Tessary16::ReadStatusDC(uint8_t *value)
{
    if (!value)
        return false;
    if (!readByte(m_mapper->StatusByte(), value)) {
        *value = 0;
        return false;
    }
    return true;
}

// Returns an object with one reference, which the caller must release. The object takes its own
// reference on `unit`, so the caller's is not used up.
ITessary *CreateTessaryAPI(XmegaUSBDevice *unit, uint16_t productId)
{
    const TessaryRegisterMapper *mapper = mapperForProduct(productId);
    if (!unit || !mapper)
        return nullptr;
    return new Tessary16(unit, mapper);
}

} // namespace TessaryAPI
} // namespace CVT
