#pragma once
// A device API object over a real emulated unit for the USB update's tests:
// firmware loading goes to the unit through the staged loader's hook; the
// readiness and the firmware record are what the test sets, since the
// register mapping is not the subject here.

#include "itessary.h"
#include "xmegafirmwareloader.h"
#include "xmegausbdevice.h"

#include <QByteArray>

#include <atomic>
#include <cstring>

class LoadingTessary : public CVT::TessaryAPI::ITessary {
public:
    LoadingTessary(XmegaUSBDevice *unit, int product) : unit(unit), product(product) { unit->AddRef(); }

    XmegaUSBDevice *unit;
    int product;
    bool ready = true;
    bool recordReadable = true;
    uint8_t recordState = 0;
    QByteArray record; // 72 bytes when set
    std::atomic<int> loads{0};

    int32_t AddRef() override { return ++m_refcount; }
    int32_t Release() override
    {
        const int32_t left = --m_refcount;
        if (left == 0)
            delete this;
        return left;
    }
    int32_t references() const { return m_refcount; }
    bool GetProductId(int *id) override { return *id = product, true; }
    bool LoadFirmware(TessaryAPIXmegaFirmware &package, XmegaLoadingDelegate *delegate) override
    {
        ++loads;
        const XmegaFirmwareLoadFunction load = xmegaFirmwareLoader();
        return load && load(unit, package, delegate);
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
    bool GetFpgaVersion(int *, int *) override { return false; }
    bool GetUniqueIdString(char *) override { return false; }
    bool GetName(int, char *) override { return false; }
    bool SetName(int, const char *) override { return false; }
    bool GetUniqueId(uint8_t *) override { return false; }
    bool GetDhcp(int *) override { return false; }
    bool SetDhcp(int) override { return false; }
    bool GetIpAddress(uint8_t *) override { return false; }
    bool SetIpAddress(const uint8_t *) override { return false; }
    bool GetSubnetMask(uint8_t *) override { return false; }
    bool SetSubnetMask(const uint8_t *) override { return false; }
    bool GetGateway(uint8_t *) override { return false; }
    bool SetGateway(const uint8_t *) override { return false; }
    bool GetCurrentIpAddress(uint8_t *) override { return false; }
    bool GetCurrentSubnetMask(uint8_t *) override { return false; }
    bool GetCurrentGateway(uint8_t *) override { return false; }
    bool GetSerialProtocol(int *) override { return false; }
    bool SetSerialProtocol(int) override { return false; }
    bool GetSoloEnabled(uint8_t *) override { return false; }
    bool SetSoloEnabled(int) override { return false; }
    bool GetLayout(uint8_t *) override { return false; }
    bool SetLayout(int) override { return false; }
    bool Get50Hz(bool *) override { return false; }
    bool Set50Hz(bool) override { return false; }
    bool GetProgressive(bool *) override { return false; }
    bool SetProgressive(bool) override { return false; }
    bool GetWidescreenSD(uint8_t *) override { return false; }
    bool SetWidescreenSD(int) override { return false; }
    bool GetDisplayBorder(uint8_t *) override { return false; }
    bool SetDisplayBorder(int) override { return false; }
    bool GetDisplayLabels(uint8_t *) override { return false; }
    bool SetDisplayLabels(int) override { return false; }
    bool GetDisplayAudioMeters(uint8_t *) override { return false; }
    bool SetDisplayAudioMeters(int) override { return false; }
    bool GetDisplaySdiTally(uint8_t *) override { return false; }
    bool SetDisplaySdiTally(int) override { return false; }
    bool ApplyNetworkSettings() override { return false; }
    bool HasSmartPanel() override { return false; }
    bool ReadStatusDC(uint8_t *) override { return false; }


private:
    ~LoadingTessary() override { unit->Release(); }
    std::atomic<int32_t> m_refcount{1};
};
