#include "firmwarepackagewriter.h"

#include "bytewriter.h"
#include "firmwareinforecord.h"
#include "firmwarepackagelayout.h"

#include <zlib.h>

namespace {

// Header: the fixed part and one whole target record.
constexpr uint16_t HeaderLength = FirmwarePackageLayout::MinimumHeaderLength;

void appendSection(QByteArray &out, uint32_t chipId, uint8_t flags, const FirmwarePackageImage &image,
                   const QByteArray &payload)
{
    FirmwareSectionHeader header;
    header.sectionLength = uint32_t(HeaderLength + payload.size());
    header.headerLength = HeaderLength;
    header.compression = image.compress ? 1 : 0;
    header.flags = flags;
    header.uncompressedSize = uint32_t(image.data.size());
    header.imageVersion = image.imageVersion;
    FirmwareTargetRecord target;
    target.recordLength = FirmwarePackageFormat::TargetRecord::MaximumLength;
    target.offset = image.offset;
    target.chip = image.chip;
    target.imageId = image.imageId;
    target.targetKind = FirmwarePackageLayout::TargetKindUnit;
    target.chipId = chipId;
    ByteWriter writer(out);
    header.append(writer, FirmwarePackageLayout::SectionMagic);
    target.append(writer);
    writer.bytes(payload);
}

} // namespace

bool FirmwarePackageWriter::build(uint16_t productId, const std::vector<FirmwarePackageImage> &images,
                                  const QByteArray &releaseVersion, const QByteArray &digestPrefix, QByteArray &package,
                                  QString &error)
{
    package.clear();
    if (FirmwarePackageLayout::fileNameFor(productId).isEmpty()) {
        error = QStringLiteral("0x%1 is not a Tessary product identifier").arg(productId, 4, 16, QLatin1Char('0'));
        return false;
    }
    if (images.empty()) {
        error = QStringLiteral("a package needs at least one image");
        return false;
    }
    if (images.size() > size_t(FirmwareInfoRecord::MaximumEntries)) {
        error = QStringLiteral("a package holds at most %1 images").arg(FirmwareInfoRecord::MaximumEntries);
        return false;
    }
    if (releaseVersion.isEmpty() || releaseVersion.size() > MaximumReleaseLength || releaseVersion.contains('\0')) {
        error = QStringLiteral("the release version must be 1 to %1 characters").arg(MaximumReleaseLength);
        return false;
    }
    if (digestPrefix.size() != 20) {
        error = QStringLiteral("the package digest prefix must be 20 bytes");
        return false;
    }

    const uint32_t chipId = FirmwarePackageLayout::chipIdFor(productId);
    QByteArray out(int(FirmwarePackageLayout::DigestSize), '\0');
    for (const FirmwarePackageImage &image : images) {
        if (image.data.isEmpty()) {
            error = QStringLiteral("image %1 is empty").arg(image.imageId);
            return false;
        }
        QByteArray payload = image.data;
        if (image.compress) {
            uLongf length = compressBound(uLong(image.data.size()));
            payload.resize(int(length));
            if (compress2(reinterpret_cast<Bytef *>(payload.data()), &length,
                          reinterpret_cast<const Bytef *>(image.data.constData()), uLong(image.data.size()),
                          Z_BEST_COMPRESSION)
                != Z_OK) {
                error = QStringLiteral("image %1 could not be compressed").arg(image.imageId);
                return false;
            }
            payload.resize(int(length));
        }
        if (image.compress && payload.size() > image.data.size()) {
            // Data that does not shrink is stored: a section never holds more
            // bytes than its image, or no reader would take the package.
            FirmwarePackageImage stored = image;
            stored.compress = false;
            appendSection(out, chipId, 0, stored, image.data);
            continue;
        }
        appendSection(out, chipId, 0, image, payload);
    }

    // The release version travels in a kind-2 section: set apart from the
    // items, it carries only this text.
    FirmwarePackageImage release;
    release.data = releaseVersion.leftJustified(FirmwareInfoRecord::ReleaseVersionSize, '\0');
    appendSection(out, chipId, 2, release, release.data);
    // Everything written here is a sample: the maker's packages come from the maker.
    FirmwarePackageImage mark;
    mark.data = QByteArray(FirmwarePackageLayout::SampleMark);
    appendSection(out, chipId, 2, mark, mark.data);

    const QByteArray digest = FirmwarePackageLayout::computeDigest(
        digestPrefix, reinterpret_cast<const uint8_t *>(out.constData()), size_t(out.size()));
    out.replace(0, digest.size(), digest);
    package = out;
    return true;
}
