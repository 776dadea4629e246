#include "firmwareinforecord.h"

#include <cstring>

using namespace FirmwarePackageFormat;

void FirmwareInfoRecord::toBytes(uint8_t out[Size]) const
{
    std::memset(out, 0, Size);
    InfoRecord::Magic::store(out, magic);
    InfoRecord::EntryCount::store(out, entryCount);
    InfoRecord::Reserved::store(out, reserved);
    InfoRecord::ReleaseVersion::store(out, releaseVersion);
    for (int i = 0; i < MaximumEntries; ++i) {
        uint8_t *e = out + InfoRecord::EntriesOffset + InfoEntry::Size * size_t(i);
        InfoEntry::ImageId::store(e, entries[i].imageId);
        InfoEntry::Chip::store(e, entries[i].chip);
        InfoEntry::Reserved::store(e, entries[i].reserved);
        InfoEntry::Offset::store(e, entries[i].offset);
        InfoEntry::ImageVersion::store(e, entries[i].imageVersion);
    }
}

bool FirmwareInfoRecord::fromBytes(const uint8_t *data, size_t size, FirmwareInfoRecord &out)
{
    ByteReader r(data, size);
    FirmwareInfoRecord rec;
    bool ok = InfoRecord::Magic::read(r, 0, rec.magic) && InfoRecord::EntryCount::read(r, 0, rec.entryCount)
        && InfoRecord::Reserved::read(r, 0, rec.reserved) && InfoRecord::ReleaseVersion::read(r, 0, rec.releaseVersion);
    for (int i = 0; ok && i < MaximumEntries; ++i) {
        FirmwareImageEntry &e = rec.entries[i];
        const size_t at = InfoRecord::EntriesOffset + InfoEntry::Size * size_t(i);
        ok = InfoEntry::ImageId::read(r, at, e.imageId) && InfoEntry::Chip::read(r, at, e.chip)
            && InfoEntry::Reserved::read(r, at, e.reserved) && InfoEntry::Offset::read(r, at, e.offset)
            && InfoEntry::ImageVersion::read(r, at, e.imageVersion);
    }
    if (!ok)
        return false;
    out = rec;
    return true;
}
