#include "tessaryxmegafirmware.h"

#include "firmwarepackagelayout.h"
#include "tessarykeystore.h"
#include "wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <new>

#include <zlib.h>

TessaryXmegaFirmware::TessaryXmegaFirmware(uint16_t productId)
    : m_productId(productId)
    , m_chipId(FirmwarePackageLayout::chipIdFor(productId))
    , m_infoOffset(FirmwarePackageLayout::infoOffsetFor(productId))
{
    if (!knownProduct())
        clear(QStringLiteral("There is no firmware package for product 0x%1.").arg(productId, 4, 16, QLatin1Char('0')));
}

bool TessaryXmegaFirmware::knownProduct() const
{
    return !FirmwarePackageLayout::fileNameFor(m_productId).isEmpty();
}

TessaryXmegaFirmware::TessaryXmegaFirmware(uint16_t productId, bool headersOnly) : TessaryXmegaFirmware(productId)
{
    if (!knownProduct())
        return;
    QByteArray prefix;
    if (!headersOnly) {
        const TessaryKeyStore &keys = TessaryKeyStore::shared();
        if (!keys.isLoaded()) {
            clear(keys.errorString());
            return;
        }
        prefix = keys.packageDigestPrefix();
    }
    const QString path = packagePath(productId);
    if (path.isEmpty()) {
        QStringList folders;
        for (const QString &folder : packageDirectories())
            folders << QDir::toNativeSeparators(folder);
        clear(QStringLiteral("The firmware package %1 is not in %2.")
                  .arg(FirmwarePackageLayout::fileNameFor(productId), folders.join(QStringLiteral(" or "))));
        return;
    }
    read(path, headersOnly, prefix);
}

TessaryXmegaFirmware::TessaryXmegaFirmware(uint16_t productId, bool headersOnly, const QString &filePath,
                                           const QByteArray &digestPrefix)
    : TessaryXmegaFirmware(productId)
{
    if (!knownProduct())
        return;
    read(filePath, headersOnly, digestPrefix);
}

TessaryXmegaFirmware::TessaryXmegaFirmware(uint16_t productId, bool headersOnly, const QByteArray &content,
                                           const QByteArray &digestPrefix, const QString &name)
    : TessaryXmegaFirmware(productId)
{
    if (!knownProduct())
        return;
    if (!headersOnly)
        m_content = content;
    checkAndLoad(reinterpret_cast<const uint8_t *>(content.constData()), size_t(content.size()), headersOnly,
                 digestPrefix, name);
}

TessaryXmegaFirmware::~TessaryXmegaFirmware() = default;

QStringList TessaryXmegaFirmware::packageDirectories()
{
    const QString fromEnvironment = qEnvironmentVariable(DirectoryVariable);
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment};
    return {TessaryKeyStore::executableDirectory(), QStringLiteral(TESSARY_DATA_DIR)};
}

QString TessaryXmegaFirmware::noPackageSentence(uint16_t productId)
{
    QStringList folders;
    for (const QString &folder : packageDirectories())
        folders << QDir::toNativeSeparators(folder);
    const TessaryProduct *product = TessaryProducts::forUsbProduct(productId);
    return QStringLiteral("No firmware package for the %1 is installed: put the maker's %2 in %3.")
        .arg(product ? QString::fromLatin1(product->name) : QStringLiteral("unit"),
             FirmwarePackageLayout::fileNameFor(productId), folders.join(QStringLiteral(" or ")));
}

QString TessaryXmegaFirmware::packagePath(uint16_t productId)
{
    const QString name = FirmwarePackageLayout::fileNameFor(productId);
    if (name.isEmpty())
        return QString();
    for (const QString &folder : packageDirectories()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

void TessaryXmegaFirmware::clear(const QString &error)
{
    m_sections.clear();
    m_content.clear();
    m_sample = false;
    m_info = FirmwareInfoRecord();
    std::memset(m_infoBytes, 0, sizeof m_infoBytes);
    m_error = error;
}

void TessaryXmegaFirmware::read(const QString &filePath, bool headersOnly, const QByteArray &digestPrefix)
{
    const QString name = QDir::toNativeSeparators(filePath);
    QFile file(filePath);
    if (!file.exists()) {
        clear(QStringLiteral("The firmware package %1 does not exist.").arg(name));
        return;
    }
    // A FIFO or a device in its place would make the open or the read wait for ever.
    const QString problem = WholeFile::sourceProblem(filePath);
    if (!problem.isEmpty()) {
        clear(QStringLiteral("The firmware package %1 cannot be read: %2.").arg(name, problem));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        clear(QStringLiteral("The firmware package %1 cannot be read: %2.").arg(name, file.errorString()));
        return;
    }
    const qint64 size = file.size();
    if (size > FirmwarePackageLayout::MaximumFileSize) {
        clear(QStringLiteral("The firmware package %1 is too large to be a package.").arg(name));
        return;
    }

    if (headersOnly && size > 0) {
        // A version check touches only the headers: map the file, read nothing else.
        if (const uchar *mapped = file.map(0, size)) {
            load(mapped, size_t(size), true, name);
            file.unmap(const_cast<uchar *>(mapped));
            return;
        }
    }
    const QByteArray content = file.read(size);
    if (content.size() != size || file.error() != QFileDevice::NoError) {
        clear(QStringLiteral("The firmware package %1 cannot be read completely.").arg(name));
        return;
    }
    // Kept only when the sections point into it, as for a package in memory.
    if (!headersOnly)
        m_content = content;
    checkAndLoad(reinterpret_cast<const uint8_t *>(content.constData()), size_t(content.size()), headersOnly,
                 digestPrefix, name);
}

void TessaryXmegaFirmware::checkAndLoad(const uint8_t *bytes, size_t size, bool headersOnly,
                                        const QByteArray &digestPrefix, const QString &name)
{
    if (!headersOnly) {
        if (size <= FirmwarePackageLayout::MinimumFullSize) {
            clear(QStringLiteral("The firmware package %1 is too short (%2 bytes).").arg(name).arg(size));
            return;
        }
        if (digestPrefix.size() != TessaryKeyStore::KeyLength) {
            clear(QStringLiteral("The firmware package %1 cannot be checked: no package key.").arg(name));
            return;
        }
        if (!FirmwarePackageLayout::digestMatches(digestPrefix, bytes, size)) {
            clear(QStringLiteral("The firmware package %1 is damaged: its digest does not match.").arg(name));
            return;
        }
    }
    load(bytes, size, headersOnly, name);
}

bool TessaryXmegaFirmware::load(const uint8_t *data, size_t size, bool headersOnly, const QString &fileName)
{
    FirmwarePackageLayout layout;
    if (!layout.parse(data, size)) {
        clear(QStringLiteral("The firmware package %1 is damaged at offset 0x%2: %3.")
                  .arg(fileName)
                  .arg(QString::number(qulonglong(layout.errorOffset()), 16).toUpper())
                  .arg(layout.errorString()));
        return false;
    }

    for (const FirmwareSectionHeader &header : layout.sections()) {
        const int match = header.targetFor(m_chipId);
        if (match < 0)
            continue;
        const FirmwareTargetRecord &target = header.targets[size_t(match)];
        // The parser has checked that the data lie inside the file.
        const uint8_t *sectionData = data + header.dataOffset();
        // A kind-2 section is set apart: nothing of this program reads it,
        // whatever it holds.
        if (header.kind() == 2) {
            const QByteArray mark(FirmwarePackageLayout::SampleMark);
            if (header.compression == 0 && header.dataLength() >= uint32_t(mark.size())
                && std::memcmp(sectionData, mark.constData(), size_t(mark.size())) == 0)
                m_sample = true;
            continue;
        }
        Section s;
        s.offset = target.offset;
        s.chip = target.chip;
        s.imageId = target.imageId;
        s.imageVersion = header.imageVersion;
        s.compression = header.compression;
        s.kind = header.kind();
        s.uncompressedSize = header.uncompressedSize;
        s.uncompressed = header.compression == 0;
        // The data stay where they were read: a copy would cost as much again
        // in fresh memory as the file.
        if (!headersOnly) {
            s.dataLength = header.dataLength();
            s.data = sectionData;
        }
        m_sections.push_back(std::move(s));
    }
    if (m_sections.empty()) {
        clear(QStringLiteral("The firmware package %1 holds no firmware for this model.").arg(fileName));
        return false;
    }
    // Packages carry no release version of their own: every package reports the same.
    buildInfo(DefaultReleaseVersion);
    m_error.clear();
    return true;
}

void TessaryXmegaFirmware::buildInfo(const QByteArray &releaseVersion)
{
    m_info = FirmwareInfoRecord();
    m_info.magic = FirmwareInfoRecord::Magic;
    std::memcpy(m_info.releaseVersion, releaseVersion.constData(),
                size_t(std::min<int>(releaseVersion.size(), FirmwareInfoRecord::ReleaseVersionSize - 1)));
    for (const Section &s : m_sections) {
        // The record has room for four images; further sections are still items.
        if (m_info.entryCount >= FirmwareInfoRecord::MaximumEntries)
            break;
        FirmwareImageEntry &e = m_info.entries[m_info.entryCount++];
        e.imageId = s.imageId;
        e.chip = s.chip;
        e.offset = s.offset;
        e.imageVersion = s.imageVersion;
    }
    m_info.toBytes(m_infoBytes);
}

bool TessaryXmegaFirmware::ensureUncompressed(Section &section)
{
    if (section.uncompressed)
        return true;
    if (!section.data)
        return false;
    const uLongf capacity = uLongf(section.uncompressedSize) + 1;
    std::unique_ptr<uint8_t[]> inflated(new (std::nothrow) uint8_t[capacity]);
    if (!inflated)
        return false;
    uLongf length = capacity;
    if (uncompress(inflated.get(), &length, section.data, uLong(section.dataLength)) != Z_OK
        || length != section.uncompressedSize)
        return false;
    section.data = inflated.get();
    section.inflated = std::move(inflated);
    section.dataLength = section.uncompressedSize;
    section.uncompressed = true;
    return true;
}

int TessaryXmegaFirmware::GetItemCount()
{
    return m_sections.empty() ? 0 : int(m_sections.size()) + 1;
}

const uint8_t *TessaryXmegaFirmware::GetItemData(int index)
{
    const int sections = int(m_sections.size());
    if (m_sections.empty() || index < 0 || index > sections)
        return nullptr;
    if (index == sections)
        return m_infoBytes;
    Section &s = m_sections[size_t(index)];
    return ensureUncompressed(s) ? s.data : nullptr;
}

uint32_t TessaryXmegaFirmware::GetItemSize(int index)
{
    const int sections = int(m_sections.size());
    if (m_sections.empty() || index < 0 || index > sections)
        return 0;
    if (index == sections)
        return FirmwareInfoRecord::Size;
    Section &s = m_sections[size_t(index)];
    // A headers-only package has sizes but no data to hand out.
    if (!s.data)
        return s.uncompressedSize;
    return ensureUncompressed(s) ? s.uncompressedSize : 0;
}

uint8_t TessaryXmegaFirmware::GetItemChip(int index)
{
    if (index < 0 || index >= int(m_sections.size()))
        return 0;
    return m_sections[size_t(index)].chip;
}

uint32_t TessaryXmegaFirmware::GetItemOffset(int index)
{
    const int sections = int(m_sections.size());
    if (m_sections.empty() || index < 0 || index > sections)
        return 0;
    if (index == sections)
        return m_infoOffset;
    return m_sections[size_t(index)].offset;
}

QString TessaryXmegaFirmware::GetReleaseVersion() const
{
    if (m_sections.empty())
        return QString();
    return QString::fromLatin1(m_info.releaseVersion,
                               int(qstrnlen(m_info.releaseVersion, FirmwareInfoRecord::ReleaseVersionSize - 1)));
}

QByteArray TessaryXmegaFirmware::internalVersionsText() const
{
    if (!m_info.isValid())
        return QByteArray();
    QByteArray text;
    for (int i = 0; i < m_info.entryCount; ++i) {
        const FirmwareImageEntry &e = m_info.entries[i];
        char group[32];
        std::snprintf(group, sizeof group, "%02X:%02X:%08X:%08X", unsigned(e.imageId), unsigned(e.chip),
                      unsigned(e.offset), unsigned(e.imageVersion));
        if (i > 0)
            text.append('-');
        text.append(group);
    }
    return text;
}

bool TessaryXmegaFirmware::GetInternalVersions(char *buffer, int length) const
{
    if (m_info.entryCount == 0 || length <= 0 || !buffer)
        return false;
    // The caller's length is honoured: a short buffer gets a cut, terminated text.
    std::memset(buffer, 0, size_t(length));
    const QByteArray text = internalVersionsText();
    std::memcpy(buffer, text.constData(), size_t(std::min(text.size(), length - 1)));
    return true;
}

bool TessaryXmegaFirmware::MatchesInternalVersions(const char *text) const
{
    if (m_info.entryCount == 0)
        return true;
    return text && internalVersionsText() == QByteArray(text);
}

bool TessaryXmegaFirmware::MatchesImage(uint8_t imageId, uint32_t imageVersion, uint8_t chip, uint32_t offset,
                                        int *position) const
{
    int ignored = -1;
    int &found = position ? *position : ignored;
    found = -1;
    if (m_info.entryCount == 0)
        return true;
    const int count = std::min<int>(m_info.entryCount, FirmwareInfoRecord::MaximumEntries);
    for (int i = 0; i < count; ++i) {
        const FirmwareImageEntry &e = m_info.entries[i];
        if (e.imageId != imageId)
            continue;
        found = i;
        return e.imageVersion == imageVersion && e.chip == chip && e.offset == offset;
    }
    return false;
}

bool TessaryXmegaFirmware::IsUnitCurrent(const FirmwareInfoRecord &unitRecord)
{
    // A forged entry count must not make us read beyond the four entries.
    if (unitRecord.magic != FirmwareInfoRecord::Magic || unitRecord.entryCount > FirmwareInfoRecord::MaximumEntries)
        return false;
    if (GetItemCount() != unitRecord.entryCount + 1)
        return false;
    for (int i = 0; i < unitRecord.entryCount; ++i) {
        const FirmwareImageEntry &e = unitRecord.entries[i];
        int position = -1;
        if (!MatchesImage(e.imageId, e.imageVersion, e.chip, e.offset, &position))
            return false;
    }
    return true;
}
