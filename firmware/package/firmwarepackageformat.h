#pragma once
// The fixed records of a firmware package, each laid out here once: the
// section header and its target records (big-endian, in the package file)
// and the information record (little-endian, as the unit keeps it). The
// package reader, the writers, the tests' hand-made packages and the offsets
// named in a broken package's error all take their fields from these lists.

#include "recordfield.h"

namespace FirmwarePackageFormat {

// The fixed part of a section's header; its target records follow it, and
// headerLength covers both.
namespace SectionHeader {
using Magic = RecordField<0, uint16_t>;
using Reserved = RecordBytes<2, 6>; // not interpreted
using SectionLength = RecordField<8, uint32_t>;
using HeaderLength = RecordField<12, uint16_t>;
using Compression = RecordField<14, uint8_t>;
using Flags = RecordField<15, uint8_t>;
using UncompressedSize = RecordField<16, uint32_t>;
using ImageVersion = RecordField<20, uint32_t>;
constexpr size_t Size = ImageVersion::end;
static_assert(Size == 24, "a section header's fixed part is 24 bytes");
} // namespace SectionHeader

// A target record: which chip of which product a section is for. Its length
// field says where the next record starts; bytes after the fields are not
// interpreted, yet a record is always read as MaximumLength bytes.
namespace TargetRecord {
using Reserved = RecordBytes<0, 2>; // not interpreted
using RecordLength = RecordField<2, uint16_t>;
using Offset = RecordField<4, uint32_t>;
using Chip = RecordField<8, uint8_t>;
using ImageId = RecordField<9, uint8_t>;
using TargetKind = RecordField<10, uint16_t>;
using ChipId = RecordField<12, uint32_t>;
constexpr size_t FieldsSize = ChipId::end;
constexpr uint16_t MinimumLength = FieldsSize;
constexpr uint16_t MaximumLength = 24;
static_assert(FieldsSize == 16, "a target record's fields take 16 bytes");
} // namespace TargetRecord

// One image of the information record.
namespace InfoEntry {
using ImageId = RecordField<0, uint8_t>;
using Chip = RecordField<1, uint8_t>;
using Reserved = RecordBytes<2, 2>;
using Offset = RecordField<4, uint32_t, Endian::Little>;
using ImageVersion = RecordField<8, uint32_t, Endian::Little>;
constexpr size_t Size = ImageVersion::end;
static_assert(Size == 12, "an information record entry is 12 bytes");
} // namespace InfoEntry

namespace InfoRecord {
using Magic = RecordField<0, uint32_t, Endian::Little>;
using EntryCount = RecordField<4, uint8_t>;
using Reserved = RecordBytes<5, 3>;
using ReleaseVersion = RecordBytes<8, 16>;
constexpr size_t EntriesOffset = ReleaseVersion::end;
constexpr size_t EntryCapacity = 4;
constexpr size_t Size = EntriesOffset + EntryCapacity * InfoEntry::Size;
static_assert(Size == 72, "the information record is 72 bytes");
} // namespace InfoRecord

} // namespace FirmwarePackageFormat
