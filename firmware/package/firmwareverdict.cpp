#include "firmwareverdict.h"

#include "firmwareinforecord.h"
#include "tessaryxmegafirmware.h"

#include <QStringList>

namespace {

bool hex(const QString &text, int maxDigits, uint32_t *out)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    bool ok = false;
    *out = text.toUInt(&ok, 16);
    return ok;
}

// A release such as "2.1.1" as numbers; false when it is not one.
bool releaseNumbers(const QString &text, QVector<uint> *out)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        bool ok = false;
        const uint n = part.toUInt(&ok);
        if (!ok || part.isEmpty() || !part.at(0).isDigit())
            return false;
        out->append(n);
    }
    return !out->isEmpty();
}

FirmwareVerdict compareReleases(const QString &unit, const QString &package)
{
    // A unit that names no release is judged by its images alone.
    if (unit == package || unit.isEmpty())
        return FirmwareVerdict::Current;
    QVector<uint> u;
    QVector<uint> p;
    if (!releaseNumbers(unit, &u) || !releaseNumbers(package, &p))
        return FirmwareVerdict::UnitOlder; // the package's record is all that differs: it is written
    while (u.size() < p.size())
        u.append(0);
    while (p.size() < u.size())
        p.append(0);
    if (u == p)
        return FirmwareVerdict::Current; // "2.1" is "2.1.0"
    return u < p ? FirmwareVerdict::UnitOlder : FirmwareVerdict::UnitNewer;
}

} // namespace

namespace FirmwareVersions {

bool parse(const QString &text, QVector<FirmwareImageVersion> *out)
{
    out->clear();
    const QStringList entries = text.trimmed().split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (entries.size() < 2)
        return false;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        FirmwareImageVersion image;
        if (parts.size() != 4 || !hex(parts[0], 2, &image.imageId) || !hex(parts[1], 2, &image.chip)
            || !hex(parts[2], 8, &image.offset) || !hex(parts[3], 8, &image.version))
            return false;
        for (const FirmwareImageVersion &seen : qAsConst(*out))
            if (seen.imageId == image.imageId)
                return false; // one image twice describes no unit
        out->append(image);
    }
    return true;
}

FirmwareVerdict compare(const QString &unitInternal, const QString &unitRelease, const QString &packageInternal,
                        const QString &packageRelease)
{
    QVector<FirmwareImageVersion> package;
    if (!parse(packageInternal, &package))
        return FirmwareVerdict::NoPackage;
    QVector<FirmwareImageVersion> unit;
    if (!parse(unitInternal, &unit) || unit.size() != package.size())
        return FirmwareVerdict::Unknown;
    bool older = false;
    bool newer = false;
    for (const FirmwareImageVersion &p : qAsConst(package)) {
        const FirmwareImageVersion *match = nullptr;
        for (const FirmwareImageVersion &u : qAsConst(unit))
            if (u.imageId == p.imageId)
                match = &u;
        // Another image set, or the same image elsewhere: not the package's layout.
        if (!match || match->chip != p.chip || match->offset != p.offset)
            return FirmwareVerdict::Unknown;
        older = older || match->version < p.version;
        newer = newer || match->version > p.version;
    }
    // One image newer than the package's is enough: writing the package would take it back.
    if (newer)
        return FirmwareVerdict::UnitNewer;
    if (older)
        return FirmwareVerdict::UnitOlder;
    return compareReleases(unitRelease.trimmed(), packageRelease);
}

FirmwareVerdict compare(const QString &unitInternal, const QString &unitRelease, const TessaryXmegaFirmware &package)
{
    if (package.isEmpty())
        return FirmwareVerdict::NoPackage;
    return compare(unitInternal, unitRelease, QString::fromLatin1(package.internalVersionsText()),
                   package.GetReleaseVersion());
}

QString textOf(const FirmwareInfoRecord &record)
{
    if (!record.isValid())
        return QString();
    QStringList entries;
    for (int i = 0; i < record.entryCount; ++i) {
        const FirmwareImageEntry &e = record.entries[i];
        entries << QStringLiteral("%1:%2:%3:%4")
                       .arg(e.imageId, 2, 16, QLatin1Char('0'))
                       .arg(e.chip, 2, 16, QLatin1Char('0'))
                       .arg(e.offset, 8, 16, QLatin1Char('0'))
                       .arg(e.imageVersion, 8, 16, QLatin1Char('0'))
                       .toUpper();
    }
    return entries.join(QLatin1Char('-'));
}

FirmwareVerdict verdictFor(const QString &unitInternal, const QString &unitRelease, uint16_t productId)
{
    const TessaryXmegaFirmware package(productId, true);
    return compare(unitInternal, unitRelease, package);
}

QString word(FirmwareVerdict verdict)
{
    switch (verdict) {
    case FirmwareVerdict::Current:
        return QStringLiteral("current");
    case FirmwareVerdict::UnitOlder:
        return QStringLiteral("older");
    case FirmwareVerdict::UnitNewer:
        return QStringLiteral("newer");
    case FirmwareVerdict::NoPackage:
        return QStringLiteral("no package");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace FirmwareVersions
