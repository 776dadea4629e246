#include "firmwarepackagelayout.h"

#include "bytereader.h"
#include "digest.h"
#include "tessaryproducts.h"

#include <algorithm>

namespace {

QString hex(uint64_t value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

} // namespace

int FirmwareSectionHeader::targetFor(uint32_t chipId) const
{
    for (size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].targetKind == FirmwarePackageLayout::TargetKindUnit && targets[i].chipId == chipId)
            return int(i);
    }
    return -1;
}

QString FirmwarePackageLayout::fileNameFor(uint16_t productId)
{
    const TessaryProduct *product = TessaryProducts::forUsbProduct(productId);
    return product ? QString::fromLatin1(product->firmwareFileName) : QString();
}

uint32_t FirmwarePackageLayout::infoOffsetFor(uint16_t productId)
{
    const TessaryProduct *product = TessaryProducts::forUsbProduct(productId);
    return product ? product->firmwareInfoOffset : 0;
}

QByteArray FirmwarePackageLayout::computeDigest(const QByteArray &prefix, const uint8_t *data, size_t size)
{
    Digest digest(Digest::Algorithm::Sha256);
    digest.addData(prefix);
    if (size > SectionsStart)
        digest.addData(data + SectionsStart, size - SectionsStart);
    return digest.result();
}

bool FirmwarePackageLayout::digestMatches(const QByteArray &prefix, const uint8_t *data, size_t size)
{
    if (size < DigestSize)
        return false;
    const QByteArray stored = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(DigestSize));
    return digestsEqual(computeDigest(prefix, data, size), stored);
}

bool FirmwarePackageLayout::fault(size_t offset, const QString &error)
{
    m_beforeFault = std::move(m_sections);
    m_sections.clear();
    m_errorOffset = offset;
    m_error = error;
    return false;
}

namespace {

using namespace FirmwarePackageFormat;

// The magic is checked, never kept, so it is read and written on its own.
using SectionHeaderFields =
    RecordLayout<FirmwareSectionHeader, BoundField<SectionHeader::SectionLength, &FirmwareSectionHeader::sectionLength>,
                 BoundField<SectionHeader::HeaderLength, &FirmwareSectionHeader::headerLength>,
                 BoundField<SectionHeader::Compression, &FirmwareSectionHeader::compression>,
                 BoundField<SectionHeader::Flags, &FirmwareSectionHeader::flags>,
                 BoundField<SectionHeader::UncompressedSize, &FirmwareSectionHeader::uncompressedSize>,
                 BoundField<SectionHeader::ImageVersion, &FirmwareSectionHeader::imageVersion>>;

using TargetRecordFields =
    RecordLayout<FirmwareTargetRecord, BoundField<TargetRecord::RecordLength, &FirmwareTargetRecord::recordLength>,
                 BoundField<TargetRecord::Offset, &FirmwareTargetRecord::offset>,
                 BoundField<TargetRecord::Chip, &FirmwareTargetRecord::chip>,
                 BoundField<TargetRecord::ImageId, &FirmwareTargetRecord::imageId>,
                 BoundField<TargetRecord::TargetKind, &FirmwareTargetRecord::targetKind>,
                 BoundField<TargetRecord::ChipId, &FirmwareTargetRecord::chipId>>;

} // namespace

bool FirmwareSectionHeader::read(ByteReader &file, size_t at, uint16_t &magic)
{
    fileOffset = at;
    return SectionHeader::Magic::read(file, at, magic) && SectionHeaderFields::read(file, at, *this);
}

void FirmwareSectionHeader::append(ByteWriter &out, uint16_t magic) const
{
    uint8_t record[SectionHeader::Size] = {};
    SectionHeader::Magic::store(record, magic);
    SectionHeaderFields::store(record, *this);
    out.bytes(record, sizeof record);
}

bool FirmwareTargetRecord::read(ByteReader &file, size_t at)
{
    fileOffset = at;
    return TargetRecordFields::read(file, at, *this);
}

void FirmwareTargetRecord::append(ByteWriter &out) const
{
    uint8_t record[TargetRecord::FieldsSize] = {};
    TargetRecordFields::store(record, *this);
    out.bytes(record, sizeof record);
    // The bytes after the fields are not interpreted.
    if (recordLength > sizeof record)
        out.zeros(recordLength - sizeof record);
}

bool FirmwarePackageLayout::parse(const uint8_t *data, size_t size)
{
    m_sections.clear();
    m_beforeFault.clear();
    m_error.clear();
    m_errorOffset = 0;
    if (size > 0xFFFFFFFFu)
        return fail(0, QStringLiteral("the file is larger than 4 GiB"));

    ByteReader file(data, size);
    size_t at = SectionsStart;
    while (at < size) {
        FirmwareSectionHeader s;
        if (!readHeader(file, size, at, s) || !readTargets(file, size, s))
            return false;
        at += s.sectionLength;
        m_sections.push_back(std::move(s));
    }
    return true;
}

// The fixed part of the header at `at`, judged on its own and against the
// file of `size` bytes.
bool FirmwarePackageLayout::readHeader(ByteReader &file, size_t size, size_t at, FirmwareSectionHeader &s)
{
    uint16_t magic = 0;
    if (size - at < SectionFixedSize)
        return fail(at, QStringLiteral("section header at %1 is cut off by the end of the file (%2 bytes of %3)"),
                    hex(at), size - at, SectionFixedSize);
    if (!s.read(file, at, magic))
        return fail(at, QStringLiteral("section header at %1 cannot be read"), hex(at));
    if (magic != SectionMagic)
        return fail(at, QStringLiteral("section at %1 has magic %2, not %3"), hex(at), hex(magic), hex(SectionMagic));
    if (s.headerLength < MinimumHeaderLength)
        return fail(at + SectionHeader::HeaderLength::offset,
                    QStringLiteral("section at %1 has a header length of %2, below %3"), hex(at), s.headerLength,
                    MinimumHeaderLength);
    if (s.headerLength >= s.sectionLength)
        return fail(at + SectionHeader::SectionLength::offset,
                    QStringLiteral("section at %1 has a header length of %2, not below its section length %3"), hex(at),
                    s.headerLength, s.sectionLength);
    if (s.compression > 1)
        return fail(at + SectionHeader::Compression::offset, QStringLiteral("section at %1 has unknown compression %2"),
                    hex(at), s.compression);
    const size_t sizeAt = at + SectionHeader::UncompressedSize::offset;
    const uint32_t dataLength = s.dataLength();
    if (dataLength > s.uncompressedSize)
        return fail(sizeAt, QStringLiteral("section at %1 holds %2 data bytes, more than its uncompressed size %3"),
                    hex(at), dataLength, s.uncompressedSize);
    // A stored section hands out its data with uncompressedSize as the
    // length, so the two must agree or readers would run past the data.
    if (s.compression == 0 && dataLength != s.uncompressedSize)
        return fail(sizeAt, QStringLiteral("stored section at %1 holds %2 data bytes but claims %3"), hex(at),
                    dataLength, s.uncompressedSize);
    if (s.compression == 1
        && (s.uncompressedSize > MaximumUncompressedSize
            || uint64_t(s.uncompressedSize) > uint64_t(dataLength) * MaximumInflateRatio + 1024))
        return fail(
            sizeAt,
            QStringLiteral("compressed section at %1 claims an impossible uncompressed size %2 for %3 bytes of data"),
            hex(at), s.uncompressedSize, dataLength);
    if (uint64_t(at) + s.sectionLength > size)
        return fail(at + SectionHeader::SectionLength::offset,
                    QStringLiteral("section at %1 is %2 bytes long and runs past the end of the file at %3"), hex(at),
                    s.sectionLength, hex(size));
    return true;
}

// The target records between the fixed part and the end of the header.
bool FirmwarePackageLayout::readTargets(ByteReader &file, size_t size, FirmwareSectionHeader &s)
{
    for (size_t r = s.fileOffset + SectionFixedSize; r < s.fileOffset + s.headerLength;) {
        FirmwareTargetRecord t;
        // Each record is read as 24 bytes whatever its length says.
        if (size - r < TargetRecordReadSize)
            return fail(r, QStringLiteral("target record at %1 is cut off by the end of the file"), hex(r));
        if (!t.read(file, r))
            return fail(r, QStringLiteral("target record at %1 cannot be read"), hex(r));
        if (t.recordLength < TargetRecord::MinimumLength || t.recordLength > TargetRecord::MaximumLength)
            return fail(r + TargetRecord::RecordLength::offset,
                        QStringLiteral("target record at %1 has length %2, not %3 to %4"), hex(r), t.recordLength,
                        TargetRecord::MinimumLength, TargetRecord::MaximumLength);
        if (t.targetKind >= 3)
            return fail(r + TargetRecord::TargetKind::offset,
                        QStringLiteral("target record at %1 has target kind %2, not below 3"), hex(r), t.targetKind);
        s.targets.push_back(t);
        r += t.recordLength;
    }
    return true;
}
