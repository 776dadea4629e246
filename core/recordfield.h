#pragma once
// One field of a fixed binary record, declared by its offset in the record,
// its type (and so its width) and its byte order. A record's layout is a list
// of these; reading through ByteReader, storing into the record's bytes and the
// offsets named in error messages all come from that one list.

#include "bytereader.h"
#include "bytewriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

enum class Endian { Big, Little };

// Moves to a field of the record at `base`; a base so large that the sum
// wraps fails like any offset beyond the end.
namespace RecordFieldSeek
{
inline bool to(ByteReader &reader, size_t base, size_t offset)
{
    return reader.seek(base > SIZE_MAX - offset ? SIZE_MAX : base + offset);
}
} // namespace RecordFieldSeek

template <size_t Offset, typename T, Endian Order = Endian::Big> struct RecordField {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "a field is 1, 2 or 4 bytes wide");
    using Type = T;
    static constexpr size_t offset = Offset;
    static constexpr size_t width = sizeof(T);
    static constexpr size_t end = Offset + sizeof(T);

    // Reads the field of the record that starts at `base`; fails as the
    // reader does when the field lies beyond its end.
    static bool read(ByteReader &reader, size_t base, T &out)
    {
        if (!RecordFieldSeek::to(reader, base, Offset))
            return false;
        if constexpr (sizeof(T) == 1)
            return reader.u8(out);
        else if constexpr (sizeof(T) == 2)
            return Order == Endian::Big ? reader.u16be(out) : reader.u16le(out);
        else
            return Order == Endian::Big ? reader.u32be(out) : reader.u32le(out);
    }

    // Stores the field into the bytes of a whole record.
    static void store(uint8_t *record, T value)
    {
        uint8_t *p = record + Offset;
        if constexpr (sizeof(T) == 1)
            *p = uint8_t(value);
        else if constexpr (sizeof(T) == 2)
            Order == Endian::Big ? ByteOrder::storeU16be(p, value) : ByteOrder::storeU16le(p, value);
        else
            Order == Endian::Big ? ByteOrder::storeU32be(p, value) : ByteOrder::storeU32le(p, value);
    }
};

// Bytes of a record taken as they stand: text, or room nothing interprets.
template <size_t Offset, size_t Width> struct RecordBytes {
    static constexpr size_t offset = Offset;
    static constexpr size_t width = Width;
    static constexpr size_t end = Offset + Width;

    static bool read(ByteReader &reader, size_t base, void *out)
    {
        return RecordFieldSeek::to(reader, base, Offset) && reader.bytes(out, Width);
    }
    static void store(uint8_t *record, const void *value) { std::memcpy(record + Offset, value, Width); }
};

// A field bound to the member of a struct that holds its value; the member's
// type must be the field's.
template <typename Field, auto Member> struct BoundField {
    using Type = Field;
    static constexpr auto member = Member;
};

// The bound fields of one record, read and stored together.
template <typename Record, typename... Bound> struct RecordLayout {
    // Reads every field of the record at `base`; stops at the first that fails.
    static bool read(ByteReader &reader, size_t base, Record &record)
    {
        return (Bound::Type::read(reader, base, record.*(Bound::member)) && ...);
    }
    // Stores every field into the bytes of a whole record.
    static void store(uint8_t *bytes, const Record &record)
    {
        (Bound::Type::store(bytes, record.*(Bound::member)), ...);
    }
};
