/*
 * Builds a firmware package from image files, or checks one and lists what it holds. Both commands
 * take their options as raw text, share the parsers that turn them into numbers, and load a key
 * file whose digest prefix is needed for the package digest. Building stops at the first problem
 * and writes its output last, whereas inspecting goes on past a wrong digest and reports what can
 * still be read. Listings and errors use separate buffered streams, so a listing is flushed before
 * an error is reported to keep the two in order.
 */
#include "packcommands.h"

#include "firmwarepackagelayout.h"
#include "firmwarepackagewriter.h"
#include "tessarykeystore.h"
#include "tessaryproducts.h"
#include "tessaryxmegafirmware.h"
#include "wholefile.h"

#include <QDir>
#include <QSet>
#include <QTextStream>

#include <vector>

namespace {

// Images larger than this cannot be a section of a package.
constexpr qint64 MaximumImageSize = FirmwarePackageLayout::MaximumUncompressedSize;

// One stream for the whole run: separate QTextStreams on stdout would each have a buffer of their
// own and could mix up the order of the text.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Returns the status it was given, so that a caller can report and leave in one statement. It
// flushes the error stream alone; text waiting in out() has to be flushed first by the caller.
int failure(int status, const QString &message)
{
    err() << "tessary-pack: " << message << "\n";
    err().flush();
    return status;
}

// toUpper() applies to the digits and not to the prefix, giving 0xBD9E and never 0XBD9E. digits is
// the least width, filled with zeros: hex(255, 8) is 0x000000FF, hex(255) is 0xFF.
QString hex(quint64 value, int digits = 0)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// "0x" followed by hexadecimal digits, or decimal digits.
bool parseNumber(const QString &text, quint64 maximum, quint64 &value)
{
    // A text that is no number, including a bare "0x", leaves ok false. The base is named, so a
    // leading zero does not mean octal: "010" is ten.
    bool ok = false;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toULongLong(&ok, 16);
    else
        value = text.toULongLong(&ok, 10);
    return ok && value <= maximum;
}

// Accepts a number that has a package file name in the layout. product is left as it was on
// failure.
bool parseProduct(const QString &text, uint16_t &product, QString &error)
{
    quint64 value = 0;
    // The range is tested before the cast; without that 0x1BD9E would lose its top bit and pass as
    // 0xBD9E.
    if (!parseNumber(text, 0xFFFF, value) || FirmwarePackageLayout::fileNameFor(uint16_t(value)).isEmpty()) {
        error = QStringLiteral("--product must be 0xBD9E (Tessary 16) or 0xBDD2 (Tessary 4), not \"%1\".").arg(text);
        return false;
    }
    product = uint16_t(value);
    return true;
}

// An empty path means the option was not given, and the usual key file is looked up. The reason
// for a failure stays in keys, where the caller reads it with errorString().
bool loadKeys(const QString &keysFile, TessaryKeyStore &keys)
{
    return keysFile.isEmpty() ? keys.loadDefault() : keys.load(keysFile);
}

// Takes one --image text apart and then reads the file it names into image.data. On failure error
// holds the sentence and image may be partly filled, so the caller must drop it.
bool parseImage(const QString &spec, FirmwarePackageImage &image, QString &error)
{
    const QString where = QStringLiteral("--image \"%1\"").arg(spec);
    QString file;
    // Zero is a valid chip, offset, id or version, so a missing field cannot be told from its
    // value and is tracked apart.
    bool haveChip = false, haveOffset = false, haveId = false, haveVersion = false;
    // Fields may come in any order, and a repeated one replaces the earlier value. As commas
    // separate the fields, a path holding a comma is cut in two.
    for (const QString &field : spec.split(QLatin1Char(','))) {
        if (field == QLatin1String("compress")) {
            image.compress = true;
            continue;
        }
        // The first equals sign splits the field, so a path may contain more of them.
        const int equals = field.indexOf(QLatin1Char('='));
        const QString key = field.left(equals);
        const QString value = field.mid(equals + 1);
        quint64 number = 0;
        // Tested after the split: with -1, left() and mid() both give the whole field, and neither
        // is used before this return.
        if (equals < 0) {
            error = QStringLiteral("%1: \"%2\" is not name=value or compress.").arg(where, field);
            return false;
        }
        if (key == QLatin1String("file")) {
            file = value;
            continue;
        }
        // Offset and version fill 32 bits, chip and image id 8. Checking against the limit makes
        // the casts below lossless: chip=0x100 is refused with "0 to 0xFF" instead of becoming
        // chip 0.
        quint64 maximum = 0xFFFFFFFFu;
        if (key == QLatin1String("chip") || key == QLatin1String("image-id"))
            maximum = 0xFF;
        else if (key != QLatin1String("offset") && key != QLatin1String("version")) {
            error = QStringLiteral("%1: unknown field \"%2\".").arg(where, key);
            return false;
        }
        if (!parseNumber(value, maximum, number)) {
            error = QStringLiteral("%1: %2 must be a number from 0 to %3 (decimal or 0x hexadecimal).")
                        .arg(where, key, hex(maximum));
            return false;
        }
        if (key == QLatin1String("chip")) {
            image.chip = uint8_t(number);
            haveChip = true;
        } else if (key == QLatin1String("image-id")) {
            image.imageId = uint8_t(number);
            haveId = true;
        } else if (key == QLatin1String("offset")) {
            image.offset = uint32_t(number);
            haveOffset = true;
        } else {
            image.imageVersion = uint32_t(number);
            haveVersion = true;
        }
    }
    if (!haveChip || !haveOffset || !haveId || !haveVersion || file.isEmpty()) {
        error = QStringLiteral("%1: chip, offset, image-id, version and file are all needed.").arg(where);
        return false;
    }
    QString why;
    // The file is read last, once all the fields are known to be good, and never beyond the
    // largest size a section can have.
    switch (WholeFile::read(file, MaximumImageSize, &image.data, &why)) {
    case WholeFile::Read:
        break;
    case WholeFile::TooLarge:
        error = QStringLiteral("%1: %2 is larger than %3 bytes.").arg(where, file).arg(MaximumImageSize);
        return false;
    case WholeFile::Unreadable:
        error = QStringLiteral("%1: cannot read %2: %3.").arg(where, file, why);
        return false;
    }
    if (image.data.isEmpty()) {
        error = QStringLiteral("%1: %2 is empty.").arg(where, file);
        return false;
    }
    return true;
}

QString compressionName(uint8_t compression)
{
    return compression == 1 ? QStringLiteral("zlib") : QStringLiteral("stored");
}

} // namespace

// Checks the request in the order options, images, keys, and touches the output once the package
// is complete in memory. A refused request therefore leaves an existing output file alone.
int packBuild(const PackBuildRequest &request)
{
    uint16_t product = 0;
    QString error;
    if (request.product.isEmpty())
        return failure(PackExitUsage, QStringLiteral("build needs --product."));
    if (!parseProduct(request.product, product, error))
        return failure(PackExitUsage, error);
    if (request.release.isEmpty())
        return failure(PackExitUsage, QStringLiteral("build needs --release."));
    if (request.images.isEmpty())
        return failure(PackExitUsage, QStringLiteral("build needs at least one --image."));
    if (request.output.isEmpty())
        return failure(PackExitUsage, QStringLiteral("build needs -o FILE."));

    std::vector<FirmwarePackageImage> images;
    // Image ids must be unique within a package; the set remembers those of the images already
    // taken.
    QSet<int> ids;
    for (const QString &spec : request.images) {
        FirmwarePackageImage image;
        if (!parseImage(spec, image, error))
            return failure(PackExitUsage, error);
        if (ids.contains(image.imageId))
            return failure(PackExitUsage, QStringLiteral("image id %1 is given twice.").arg(image.imageId));
        ids.insert(image.imageId);
        images.push_back(image);
    }

    TessaryKeyStore keys;
    if (!loadKeys(request.keysFile, keys))
        return failure(PackExitUsage, keys.errorString());

    QByteArray package;
    // The digest prefix comes from the key file, so a package passes the digest check of inspect
    // when that uses the same prefix.
    if (!FirmwarePackageWriter::build(product, images, request.release.toUtf8(), keys.packageDigestPrefix(), package,
                                      error))
        return failure(PackExitUsage, error + QLatin1Char('.'));

    // The input was good, so a failed write is not a usage error and gets status 1.
    if (!WholeFile::write(request.output, package, &error))
        return failure(PackExitBroken,
                       QStringLiteral("cannot write %1: %2; nothing was written.").arg(request.output, error));
    out() << "Wrote " << request.output << " (" << package.size() << " bytes, " << images.size()
          << (images.size() == 1 ? " image" : " images") << ", product " << hex(product, 4) << ").\n";
    return PackExitOk;
}

// Prints the sections first and then, for each product, what the firmware reader makes of them.
// status starts as success and is turned to broken by a fault that does not stop the listing;
// unusable arguments, an unreadable or too short file and a broken layout return at once.
int packInspect(const PackInspectRequest &request)
{
    // Filled from --product here, or from the targets found in the file further down.
    std::vector<uint16_t> products;
    QString error;
    if (!request.product.isEmpty()) {
        uint16_t product = 0;
        if (!parseProduct(request.product, product, error))
            return failure(PackExitUsage, error);
        products.push_back(product);
    }

    // Mapped, not read: a package is read once here, and reading it into fresh
    // memory can cost more than its digest.
    WholeFile::MappedFile mapped;
    switch (mapped.open(request.file, FirmwarePackageLayout::MaximumFileSize, &error)) {
    case WholeFile::Read:
        break;
    case WholeFile::TooLarge:
        return failure(PackExitBroken, QStringLiteral("%1 is too large to be a package.").arg(request.file));
    case WholeFile::Unreadable:
        return failure(PackExitBroken, QStringLiteral("cannot read %1: %2.").arg(request.file, error));
    }
    const QByteArray content = mapped.bytes();
    // constData() matters: data() on a shared or mapped array could copy the whole package first.
    const auto *bytes = reinterpret_cast<const uint8_t *>(content.constData());
    const size_t size = size_t(content.size());

    TessaryKeyStore keys;
    if (!loadKeys(request.keysFile, keys))
        return failure(PackExitUsage, keys.errorString());

    int status = PackExitOk;
    out() << "File: " << request.file << " (" << size << " bytes)\n";
    // A file of exactly the minimum size is refused too, which is why the message says "longer
    // than".
    if (size <= FirmwarePackageLayout::MinimumFullSize) {
        out() << "Digest: not checked\n";
        out().flush();
        return failure(PackExitBroken,
                       QStringLiteral("%1 is broken: a package is longer than %2 bytes, this file has %3.")
                           .arg(request.file)
                           .arg(FirmwarePackageLayout::MinimumFullSize)
                           .arg(size));
    }
    // A mismatch is kept for later, as the section list is of use even then.
    const bool digestOk = FirmwarePackageLayout::digestMatches(keys.packageDigestPrefix(), bytes, size);
    out() << "Digest: " << (digestOk ? "valid" : "DOES NOT MATCH") << "\n";

    FirmwarePackageLayout layout;
    const bool parsed = layout.parse(bytes, size);
    // A broken layout still shows the sections read before the fault.
    const auto &sections = parsed ? layout.sections() : layout.sectionsBeforeFault();
    out() << "Sections:\n";
    for (size_t i = 0; i < sections.size(); ++i) {
        const FirmwareSectionHeader &s = sections[i];
        out() << "  " << i << ": at " << hex(s.fileOffset) << ", " << s.sectionLength << " bytes, kind " << s.kind()
              << ", " << compressionName(s.compression) << ", data " << s.dataLength() << " bytes, uncompressed "
              << s.uncompressedSize << " bytes, image version " << hex(s.imageVersion, 8) << "\n";
        for (const FirmwareTargetRecord &t : s.targets)
            out() << "       target " << hex(t.chipId, 8) << " kind " << t.targetKind << ": chip " << t.chip
                  << ", offset " << hex(t.offset, 8) << ", image id " << t.imageId << "\n";
    }
    // The listing has to be out before any of the failures below writes to the error stream.
    out().flush();
    if (!parsed) {
        return failure(PackExitBroken, QStringLiteral("%1 is broken at offset %2: %3.")
                                           .arg(request.file, hex(layout.errorOffset()), layout.errorString()));
    }
    if (!digestOk)
        status = failure(
            PackExitBroken,
            QStringLiteral("%1 is broken: its digest does not match its contents (or the key file %2 is not the one it "
                           "was made with).")
                .arg(request.file, keys.path()));

    if (products.empty()) {
        // Without --product the file decides: a product is taken when some section has a target
        // for its chip id. The break keeps a product with several such sections from being listed
        // twice.
        for (uint16_t product : {uint16_t(UsbProductTessary16), uint16_t(UsbProductTessary4)}) {
            for (const FirmwareSectionHeader &s : layout.sections()) {
                if (s.targetFor(FirmwarePackageLayout::chipIdFor(product)) >= 0) {
                    products.push_back(product);
                    break;
                }
            }
        }
    }
    // The loop below then has nothing to go through, and the function ends with this status.
    if (products.empty())
        status = failure(PackExitBroken,
                         QStringLiteral("%1 holds no firmware for a Tessary 16 (0xBD9E) or a Tessary 4 (0xBDD2).")
                             .arg(request.file));
    for (uint16_t product : products) {
        // Read as the updaters read it, headers only when the digest fails so
        // that the listing still shows what the file claims.
        TessaryXmegaFirmware firmware(product, !digestOk, content, keys.packageDigestPrefix(), request.file);
        out() << "Product " << hex(product, 4) << ":\n";
        if (firmware.isEmpty()) {
            out() << "  no firmware: " << firmware.errorString() << "\n";
            out().flush();
            // Set by hand because the reason went into the listing and not through failure(). The
            // next product is still tried.
            status = PackExitBroken;
            continue;
        }
        // The last item is the information record, so of 3 items just 0 and 1 are image data.
        const int items = firmware.GetItemCount();
        for (int i = 0; i < items; ++i) {
            const uint32_t itemSize = firmware.GetItemSize(i);
            out() << "  item " << i << ": chip " << firmware.GetItemChip(i) << ", offset "
                  << hex(firmware.GetItemOffset(i), 8) << ", " << itemSize << " bytes"
                  << (i == items - 1 ? " (information record)" : "") << "\n";
            // The data is tried only under a valid digest, since otherwise the firmware was opened
            // for its headers alone. A size of 0 counts as failed, and the remaining items are
            // still listed.
            if (digestOk && i < items - 1 && (itemSize == 0 || !firmware.GetItemData(i))) {
                out().flush();
                status =
                    failure(PackExitBroken, QStringLiteral("%1 is broken: the data of item %2 cannot be uncompressed.")
                                                .arg(request.file)
                                                .arg(i));
            }
        }
        out() << "  release version: " << firmware.GetReleaseVersion() << "\n";
        out() << "  internal versions: " << QString::fromLatin1(firmware.internalVersionsText()) << "\n";
        out() << "  made by: "
              << (firmware.isSample() ? "tessary-pack (a sample package, not the maker's firmware)"
                                      : "not tessary-pack (no sample mark)")
              << "\n";
    }
    out().flush();
    return status;
}
