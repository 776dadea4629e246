#pragma once
// A stage that works on one place of one of the unit's memories.

#include "xmeganormalloaderstage.h"

#include <cstdint>

class XmegaEepromStage : public XmegaNormalLoaderStage {
public:
    XmegaEepromStage(int32_t chip, uint32_t offset) : m_chip(chip), m_offset(offset) {}

    // "Chip 0 offset 3bc0000"
    QByteArray Name() const override
    {
        return "Chip " + QByteArray::number(m_chip) + " offset " + QByteArray::number(m_offset, 16);
    }
    int32_t chip() const { return m_chip; }
    uint32_t offset() const { return m_offset; }

private:
    int32_t m_chip;
    uint32_t m_offset;
};
