#pragma once
// The one comparison of the software a unit runs with a firmware package:
// image by image, matched by image id (in any order, hexadecimal in either
// letter case), then the release version. Every place that says whether a
// unit is current, or offers it an update, asks this.

#include <QString>
#include <QVector>

#include <cstdint>

class TessaryXmegaFirmware;
struct FirmwareInfoRecord;

enum class FirmwareVerdict {
    NoPackage, // no usable package for the model is installed: nothing to compare or offer
    Unknown,   // the unit's versions cannot be read or do not describe the package's images
    Current,   // every image and the release match
    UnitOlder, // the package carries newer software: an update
    UnitNewer, // the unit runs newer software than the package: writing it would be a downgrade
};

struct FirmwareImageVersion {
    uint32_t imageId = 0;
    uint32_t chip = 0;
    uint32_t offset = 0;
    uint32_t version = 0;
};

namespace FirmwareVersions {

// Entries "II:CC:OOOOOOOO:VVVVVVVV" joined by "-" (two at least, as units
// report them); false for anything else.
bool parse(const QString &text, QVector<FirmwareImageVersion> *out);

FirmwareVerdict compare(const QString &unitInternal, const QString &unitRelease, const QString &packageInternal,
                        const QString &packageRelease);
// Against a package that was read; NoPackage for an empty one.
FirmwareVerdict compare(const QString &unitInternal, const QString &unitRelease, const TessaryXmegaFirmware &package);
// A unit's firmware record as the internal-versions text a unit on the
// network reports; empty for a record that is not valid.
QString textOf(const FirmwareInfoRecord &record);
// Against the model's installed package.
FirmwareVerdict verdictFor(const QString &unitInternal, const QString &unitRelease, uint16_t productId);

// "current", "older", "newer", "unknown", "no package": the word of JSON output.
QString word(FirmwareVerdict verdict);
// Whether an update may be offered: a unit that is older, or whose software is unknown.
inline bool offersUpdate(FirmwareVerdict verdict)
{
    return verdict == FirmwareVerdict::UnitOlder || verdict == FirmwareVerdict::Unknown;
}

} // namespace FirmwareVersions
