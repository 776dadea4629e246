/*
 * Lets callers work with a unit's settings without knowing which model is behind them. Values come
 * back through pointers, while the bool result tells whether the call succeeded, so an output
 * should be used only after true. Callers share an object through AddRef and Release; the
 * protected destructor keeps them from deleting it directly.
 */
#pragma once
// The device API of one unit on USB: one operation per setting, each a
// register transfer through the unit's XmegaUSBDevice. Reference counted;
// every operation is true when its transfers succeeded and the value read
// was acceptable.

#include <cstdint>

class TessaryAPIXmegaFirmware;

namespace CVT {
namespace TessaryAPI {

class ITessary {
public:
    // Receives the staged loader's progress while LoadFirmware runs.
    class XmegaLoadingDelegate {
    public:
        // Called back through the delegate pointer given to LoadFirmware.
        virtual void Progress(unsigned percent) = 0;

    protected:
        // Protected, so the loading side cannot delete a delegate through this type; it stays the
        // property of whoever made it.
        virtual ~XmegaLoadingDelegate() = default;
    };

    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual bool LoadFirmware(TessaryAPIXmegaFirmware &package, XmegaLoadingDelegate *delegate) = 0;
    virtual bool IsReady(bool *ready) = 0;
    // Tessary16 clears *matches on an unexpected version and otherwise leaves it alone, so set it
    // to nonzero beforehand. It may be null.
    virtual bool GetFpgaVersion(int *version, int *matches) = 0;
    virtual bool GetProductId(int *id) = 0;
    // Needs room for 13 chars: 12 hex digits and the terminator.
    virtual bool GetUniqueIdString(char *text) = 0;
    // Fills exactly `size` bytes as the unit holds them and adds no terminator.
    virtual bool GetName(int size, char *text) = 0;
    // `size` counts the terminator, so at most size - 1 characters are stored.
    virtual bool SetName(int size, const char *text) = 0;
    virtual bool GetUniqueId(uint8_t id[6]) = 0;
    virtual bool GetDhcp(int *dhcp) = 0;
    virtual bool SetDhcp(int dhcp) = 0;
    virtual bool GetIpAddress(uint8_t address[4]) = 0;
    virtual bool SetIpAddress(const uint8_t address[4]) = 0;
    virtual bool GetSubnetMask(uint8_t mask[4]) = 0;
    virtual bool SetSubnetMask(const uint8_t mask[4]) = 0;
    virtual bool GetGateway(uint8_t gateway[4]) = 0;
    virtual bool SetGateway(const uint8_t gateway[4]) = 0;
    virtual bool GetCurrentIpAddress(uint8_t address[4]) = 0;
    virtual bool GetCurrentSubnetMask(uint8_t mask[4]) = 0;
    virtual bool GetCurrentGateway(uint8_t gateway[4]) = 0;
    virtual bool GetSerialProtocol(int *protocol) = 0;
    virtual bool SetSerialProtocol(int protocol) = 0;
    virtual bool GetSoloEnabled(uint8_t *value) = 0;
    virtual bool SetSoloEnabled(int value) = 0;
    virtual bool GetLayout(uint8_t *value) = 0;
    virtual bool SetLayout(int value) = 0;
    virtual bool Get50Hz(bool *is50Hz) = 0;
    virtual bool Set50Hz(bool is50Hz) = 0;
    virtual bool GetProgressive(bool *progressive) = 0;
    virtual bool SetProgressive(bool progressive) = 0;
    virtual bool GetWidescreenSD(uint8_t *value) = 0;
    virtual bool SetWidescreenSD(int value) = 0;
    virtual bool GetDisplayBorder(uint8_t *value) = 0;
    virtual bool SetDisplayBorder(int value) = 0;
    virtual bool GetDisplayLabels(uint8_t *value) = 0;
    virtual bool SetDisplayLabels(int value) = 0;
    virtual bool GetDisplayAudioMeters(uint8_t *value) = 0;
    virtual bool SetDisplayAudioMeters(int value) = 0;
    virtual bool GetDisplaySdiTally(uint8_t *value) = 0;
    virtual bool SetDisplaySdiTally(int value) = 0;
    virtual bool ApplyNetworkSettings() = 0;
    virtual bool GetFirmwareInfoState(uint8_t *value) = 0;
    virtual bool GetFirmwareInfoData(void *buffer, uint8_t length) = 0;
    // False also when the register could not be read.
    virtual bool HasSmartPanel() = 0;
    virtual bool ReadStatusDC(uint8_t *value) = 0;

protected:
    virtual ~ITessary() = default;
};

} // namespace TessaryAPI
} // namespace CVT
