#pragma once
// The 72-byte firmware information record: which images a package carries, in
// the layout the unit keeps in its own memory (little-endian on the wire).

#include "firmwarepackageformat.h"

#include <cstddef>
#include <cstdint>

struct FirmwareImageEntry {
    uint8_t imageId = 0;
    uint8_t chip = 0;
    uint8_t reserved[2] = {0, 0};
    uint32_t offset = 0;
    uint32_t imageVersion = 0;
};
static_assert(sizeof(FirmwareImageEntry) == 12, "FirmwareImageEntry is 12 bytes");

struct FirmwareInfoRecord {
    static constexpr uint32_t Magic = 0xABEDABED;
    static constexpr int MaximumEntries = int(FirmwarePackageFormat::InfoRecord::EntryCapacity);
    static constexpr size_t Size = FirmwarePackageFormat::InfoRecord::Size;
    static constexpr int ReleaseVersionSize = int(FirmwarePackageFormat::InfoRecord::ReleaseVersion::width);

    uint32_t magic = 0;
    uint8_t entryCount = 0;
    uint8_t reserved[3] = {0, 0, 0};
    char releaseVersion[ReleaseVersionSize] = {};
    FirmwareImageEntry entries[MaximumEntries];

    // A record whose magic holds and whose entryCount is 1 to 4.
    bool isValid() const { return magic == Magic && entryCount >= 1 && entryCount <= MaximumEntries; }

    // The wire form: 72 bytes, multi-byte fields little-endian.
    void toBytes(uint8_t out[Size]) const;
    // Parses the wire form (e.g. from the unit's mailbox); false when fewer
    // than 72 bytes are given. The content is not judged; see isValid().
    static bool fromBytes(const uint8_t *data, size_t size, FirmwareInfoRecord &out);
};
static_assert(sizeof(FirmwareInfoRecord) == 72, "FirmwareInfoRecord is 72 bytes");
