#pragma once
// Hand-made package files for the tests: every field can be set, including to
// values no real package has.

#include "bytewriter.h"
#include "firmwarepackagelayout.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace Fixture {

// A digest prefix used only by the tests.
inline QByteArray testPrefix()
{
    return QByteArray("test-prefix-20-bytes", 20);
}

// A record for the 16-input model's chip, kind 1, image 1, 24 bytes long.
struct Target : FirmwareTargetRecord {
    Target()
    {
        recordLength = 24;
        imageId = 1;
        targetKind = FirmwarePackageLayout::TargetKindUnit;
        chipId = 0x1EDBBD9E;
    }
};

// A section's header as the tests set it, with its magic and stored data.
// The three lengths are worked out from the records and data unless set; they
// hide the header's own, which the fixture never reads.
struct Section : FirmwareSectionHeader {
    Section()
    {
        imageVersion = 0x00010203;
        targets = {Target()};
    }
    uint16_t magic = FirmwarePackageLayout::SectionMagic;
    QByteArray data = QByteArray(64, 'd');    // the bytes as stored
    std::optional<uint32_t> uncompressedSize; // unset: the stored data's length
    std::optional<uint16_t> headerLength;     // unset: the fixed part + the records
    std::optional<uint32_t> sectionLength;    // unset: header + data
};

inline QByteArray zlib(const QByteArray &plain)
{
    return qCompress(plain, 9).mid(4);
}

inline Section compressed(const QByteArray &plain, uint8_t imageId = 1)
{
    Section s;
    s.compression = 1;
    s.data = zlib(plain);
    s.uncompressedSize = plain.size();
    s.targets[0].imageId = imageId;
    return s;
}

inline Section image(uint8_t imageId, uint32_t version, uint8_t chip = 0, uint32_t offset = 0,
                     uint32_t chipId = 0x1EDBBD9E)
{
    Section s;
    s.imageVersion = version;
    s.targets[0].imageId = imageId;
    s.targets[0].chip = chip;
    s.targets[0].offset = offset;
    s.targets[0].chipId = chipId;
    s.data = QByteArray(64 + imageId, char(imageId));
    return s;
}

// Written by the program's own header and record writers, with the
// overrides applied: the layout is pinned by fixed bytes elsewhere.
inline QByteArray sectionBytes(const Section &s)
{
    QByteArray records;
    ByteWriter recordWriter(records);
    for (const FirmwareTargetRecord &t : s.targets)
        t.append(recordWriter);
    FirmwareSectionHeader header = s;
    header.headerLength =
        s.headerLength.value_or(uint16_t(FirmwarePackageLayout::SectionFixedSize + size_t(records.size())));
    header.sectionLength = s.sectionLength.value_or(uint32_t(header.headerLength + s.data.size()));
    header.uncompressedSize = s.uncompressedSize.value_or(uint32_t(s.data.size()));
    QByteArray out;
    ByteWriter writer(out);
    header.append(writer, s.magic);
    writer.bytes(records).bytes(s.data);
    return out;
}

// Sections after a correct digest over them.
inline QByteArray package(const std::vector<Section> &sections, const QByteArray &prefix = testPrefix())
{
    QByteArray out(32, '\0');
    for (const Section &s : sections)
        out.append(sectionBytes(s));
    const QByteArray digest = FirmwarePackageLayout::computeDigest(
        prefix, reinterpret_cast<const uint8_t *>(out.constData()), size_t(out.size()));
    out.replace(0, 32, digest);
    return out;
}

} // namespace Fixture
