#pragma once
// A firmware package as the loaders see it: a list of items, each the bytes of
// one memory region with its target memory (chip) and offset.

#include <cstdint>

class TessaryAPIXmegaFirmware {
public:
    virtual ~TessaryAPIXmegaFirmware() = default;
    virtual int GetItemCount() = 0;
    virtual const uint8_t *GetItemData(int index) = 0;
    virtual uint32_t GetItemSize(int index) = 0;
    virtual uint8_t GetItemChip(int index) = 0;
    virtual uint32_t GetItemOffset(int index) = 0;
};
