#pragma once
// The writer matching ByteReader: appends fixed-width integers in either byte
// order and raw bytes to a QByteArray, so every message and file we build is
// laid out by the same few calls.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

class ByteWriter {
public:
    explicit ByteWriter(QByteArray &out) : m_out(out) {}

    QByteArray &buffer() { return m_out; }
    size_t position() const { return size_t(m_out.size()); }

    ByteWriter &u8(uint8_t v)
    {
        m_out.append(char(v));
        return *this;
    }
    ByteWriter &u16be(uint16_t v) { return putBig(v, 2); }
    ByteWriter &u32be(uint32_t v) { return putBig(v, 4); }
    ByteWriter &u16le(uint16_t v) { return putLittle(v, 2); }
    ByteWriter &u32le(uint32_t v) { return putLittle(v, 4); }
    ByteWriter &bytes(const void *data, size_t count)
    {
        m_out.append(static_cast<const char *>(data), int(count));
        return *this;
    }
    ByteWriter &bytes(const QByteArray &data)
    {
        m_out.append(data);
        return *this;
    }
    ByteWriter &zeros(size_t count)
    {
        m_out.append(int(count), '\0');
        return *this;
    }

    // Overwrites a value written earlier (a length known only at the end).
    void patchU16be(size_t offset, uint16_t v) { patchBig(offset, v, 2); }
    void patchU32be(size_t offset, uint32_t v) { patchBig(offset, v, 4); }

private:
    ByteWriter &putBig(uint32_t v, int width)
    {
        for (int i = width - 1; i >= 0; --i)
            m_out.append(char(v >> (8 * i)));
        return *this;
    }
    ByteWriter &putLittle(uint32_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            m_out.append(char(v >> (8 * i)));
        return *this;
    }
    void patchBig(size_t offset, uint32_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            m_out[int(offset) + i] = char(v >> (8 * (width - 1 - i)));
    }

    QByteArray &m_out;
};

// Fixed-width stores into a caller's buffer, for records of a known size.
namespace ByteOrder {
inline void storeU16le(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void storeU32le(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
inline void storeU16be(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void storeU32be(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * (3 - i)));
}
} // namespace ByteOrder
