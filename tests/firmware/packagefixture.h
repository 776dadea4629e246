#pragma once
// Hand-made package files for the tests: every field can be set, including to
// values no real package has.

#include "firmwarepackagelayout.h"

#include <QByteArray>
#include <vector>

namespace Fixture
{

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

struct Section {
    uint16_t magic = FirmwarePackageLayout::SectionMagic;
    uint8_t compression = 0;
    uint8_t flags = 0;
    uint32_t imageVersion = 0x00010203;
    QByteArray data = QByteArray(64, 'd'); // the bytes as stored
    int64_t uncompressedSize = -1; // -1: the stored data's length
    std::vector<FirmwareTargetRecord> targets = { Target() };
    int64_t headerLength = -1; // -1: the fixed part + the records
    int64_t sectionLength = -1; // -1: header + data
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

inline Section image(
    uint8_t imageId, uint32_t version, uint8_t chip = 0, uint32_t offset = 0, uint32_t chipId = 0x1EDBBD9E)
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
    FirmwareSectionHeader header;
    header.headerLength = s.headerLength >= 0 ? uint16_t(s.headerLength)
                                              : uint16_t(FirmwarePackageLayout::SectionFixedSize + records.size());
    header.sectionLength
        = s.sectionLength >= 0 ? uint32_t(s.sectionLength) : uint32_t(header.headerLength + s.data.size());
    header.compression = s.compression;
    header.flags = s.flags;
    header.uncompressedSize = s.uncompressedSize >= 0 ? uint32_t(s.uncompressedSize) : uint32_t(s.data.size());
    header.imageVersion = s.imageVersion;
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
