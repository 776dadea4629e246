#pragma once
// The firmware an emulated unit runs, as it reports it: the internal-versions
// text ("%02X:%02X:%08X:%08X" per image, joined by "-") and the release
// version. It starts as the package beside the programs (or what the unit
// keys "internal-version" and "release-version" say), changes when an update
// is committed and the unit restarts, and is kept beside the state file.

#include "unitoptions.h"

#include <QString>

namespace Sim {

struct UnitFirmware {
    QString internalVersions;
    QString releaseVersion;

    bool operator==(const UnitFirmware &other) const
    {
        return internalVersions == other.internalVersions && releaseVersion == other.releaseVersion;
    }

    // What a unit of these options runs before any update.
    static UnitFirmware initial(const UnitOptions &options);
    // "STATEFILE.firmware": two lines, "internal-version=..." and "release-version=...".
    static QString filePath(const QString &stateFile);
    // False with a reason when the file exists but cannot be used; true and
    // `firmware` unchanged when there is no file.
    static bool load(const QString &path, UnitFirmware &firmware, QString *error);
    bool save(const QString &path, QString *error) const;
};

} // namespace Sim
