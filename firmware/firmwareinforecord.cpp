#include "firmwareinforecord.h"

#include "bytereader.h"

#include <cstring>

namespace
{

void putLittle32(uint8_t *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

} // namespace

void FirmwareInfoRecord::toBytes(uint8_t out[Size]) const
{
    std::memset(out, 0, Size);
    putLittle32(out, magic);
    out[4] = entryCount;
    std::memcpy(out + 5, reserved, sizeof reserved);
    std::memcpy(out + 8, releaseVersion, sizeof releaseVersion);
    for (int i = 0; i < MaximumEntries; ++i) {
        uint8_t *e = out + 24 + 12 * i;
        e[0] = entries[i].imageId;
        e[1] = entries[i].chip;
        e[2] = entries[i].reserved[0];
        e[3] = entries[i].reserved[1];
        putLittle32(e + 4, entries[i].offset);
        putLittle32(e + 8, entries[i].imageVersion);
    }
}

bool FirmwareInfoRecord::fromBytes(const uint8_t *data, size_t size, FirmwareInfoRecord &out)
{
    ByteReader r(data, size);
    FirmwareInfoRecord rec;
    r.u32le(rec.magic);
    r.u8(rec.entryCount);
    r.bytes(rec.reserved, sizeof rec.reserved);
    r.bytes(rec.releaseVersion, sizeof rec.releaseVersion);
    for (FirmwareImageEntry &e : rec.entries) {
        r.u8(e.imageId);
        r.u8(e.chip);
        r.bytes(e.reserved, sizeof e.reserved);
        r.u32le(e.offset);
        r.u32le(e.imageVersion);
    }
    if (!r.ok())
        return false;
    out = rec;
    return true;
}
