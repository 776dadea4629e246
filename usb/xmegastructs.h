#pragma once
// The records a unit's memory programming engine answers with, read from the
// bytes of a vendor request through the one bounds-checked reader.

#include <cstddef>
#include <cstdint>

// State of the memory programming engine (6 bytes).
struct EepromStatus {
    static constexpr size_t Size = 6;
    bool sessionOpen = false;
    bool writeBusy = false; // a write is still being committed

    bool parse(const uint8_t *data, size_t size);
};

// Geometry of the selected memory (16 bytes).
struct EepromGeometry {
    static constexpr size_t Size = 16;
    uint64_t capacity = 0;   // bytes
    uint32_t sectorSize = 0; // erase unit
    uint32_t pageSize = 0;   // write unit

    bool parse(const uint8_t *data, size_t size);
};

// Erase progress (15 bytes).
struct EraseStatus {
    static constexpr size_t Size = 15;
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    uint16_t busy = 0; // nonzero while erasing
    uint8_t progressValid = 0;

    bool parse(const uint8_t *data, size_t size);
    // (word2 - word0) * 100 / word1 in unsigned 32-bit arithmetic; false when word1 is 0.
    bool percent(uint32_t *out) const;
};
