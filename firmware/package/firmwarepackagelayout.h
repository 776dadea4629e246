#pragma once
// The structure of a firmware package file: a 32-byte digest, then sections
// with their target records. Parses untrusted bytes (every length and offset
// is checked against the file before use) and says what is broken and where;
// TessaryXmegaFirmware and tessary-pack share it.

#include "firmwarepackageformat.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tessaryproducts.h"

struct FirmwareTargetRecord {
    size_t fileOffset = 0;
    uint16_t recordLength = 0;
    uint32_t offset = 0;
    uint8_t chip = 0;
    uint8_t imageId = 0;
    uint16_t targetKind = 0;
    uint32_t chipId = 0;

    // Reads the fields of the record at `at` and sets fileOffset.
    bool read(ByteReader &file, size_t at);
    // Appends the record: its fields, then zeros up to recordLength.
    void append(ByteWriter &out) const;
};

struct FirmwareSectionHeader {
    size_t fileOffset = 0;
    uint32_t sectionLength = 0;
    uint16_t headerLength = 0;
    uint8_t compression = 0;
    uint8_t flags = 0;
    uint32_t uncompressedSize = 0;
    uint32_t imageVersion = 0;
    std::vector<FirmwareTargetRecord> targets;

    // 1 when flags bit 0 is set, else 2 when bit 1 is set, else 0.
    int kind() const { return (flags & 1) ? 1 : (flags & 2) ? 2 : 0; }
    size_t dataOffset() const { return fileOffset + headerLength; }
    uint32_t dataLength() const { return sectionLength - headerLength; }
    // Index of the first record of kind 1 for this chip id, or -1.
    int targetFor(uint32_t chipId) const;

    // Reads the fixed part of the header at `at` and sets fileOffset; the
    // magic is handed out rather than kept.
    bool read(ByteReader &file, size_t at, uint16_t &magic);
    // Appends the fixed part of the header (no target records).
    void append(ByteWriter &out, uint16_t magic) const;
};

class FirmwarePackageLayout {
public:
    static constexpr size_t DigestSize = 32;
    static constexpr size_t SectionsStart = 32;
    // A file must be longer than this to be read with its data.
    static constexpr size_t MinimumFullSize = 72;
    static constexpr uint16_t SectionMagic = 0xBDBD;
    static constexpr size_t SectionFixedSize = FirmwarePackageFormat::SectionHeader::Size;
    // The fixed part and one whole target record.
    static constexpr uint16_t MinimumHeaderLength =
        SectionFixedSize + FirmwarePackageFormat::TargetRecord::MaximumLength;
    static constexpr size_t TargetRecordReadSize = FirmwarePackageFormat::TargetRecord::MaximumLength;
    static constexpr uint16_t TargetKindUnit = 1;
    // The text of the kind-2 section by which tessary-pack marks every package
    // it makes: kind-2 sections never reach a unit, so the mark changes
    // nothing a unit reads, and a reader tells a sample from the maker's file.
    static constexpr char SampleMark[] = "made by tessary-pack: a sample, not the maker's firmware";
    // zlib cannot expand data by more than about 1032:1; a larger claimed size
    // is forged and would only make us allocate memory for nothing.
    static constexpr uint64_t MaximumInflateRatio = 1032;
    // No package comes near this; a larger file is refused before it is read.
    static constexpr qint64 MaximumFileSize = 512ll * 1024 * 1024;
    static constexpr uint32_t MaximumUncompressedSize = 256u * 1024 * 1024;

    // 0x1EDB0000 + the USB product identifier.
    static uint32_t chipIdFor(uint16_t productId) { return TessaryProducts::chipIdFor(productId); }
    // "data-bd9e.bin", "data-bdd2.bin", or empty for another product.
    static QString fileNameFor(uint16_t productId);
    // 0x3BC0000, 0x710000, or 0 for another product.
    static uint32_t infoOffsetFor(uint16_t productId);

    // SHA-256 of prefix followed by data[32..size).
    static QByteArray computeDigest(const QByteArray &prefix, const uint8_t *data, size_t size);
    static bool digestMatches(const QByteArray &prefix, const uint8_t *data, size_t size);

    // Walks every section from offset 32. On the first fault returns false,
    // keeps no section and sets errorString() and errorOffset().
    bool parse(const uint8_t *data, size_t size);

    const std::vector<FirmwareSectionHeader> &sections() const { return m_sections; }
    // After a failed parse: the sections that were whole before the fault.
    const std::vector<FirmwareSectionHeader> &sectionsBeforeFault() const { return m_beforeFault; }
    QString errorString() const { return m_error; }
    size_t errorOffset() const { return m_errorOffset; }

private:
    // Fills the error's %1, %2, ... with the values in turn.
    template <typename... Values>
    bool fail(size_t offset, QString error, const Values &...values)
    {
        ((error = error.arg(values)), ...);
        return fault(offset, error);
    }
    bool fault(size_t offset, const QString &error);
    bool readHeader(ByteReader &file, size_t size, size_t at, FirmwareSectionHeader &s);
    bool readTargets(ByteReader &file, size_t size, FirmwareSectionHeader &s);

    std::vector<FirmwareSectionHeader> m_sections;
    std::vector<FirmwareSectionHeader> m_beforeFault;
    QString m_error;
    size_t m_errorOffset = 0;
};
