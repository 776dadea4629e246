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

struct Target {
    uint16_t recordLength = 24;
    uint32_t offset = 0;
    uint8_t chip = 0;
    uint8_t imageId = 1;
    uint16_t targetKind = 1;
    uint32_t chipId = 0x1EDBBD9E;
};

struct Section {
    uint16_t magic = 0xBDBD;
    uint8_t compression = 0;
    uint8_t flags = 0;
    uint32_t imageVersion = 0x00010203;
    QByteArray data = QByteArray(64, 'd'); // the bytes as stored
    int64_t uncompressedSize = -1; // -1: the stored data's length
    std::vector<Target> targets = { Target() };
    int64_t headerLength = -1; // -1: 24 + the records
    int64_t sectionLength = -1; // -1: header + data
};

inline void put16(QByteArray &out, uint16_t v)
{
    out.append(char(v >> 8));
    out.append(char(v));
}
inline void put32(QByteArray &out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.append(char(v >> s));
}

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

inline QByteArray sectionBytes(const Section &s)
{
    QByteArray records;
    for (const Target &t : s.targets) {
        QByteArray r;
        put16(r, 0);
        put16(r, t.recordLength);
        put32(r, t.offset);
        r.append(char(t.chip));
        r.append(char(t.imageId));
        put16(r, t.targetKind);
        put32(r, t.chipId);
        // Bytes 16 up to the record's length are not interpreted.
        r.append(QByteArray(qMax(0, int(t.recordLength) - 16), '\0'));
        records.append(r);
    }
    const uint32_t header = s.headerLength >= 0 ? uint32_t(s.headerLength) : uint32_t(24 + records.size());
    const uint32_t length = s.sectionLength >= 0 ? uint32_t(s.sectionLength) : uint32_t(header + s.data.size());
    QByteArray out;
    put16(out, s.magic);
    put16(out, 0);
    put32(out, 0);
    put32(out, length);
    put16(out, uint16_t(header));
    out.append(char(s.compression));
    out.append(char(s.flags));
    put32(out, s.uncompressedSize >= 0 ? uint32_t(s.uncompressedSize) : uint32_t(s.data.size()));
    put32(out, s.imageVersion);
    out.append(records);
    out.append(s.data);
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
