#include "firmwareinforecord.h"

#include <cstring>

namespace {

using namespace FirmwarePackageFormat;

using InfoRecordFields = RecordLayout<FirmwareInfoRecord, BoundField<InfoRecord::Magic, &FirmwareInfoRecord::magic>,
                                      BoundField<InfoRecord::EntryCount, &FirmwareInfoRecord::entryCount>,
                                      BoundField<InfoRecord::Reserved, &FirmwareInfoRecord::reserved>,
                                      BoundField<InfoRecord::ReleaseVersion, &FirmwareInfoRecord::releaseVersion>>;

using InfoEntryFields = RecordLayout<FirmwareImageEntry, BoundField<InfoEntry::ImageId, &FirmwareImageEntry::imageId>,
                                     BoundField<InfoEntry::Chip, &FirmwareImageEntry::chip>,
                                     BoundField<InfoEntry::Reserved, &FirmwareImageEntry::reserved>,
                                     BoundField<InfoEntry::Offset, &FirmwareImageEntry::offset>,
                                     BoundField<InfoEntry::ImageVersion, &FirmwareImageEntry::imageVersion>>;

constexpr size_t entryAt(int index)
{
    return InfoRecord::EntriesOffset + InfoEntry::Size * size_t(index);
}

} // namespace

void FirmwareInfoRecord::toBytes(uint8_t out[Size]) const
{
    std::memset(out, 0, Size);
    InfoRecordFields::store(out, *this);
    for (int i = 0; i < MaximumEntries; ++i)
        InfoEntryFields::store(out + entryAt(i), entries[i]);
}

bool FirmwareInfoRecord::fromBytes(const uint8_t *data, size_t size, FirmwareInfoRecord &out)
{
    ByteReader r(data, size);
    FirmwareInfoRecord rec;
    bool ok = InfoRecordFields::read(r, 0, rec);
    for (int i = 0; ok && i < MaximumEntries; ++i)
        ok = InfoEntryFields::read(r, entryAt(i), rec.entries[i]);
    if (!ok)
        return false;
    out = rec;
    return true;
}
