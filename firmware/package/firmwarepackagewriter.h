#pragma once
// Writes a firmware package for one model: one section per image with a target
// record for the model's chip id, zlib-compressed or stored, a release-version
// section, and the digest over it all. Used by tessary-pack and by tests.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct FirmwarePackageImage {
    uint8_t chip = 0;
    uint32_t offset = 0;
    uint8_t imageId = 0;
    uint32_t imageVersion = 0;
    bool compress = false;
    QByteArray data;
};

class FirmwarePackageWriter {
public:
    // Longest release version a package can carry.
    static constexpr int MaximumReleaseLength = 15;

    // False with a sentence in `error` for an unknown product, no or empty
    // images, more than four images, a release version that is empty or too
    // long, or a wrong-sized digest prefix.
    static bool build(uint16_t productId, const std::vector<FirmwarePackageImage> &images,
                      const QByteArray &releaseVersion, const QByteArray &digestPrefix, QByteArray &package,
                      QString &error);
};
