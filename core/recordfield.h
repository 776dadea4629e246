#pragma once
// One field of a fixed binary record, declared by its offset in the record,
// its type (and so its width) and its byte order. A record's layout is a list
// of these; reading through ByteReader, storing into the record's bytes and the
// offsets named in error messages all come from that one list.

#include "bytereader.h"
#include "bytewriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

enum class Endian { Big, Little };

// Moves to a field of the record at `base`; a base so large that the sum
// wraps fails like any offset beyond the end.
namespace RecordFieldSeek {
inline bool to(ByteReader &reader, size_t base, size_t offset)
{
    return reader.seek(base > SIZE_MAX - offset ? SIZE_MAX : base + offset);
}
} // namespace RecordFieldSeek

template <size_t Offset, typename T, Endian Order = Endian::Big>
struct RecordField {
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

    // Loads the field from the bytes of a whole record.
    static T load(const uint8_t *record)
    {
        const uint8_t *p = record + Offset;
        if constexpr (sizeof(T) == 1)
            return T(*p);
        else if constexpr (sizeof(T) == 2)
            return T(Order == Endian::Big ? ByteOrder::loadU16be(p) : ByteOrder::loadU16le(p));
        else
            return T(Order == Endian::Big ? ByteOrder::loadU32be(p) : ByteOrder::loadU32le(p));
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
template <size_t Offset, size_t Width>
struct RecordBytes {
    static constexpr size_t offset = Offset;
    static constexpr size_t width = Width;
    static constexpr size_t end = Offset + Width;

    static bool read(ByteReader &reader, size_t base, void *out)
    {
        return RecordFieldSeek::to(reader, base, Offset) && reader.bytes(out, Width);
    }
    static void load(const uint8_t *record, void *out) { std::memcpy(out, record + Offset, Width); }
    static void store(uint8_t *record, const void *value) { std::memcpy(record + Offset, value, Width); }
};

// A field bound to the member of a struct that holds its value; the member's
// type must be the field's.
template <typename Field, auto Member>
struct BoundField {
    using Type = Field;
    static constexpr auto member = Member;
};

// The bound fields of one record, read and stored together.
template <typename Record, typename... Bound>
struct RecordLayout {
    // The bytes from the record's start to the end of its last field.
    static constexpr size_t Size = std::max({Bound::Type::end...});

    // Reads every field of the record at `base`, taking its bytes from the
    // reader in one bounds-checked piece; nothing is set when they are not all there.
    static bool read(ByteReader &reader, size_t base, Record &record)
    {
        const uint8_t *bytes = nullptr;
        if (!reader.seek(base) || !reader.view(bytes, Size))
            return false;
        (loadInto(bytes, record.*(Bound::member), typename Bound::Type()), ...);
        return true;
    }
    // Stores every field into the bytes of a whole record.
    static void store(uint8_t *bytes, const Record &record)
    {
        (Bound::Type::store(bytes, record.*(Bound::member)), ...);
    }

private:
    template <typename Field, typename Member>
    static void loadInto(const uint8_t *bytes, Member &member, Field)
    {
        if constexpr (std::is_array_v<Member>) {
            static_assert(sizeof(Member) == Field::width, "the member is as wide as the field");
            Field::load(bytes, member);
        } else {
            static_assert(std::is_same_v<Member, typename Field::Type>, "the member has the field's type");
            member = Field::load(bytes);
        }
    }
};
