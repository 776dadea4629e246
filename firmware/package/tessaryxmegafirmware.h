#pragma once
// The firmware package of one model, read from "data-bd9e.bin" or
// "data-bdd2.bin": its sections as items for the loaders (the information
// record last) and the version checks that decide whether a unit is current.
// A package that cannot be read or checked is empty; errorString() says why.

#include "firmwareinforecord.h"
#include "tessaryapixmegafirmware.h"
#include "tessaryproducts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TessaryXmegaFirmware : public TessaryAPIXmegaFirmware {
public:
    // Room GetInternalVersions needs for four entries and the closing zero.
    static constexpr int InternalVersionsBufferSize = 96;
    static constexpr const char *DefaultReleaseVersion = TessaryProducts::ReleaseVersion;
    static constexpr const char *DirectoryVariable = "TESSARY_FIRMWARE_DIR";

    // Reads the model's package from packagePath(); the digest prefix
    // comes from the shared key store when the whole file is read.
    TessaryXmegaFirmware(uint16_t productId, bool headersOnly);
    // Reads the given file with the given 20-byte digest prefix (ignored when
    // headersOnly).
    TessaryXmegaFirmware(uint16_t productId, bool headersOnly, const QString &filePath, const QByteArray &digestPrefix);
    // Reads a package already in memory; `name` says in messages where it came
    // from. The items' data are `content`'s own bytes, not a copy: content made
    // with QByteArray::fromRawData must outlive the package.
    TessaryXmegaFirmware(uint16_t productId, bool headersOnly, const QByteArray &content,
                         const QByteArray &digestPrefix, const QString &name = QStringLiteral("in memory"));
    ~TessaryXmegaFirmware() override;

    TessaryXmegaFirmware(const TessaryXmegaFirmware &) = delete;
    TessaryXmegaFirmware &operator=(const TessaryXmegaFirmware &) = delete;

    // Where packages are looked for, in order: the folder of the executable
    // (a build tree, or a copy of the program beside its packages), then the
    // installed data folder (/usr/share/tessary-setup). $TESSARY_FIRMWARE_DIR,
    // when set, names the one folder to use instead.
    static QStringList packageDirectories();
    // The model's package in the first of packageDirectories() that holds it;
    // empty when none does or the product has no package.
    static QString packagePath(uint16_t productId);
    // "No firmware package for the Tessary 16 is installed: put the maker's
    // data-bd9e.bin in ... or ...": where the program looks, for the user.
    static QString noPackageSentence(uint16_t productId);

    int GetItemCount() override;
    const uint8_t *GetItemData(int index) override;
    uint32_t GetItemSize(int index) override;
    uint8_t GetItemChip(int index) override;
    uint32_t GetItemOffset(int index) override;

    QString GetReleaseVersion() const;
    bool GetInternalVersions(char *buffer, int length) const;
    bool MatchesInternalVersions(const char *text) const;
    bool MatchesImage(uint8_t imageId, uint32_t imageVersion, uint8_t chip, uint32_t offset, int *position) const;
    const FirmwareInfoRecord &Info() const { return m_info; }

    // The unit whose information record this is runs this package's firmware.
    bool IsUnitCurrent(const FirmwareInfoRecord &unitRecord);

    // The internal-versions text ("%02X:%02X:%08X:%08X" per entry, joined by
    // "-"); empty without entries.
    QByteArray internalVersionsText() const;
    uint16_t productId() const { return m_productId; }
    uint32_t chipId() const { return m_chipId; }
    bool isEmpty() const { return m_sections.empty(); }
    // Made by tessary-pack (its mark), not the maker's firmware.
    bool isSample() const { return m_sample; }
    // Why the package is empty; empty when it was read.
    QString errorString() const { return m_error; }

private:
    // The members every reading needs; an unknown product leaves the package empty.
    explicit TessaryXmegaFirmware(uint16_t productId);
    bool knownProduct() const;
    struct Section {
        uint32_t offset = 0;
        uint8_t chip = 0;
        uint8_t imageId = 0;
        uint32_t imageVersion = 0;
        uint8_t compression = 0;
        int kind = 0;
        // Into m_content, or into `inflated` once uncompressed; null when only
        // the headers were read.
        const uint8_t *data = nullptr;
        std::unique_ptr<uint8_t[]> inflated;
        uint32_t dataLength = 0;
        uint32_t uncompressedSize = 0;
        bool uncompressed = false;
    };

    void read(const QString &filePath, bool headersOnly, const QByteArray &digestPrefix);
    void checkAndLoad(const uint8_t *data, size_t size, bool headersOnly, const QByteArray &digestPrefix,
                      const QString &name);
    bool load(const uint8_t *data, size_t size, bool headersOnly, const QString &fileName);
    void buildInfo(const QByteArray &releaseVersion);
    bool ensureUncompressed(Section &section);
    void clear(const QString &error);

    uint16_t m_productId;
    uint32_t m_chipId;
    uint32_t m_infoOffset;
    // The package's bytes, shared, which the sections point into.
    QByteArray m_content;
    std::vector<Section> m_sections;
    FirmwareInfoRecord m_info;
    uint8_t m_infoBytes[FirmwareInfoRecord::Size] = {};
    QString m_error;
    bool m_sample = false;
};
