/*
 * Works out which firmware versions an emulated unit reports and keeps them in a small text file.
 * initial() gives the starting values, load() replaces those the file names, and save() writes
 * both back in the form load() reads. filePath() derives the file's name from the state file's;
 * without a state file the path is empty, which load() takes as no file.
 */
#include "unitfirmware.h"

#include "functionaldescription.h"
#include "tessaryxmegafirmware.h"

#include <QFile>
#include <QSaveFile>

namespace Sim {

namespace {

constexpr char InternalKey[] = "internal-version";
constexpr char ReleaseKey[] = "release-version";

// What a unit reports when no package is beside the programs.
constexpr char FallbackInternal[] = "0x4302";
constexpr char FallbackRelease[] = "8.1.2";

} // namespace

UnitFirmware UnitFirmware::initial(const UnitOptions &options)
{
    UnitFirmware firmware;
    firmware.internalVersions = QString::fromLatin1(FallbackInternal);
    firmware.releaseVersion = QString::fromLatin1(FallbackRelease);
    const TessaryXmegaFirmware package(
        options.inputs == 4 ? uint16_t(UsbProductTessary4) : uint16_t(UsbProductTessary16), true);
    if (!package.isEmpty()) {
        firmware.internalVersions = QString::fromLatin1(package.internalVersionsText());
        firmware.releaseVersion = package.GetReleaseVersion();
    }
    // Later sources win: the fallback, then the package, then the unit's own keys, each of which
    // replaces its value only when given.
    firmware.internalVersions = options.serviceKeys.value(InternalKey, firmware.internalVersions);
    firmware.releaseVersion = options.serviceKeys.value(ReleaseKey, firmware.releaseVersion);
    return firmware;
}

QString UnitFirmware::filePath(const QString &stateFile)
{
    return stateFile.isEmpty() ? QString() : stateFile + QStringLiteral(".firmware");
}

bool UnitFirmware::load(const QString &path, UnitFirmware &firmware, QString *error)
{
    if (path.isEmpty() || !QFile::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The firmware file \"%1\" cannot be read: %2.").arg(path, file.errorString());
        return false;
    }
    // Starts from the caller's values, so a file with only one of the two lines keeps the other,
    // and an error further down leaves the caller's copy untouched.
    UnitFirmware loaded = firmware;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // For "release-version=8.1.2" this is 15, the key is the 15 bytes before it and the value
        // "8.1.2"; a line without "=" gives -1 and is refused below.
        const int equals = line.indexOf('=');
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (equals > 0 && key == InternalKey && value.size() <= 255) {
            loaded.internalVersions = value;
        } else if (equals > 0 && key == ReleaseKey && value.size() <= 15) {
            loaded.releaseVersion = value;
        } else {
            *error = QStringLiteral("The firmware file \"%1\" has a line that is not internal-version= or "
                                    "release-version=: \"%2\".")
                         .arg(path, QString::fromUtf8(line.left(80)));
            return false;
        }
    }
    firmware = loaded;
    return true;
}

bool UnitFirmware::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    const QByteArray text = QByteArray(InternalKey) + '=' + internalVersions.toUtf8() + '\n' + ReleaseKey + '='
                            + releaseVersion.toUtf8() + '\n';
    // QSaveFile writes to a temporary file and replaces the old one in commit(), so a failed write
    // leaves the earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = QStringLiteral("cannot write the firmware file \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace Sim
