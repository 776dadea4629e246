#include "firmwarepackagelayout.h"

#include "bytereader.h"
#include "tessaryproducts.h"

#include <QCryptographicHash>

#include <algorithm>

namespace
{

QString hex(uint64_t value)
{
    // Only the digits are upper-cased, not the prefix: 48573 gives 0xBDBD.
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
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(prefix);
    // Fed in pieces: addData takes an int length.
    for (size_t pos = SectionsStart; pos < size;) {
        // 1 GiB fits an int, and the split does not alter the result because the hash sees the
        // same bytes in the same order.
        const size_t piece = std::min<size_t>(size - pos, 1u << 30);
        hash.addData(reinterpret_cast<const char *>(data + pos), int(piece));
        pos += piece;
    }
    return hash.result();
}

bool FirmwarePackageLayout::digestMatches(const QByteArray &prefix, const uint8_t *data, size_t size)
{
    // Copying the stored digest takes 32 bytes, so a shorter input must be turned away first.
    if (size < DigestSize)
        return false;
    const QByteArray stored(reinterpret_cast<const char *>(data), int(DigestSize));
    return computeDigest(prefix, data, size) == stored;
}

bool FirmwarePackageLayout::fail(size_t offset, const QString &error)
{
    m_beforeFault = std::move(m_sections);
    m_sections.clear();
    m_errorOffset = offset;
    m_error = error;
    return false;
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
        s.fileOffset = at;
        uint16_t magic = 0;
        if (size - at < SectionFixedSize)
            return fail(at,
                QStringLiteral("section header at %1 is cut off by the end of the file (%2 bytes of 24)")
                    .arg(hex(at))
                    .arg(size - at));
        file.seek(at);
        file.u16be(magic);
        file.skip(6);
        file.u32be(s.sectionLength);
        file.u16be(s.headerLength);
        file.u8(s.compression);
        file.u8(s.flags);
        file.u32be(s.uncompressedSize);
        file.u32be(s.imageVersion);
        if (!file.ok())
            return fail(at, QStringLiteral("section header at %1 cannot be read").arg(hex(at)));
        if (magic != SectionMagic)
            return fail(at, QStringLiteral("section at %1 has magic %2, not 0xBDBD").arg(hex(at), hex(magic)));
        if (s.headerLength < MinimumHeaderLength)
            return fail(at + 12,
                QStringLiteral("section at %1 has a header length of %2, below 48").arg(hex(at)).arg(s.headerLength));
        if (s.headerLength >= s.sectionLength)
            return fail(at + 8,
                QStringLiteral("section at %1 has a header length of %2, not below its section length %3")
                    .arg(hex(at))
                    .arg(s.headerLength)
                    .arg(s.sectionLength));
        if (s.compression > 1)
            return fail(
                at + 14, QStringLiteral("section at %1 has unknown compression %2").arg(hex(at)).arg(s.compression));
        const uint32_t dataLength = s.dataLength();
        if (dataLength > s.uncompressedSize)
            return fail(at + 16,
                QStringLiteral("section at %1 holds %2 data bytes, more than its uncompressed size %3")
                    .arg(hex(at))
                    .arg(dataLength)
                    .arg(s.uncompressedSize));
        // A stored section hands out its data with uncompressedSize as the
        // length, so the two must agree or readers would run past the data.
        if (s.compression == 0 && dataLength != s.uncompressedSize)
            return fail(at + 16,
                QStringLiteral("stored section at %1 holds %2 data bytes but claims %3")
                    .arg(hex(at))
                    .arg(dataLength)
                    .arg(s.uncompressedSize));
        if (s.compression == 1
            && (s.uncompressedSize > MaximumUncompressedSize
                || uint64_t(s.uncompressedSize) > uint64_t(dataLength) * MaximumInflateRatio + 1024))
            return fail(at + 16,
                QStringLiteral(
                    "compressed section at %1 claims an impossible uncompressed size %2 for %3 bytes of data")
                    .arg(hex(at))
                    .arg(s.uncompressedSize)
                    .arg(dataLength));
        const uint64_t end = uint64_t(at) + s.sectionLength;
        if (end > size)
            return fail(at + 8,
                QStringLiteral("section at %1 is %2 bytes long and runs past the end of the file at %3")
                    .arg(hex(at))
                    .arg(s.sectionLength)
                    .arg(hex(size)));

        for (size_t r = at + SectionFixedSize; r < at + s.headerLength;) {
            FirmwareTargetRecord t;
            t.fileOffset = r;
            // Each record is read as 24 bytes whatever its length says.
            if (size - r < TargetRecordReadSize)
                return fail(r, QStringLiteral("target record at %1 is cut off by the end of the file").arg(hex(r)));
            file.seek(r);
            file.skip(2);
            file.u16be(t.recordLength);
            file.u32be(t.offset);
            file.u8(t.chip);
            file.u8(t.imageId);
            file.u16be(t.targetKind);
            file.u32be(t.chipId);
            if (!file.ok())
                return fail(r, QStringLiteral("target record at %1 cannot be read").arg(hex(r)));
            if (t.recordLength < 16 || t.recordLength > 24)
                return fail(r + 2,
                    QStringLiteral("target record at %1 has length %2, not 16 to 24").arg(hex(r)).arg(t.recordLength));
            if (t.targetKind >= 3)
                return fail(r + 10,
                    QStringLiteral("target record at %1 has target kind %2, not below 3")
                        .arg(hex(r))
                        .arg(t.targetKind));
            s.targets.push_back(t);
            r += t.recordLength;
        }
        m_sections.push_back(std::move(s));
        at = size_t(end);
    }
    return true;
}
