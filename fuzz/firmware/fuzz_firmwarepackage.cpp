// Package files from outside: the layout walk, the headers-only read, and a
// full read with the digest made right so that sections and inflating are
// reached too.

#include "firmwarepackagelayout.h"
#include "tessaryxmegafirmware.h"

#include <cstring>

namespace {

void exercise(TessaryXmegaFirmware &fw)
{
    const int items = fw.GetItemCount();
    for (int i = -1; i <= items; ++i) {
        const uint32_t size = fw.GetItemSize(i);
        const uint8_t *data = fw.GetItemData(i);
        if (data && size > 0) {
            // Touch the first and last byte the item claims to have.
            volatile uint8_t sink = data[0];
            sink = data[size - 1];
            (void)sink;
        }
        fw.GetItemChip(i);
        fw.GetItemOffset(i);
    }
    char text[96];
    fw.GetInternalVersions(text, sizeof text);
    fw.MatchesInternalVersions(text);
    int position = 0;
    fw.MatchesImage(1, 0, 0, 0, &position);
    fw.IsUnitCurrent(fw.Info());
    fw.GetReleaseVersion();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QByteArray prefix("fuzz-prefix-20-bytes", 20);
    FirmwarePackageLayout layout;
    layout.parse(data, size);

    QByteArray content(reinterpret_cast<const char *>(data), int(size));
    // The first byte picks the model.
    const uint16_t product = (size > 0 && (data[0] & 1)) ? UsbProductTessary4 : UsbProductTessary16;
    {
        TessaryXmegaFirmware headers(product, true, content, prefix);
        exercise(headers);
    }
    if (content.size() >= 32) {
        const QByteArray digest = FirmwarePackageLayout::computeDigest(
            prefix, reinterpret_cast<const uint8_t *>(content.constData()), size_t(content.size()));
        content.replace(0, 32, digest);
    }
    TessaryXmegaFirmware full(product, false, content, prefix);
    exercise(full);
    return 0;
}
