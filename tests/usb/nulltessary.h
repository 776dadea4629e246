/*
 * Gives test doubles a complete ITessary, so that a derived class writes only the operations it
 * cares about. The creator gets the object with one reference; AddRef and Release move the count,
 * and the Release that brings it to zero deletes the object. For its whole life the object holds a
 * reference on the unit, taken in the constructor and given back in the destructor. The product
 * query alone succeeds; the other queries return false and leave their output arguments unwritten,
 * so callers must initialise them.
 */
#pragma once
// A device API object that answers nothing: every operation fails. Test
// doubles derive from it and override the few operations their test is about;
// it keeps its unit and the reference count.

#include "itessary.h"
#include "xmegausbdevice.h"

#include <atomic>

class NullTessary : public CVT::TessaryAPI::ITessary {
public:
    // The unit is used at once and must not be null.
    NullTessary(XmegaUSBDevice *unit, int product) : unit(unit), product(product) { unit->AddRef(); }

    XmegaUSBDevice *unit;
    int product;

    int32_t AddRef() override { return ++m_refcount; }
    int32_t Release() override
    {
        // The result is kept in a local because the member is gone after the delete. The decrement
        // is atomic, so just one caller can see zero.
        const int32_t left = --m_refcount;
        if (left == 0)
            delete this;
        return left;
    }
    int32_t references() const { return m_refcount; }
    // The comma stores the product first and then yields true; the pointer must not be null.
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
    // There is no separate failure result here: false also reads as "no panel".
    bool HasSmartPanel() override { return false; }
    bool ReadStatusDC(uint8_t *) override { return false; }

protected:
    // Protected, so that code outside the class hierarchy cannot delete the object past its
    // reference count.
    ~NullTessary() override { unit->Release(); }

private:
    // Starts at one for the creator: after one AddRef it takes two Releases to delete the object.
    std::atomic<int32_t> m_refcount{1};
};
