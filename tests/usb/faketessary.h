#pragma once
// A device API object that only remembers its unit: the notifier's product
// of choice in tests, where the real register mapping is not the subject.

#include "itessary.h"
#include "xmegausbdevice.h"

#include <atomic>

class FakeTessary : public CVT::TessaryAPI::ITessary {
public:
    static std::atomic<int> alive;

    FakeTessary(XmegaUSBDevice *unit, uint16_t product) : unit(unit), product(product)
    {
        unit->AddRef();
        ++alive;
    }
    static ITessary *create(XmegaUSBDevice *unit, uint16_t product) { return new FakeTessary(unit, product); }

    XmegaUSBDevice *unit;
    uint16_t product;

    int32_t AddRef() override { return ++m_refcount; }
    int32_t Release() override
    {
        const int32_t left = --m_refcount;
        if (left == 0)
            delete this;
        return left;
    }
    bool GetProductId(int *id) override { return *id = product, true; }
    bool LoadFirmware(TessaryAPIXmegaFirmware &, XmegaLoadingDelegate *) override { return false; }
    bool IsReady(bool *) override { return false; }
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
    bool GetFirmwareInfoState(uint8_t *) override { return false; }
    bool GetFirmwareInfoData(void *, uint8_t) override { return false; }
    bool HasSmartPanel() override { return false; }
    bool ReadStatusDC(uint8_t *) override { return false; }

private:
    ~FakeTessary() override
    {
        unit->Release();
        --alive;
    }
    std::atomic<int32_t> m_refcount{1};
};

inline std::atomic<int> FakeTessary::alive{0};
