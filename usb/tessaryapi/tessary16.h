#pragma once
// The device API of a unit of either model: each operation is one or a few
// register transfers through the unit's XmegaUSBDevice, at the addresses of
// the model's mapper. Nothing is cached; every change is written at once.

#include "itessary.h"
#include "xmegafirmwareloader.h"

#include <atomic>
#include <cstdint>

class XmegaUSBDevice;

namespace CVT {
namespace TessaryAPI {

class TessaryRegisterMapper;

class Tessary16 : public ITessary {
public:
    // Takes one reference on `unit`; LoadFirmware programs through `load`.
    Tessary16(XmegaUSBDevice *unit, const TessaryRegisterMapper *mapper, XmegaFirmwareLoadFunction load);

    int32_t AddRef() override;
    int32_t Release() override;
    bool LoadFirmware(TessaryAPIXmegaFirmware &package, XmegaLoadingDelegate *delegate) override;
    bool IsReady(bool *ready) override;
    bool GetFpgaVersion(int *version, int *matches) override;
    bool GetProductId(int *id) override;
    bool GetUniqueIdString(char *text) override;
    bool GetName(int size, char *text) override;
    bool SetName(int size, const char *text) override;
    bool GetUniqueId(uint8_t id[6]) override;
    bool GetDhcp(int *dhcp) override;
    bool SetDhcp(int dhcp) override;
    bool GetIpAddress(uint8_t address[4]) override;
    bool SetIpAddress(const uint8_t address[4]) override;
    bool GetSubnetMask(uint8_t mask[4]) override;
    bool SetSubnetMask(const uint8_t mask[4]) override;
    bool GetGateway(uint8_t gateway[4]) override;
    bool SetGateway(const uint8_t gateway[4]) override;
    bool GetCurrentIpAddress(uint8_t address[4]) override;
    bool GetCurrentSubnetMask(uint8_t mask[4]) override;
    bool GetCurrentGateway(uint8_t gateway[4]) override;
    bool GetSerialProtocol(int *protocol) override;
    bool SetSerialProtocol(int protocol) override;
    bool GetSoloEnabled(uint8_t *value) override;
    bool SetSoloEnabled(int value) override;
    bool GetLayout(uint8_t *value) override;
    bool SetLayout(int value) override;
    bool Get50Hz(bool *is50Hz) override;
    bool Set50Hz(bool is50Hz) override;
    bool GetProgressive(bool *progressive) override;
    bool SetProgressive(bool progressive) override;
    bool GetWidescreenSD(uint8_t *value) override;
    bool SetWidescreenSD(int value) override;
    bool GetDisplayBorder(uint8_t *value) override;
    bool SetDisplayBorder(int value) override;
    bool GetDisplayLabels(uint8_t *value) override;
    bool SetDisplayLabels(int value) override;
    bool GetDisplayAudioMeters(uint8_t *value) override;
    bool SetDisplayAudioMeters(int value) override;
    bool GetDisplaySdiTally(uint8_t *value) override;
    bool SetDisplaySdiTally(int value) override;
    bool ApplyNetworkSettings() override;
    bool GetFirmwareInfoState(uint8_t *value) override;
    bool GetFirmwareInfoData(void *buffer, uint8_t length) override;
    bool HasSmartPanel() override;
    bool ReadStatusDC(uint8_t *value) override;

    XmegaUSBDevice *unit() const { return m_unit; }
    const TessaryRegisterMapper *mapper() const { return m_mapper; }

private:
    ~Tessary16() override;
    bool readByte(uint32_t address, uint8_t *value);
    bool writeByte(uint32_t address, int value);
    bool read(uint32_t address, uint32_t count, uint8_t *data);
    bool write(uint32_t address, uint32_t count, const uint8_t *data);
    bool setFormatBit(uint8_t bit, bool on);

    XmegaUSBDevice *m_unit;
    const TessaryRegisterMapper *m_mapper;
    const XmegaFirmwareLoadFunction m_load;
    std::atomic<int32_t> m_refcount{1};
};

// A device API object for a unit of a known product, null for any other;
// LoadFirmware programs through `load` (without one it fails at once). The
// notifier's factory wraps this with the firmware layer's staged loader.
ITessary *CreateTessaryAPI(XmegaUSBDevice *unit, uint16_t productId, XmegaFirmwareLoadFunction load = nullptr);

} // namespace TessaryAPI
} // namespace CVT
