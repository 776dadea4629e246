#pragma once
// The one reader for bytes from outside (firmware packages, DNS replies, USB
// structures): every getter checks the remaining length and fails instead of
// reading past the end. After a failure the reader stays failed.

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
public:
    ByteReader(const uint8_t *data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    ByteReader(const char *data, size_t size) : ByteReader(reinterpret_cast<const uint8_t *>(data), size) {}

    bool ok() const { return m_ok; }
    size_t position() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_ok ? m_size - m_pos : 0; }
    const uint8_t *data() const { return m_data; }

    // Moves to an absolute offset; fails when it lies beyond the end.
    bool seek(size_t offset)
    {
        if (!m_ok || offset > m_size)
            return fail();
        m_pos = offset;
        return true;
    }
    bool skip(size_t count) { return count <= remaining() ? (m_pos += count, true) : fail(); }

    bool u8(uint8_t &out)
    {
        if (remaining() < 1)
            return fail();
        out = m_data[m_pos++];
        return true;
    }
    bool u16be(uint16_t &out) { return readBig(out); }
    bool u32be(uint32_t &out) { return readBig(out); }
    bool u16le(uint16_t &out) { return readLittle(out); }
    bool u32le(uint32_t &out) { return readLittle(out); }

    // Copies `count` bytes out; fails (copying nothing) when fewer remain.
    bool bytes(void *out, size_t count)
    {
        if (count > remaining())
            return fail();
        if (count)
            std::memcpy(out, m_data + m_pos, count);
        m_pos += count;
        return true;
    }
    // Points at `count` bytes in place without copying.
    bool view(const uint8_t *&out, size_t count)
    {
        if (count > remaining())
            return fail();
        out = m_data + m_pos;
        m_pos += count;
        return true;
    }

private:
    bool fail()
    {
        m_ok = false;
        return false;
    }
    template <typename T>
    bool readBig(T &out)
    {
        if (remaining() < sizeof(T))
            return fail();
        T v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v = T((v << 8) | m_data[m_pos + i]);
        m_pos += sizeof(T);
        out = v;
        return true;
    }
    template <typename T>
    bool readLittle(T &out)
    {
        if (remaining() < sizeof(T))
            return fail();
        T v = 0;
        for (size_t i = sizeof(T); i-- > 0;)
            v = T((v << 8) | m_data[m_pos + i]);
        m_pos += sizeof(T);
        out = v;
        return true;
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Fixed-width loads from bytes whose length the caller has already checked
// (a whole record taken with ByteReader::view), matching ByteOrder::store*.
namespace ByteOrder {
inline uint16_t loadU16be(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}
inline uint16_t loadU16le(const uint8_t *p)
{
    return uint16_t(p[1] << 8 | p[0]);
}
inline uint32_t loadU32be(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint32_t loadU32le(const uint8_t *p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
} // namespace ByteOrder
