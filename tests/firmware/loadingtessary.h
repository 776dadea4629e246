#pragma once
// A device API object over a real emulated unit for the USB update's tests:
// firmware loading goes to the unit through the staged loader; the
// readiness and the firmware record are what the test sets, since the
// register mapping is not the subject here.

#include "firmwareupdater.h"
#include "nulltessary.h"

#include <QByteArray>

#include <atomic>
#include <cstring>

class LoadingTessary : public NullTessary {
public:
    LoadingTessary(XmegaUSBDevice *unit, int product) : NullTessary(unit, product) {}

    bool ready = true;
    bool recordReadable = true;
    uint8_t recordState = 0;
    QByteArray record; // 72 bytes when set
    std::atomic<int> loads{0};

    bool LoadFirmware(TessaryAPIXmegaFirmware &package, XmegaLoadingDelegate *delegate) override
    {
        ++loads;
        return FirmwareUpdater::loadWithStagedLoader(unit, package, delegate);
    }
    bool IsReady(bool *r) override { return *r = ready, true; }
    bool GetFirmwareInfoState(uint8_t *value) override { return *value = recordState, recordReadable; }
    bool GetFirmwareInfoData(void *buffer, uint8_t length) override
    {
        if (!recordReadable || record.size() < length)
            return false;
        std::memcpy(buffer, record.constData(), length);
        return true;
    }

private:
    ~LoadingTessary() override = default;
};
