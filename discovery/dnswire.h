#pragma once
// The few facts of DNS on the wire that the direct query and the emulator's
// responder share: record types and class, the port, the service asked for,
// and the walk over names and the record layout both read and write.

#include "bytereader.h"
#include "bytewriter.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace DnsWire {

constexpr uint16_t TypeA = 1;
constexpr uint16_t TypePtr = 12;
constexpr uint16_t TypeTxt = 16;
constexpr uint16_t TypeSrv = 33;
constexpr uint16_t TypeAny = 255;
constexpr uint16_t ClassIn = 1;
constexpr uint16_t ClassAny = 255;
constexpr uint16_t CacheFlush = 0x8000;
constexpr uint16_t Port = 5353;
constexpr size_t MaxNameLength = 255;
// The service type units advertise, and its full name in the local domain
// as a direct query asks for it (without the closing dot).
constexpr const char ServiceType[] = "_corvantide._tcp";
constexpr const char ServiceName[] = "_corvantide._tcp.local";

} // namespace DnsWire

namespace DnsWire {

// The rules of one walk over a name or over character strings: what a length
// byte with its top bits set means, how long the whole may be and where it
// ends. Every walk refuses a label that runs past the end of the reader.
struct LabelRules {
    enum Meaning {
        Refused,  // fails the walk
        EndsName, // ends the walk there, the byte left unread
        Length,   // an ordinary length
    };
    Meaning pointer = Refused;  // 0xC0-0xFF: a compression pointer
    Meaning reserved = Refused; // 0x40-0xBF: label types never defined
    // The most bytes the labels with their length bytes may take; 0 for no limit.
    size_t maxLength = MaxNameLength;
    // A reader position at which the walk ends as if at a zero byte.
    size_t end = SIZE_MAX;

    // A name in record data that ends at `end`: written-out labels up to a
    // zero byte or a compression pointer, which is not followed.
    static LabelRules inRecordData(size_t end)
    {
        LabelRules rules;
        rules.pointer = EndsName;
        rules.maxLength = 0;
        rules.end = end;
        return rules;
    }
    // TXT data up to `end`: character strings, where every byte but zero is a length.
    static LabelRules characterStrings(size_t end)
    {
        LabelRules rules;
        rules.pointer = Length;
        rules.reserved = Length;
        rules.maxLength = 0;
        rules.end = end;
        return rules;
    }
};

enum class LabelWalkEnd {
    Failed,
    ZeroByte,
    Pointer, // at a compression pointer, its first byte still unread
    Limit,   // at the reader position given as the end
};

// Walks length-prefixed labels from the reader's position up to a zero byte,
// handing each to `onLabel(const uint8_t *text, uint8_t length)`. The zero byte
// is consumed; a pointer that ends the walk is not.
template <typename OnLabel>
LabelWalkEnd walkLabels(ByteReader &reader, const LabelRules &rules, OnLabel &&onLabel)
{
    size_t total = 0;
    for (;;) {
        if (reader.position() >= rules.end)
            return LabelWalkEnd::Limit;
        const size_t start = reader.position();
        uint8_t length = 0;
        if (!reader.u8(length))
            return LabelWalkEnd::Failed;
        if (length == 0)
            return LabelWalkEnd::ZeroByte;
        const LabelRules::Meaning meaning = length >= 0xC0   ? rules.pointer
                                            : length >= 0x40 ? rules.reserved
                                                             : LabelRules::Length;
        if (meaning == LabelRules::Refused)
            return LabelWalkEnd::Failed;
        if (meaning == LabelRules::EndsName) {
            reader.seek(start);
            return LabelWalkEnd::Pointer;
        }
        total += 1 + size_t(length);
        const uint8_t *label = nullptr;
        if ((rules.maxLength && total > rules.maxLength) || !reader.view(label, length))
            return LabelWalkEnd::Failed;
        onLabel(label, length);
    }
}

// The labels a walk finds, as UTF-8 text joined by dots; `text` is set only
// when the walk does not fail.
LabelWalkEnd readLabelText(ByteReader &reader, const LabelRules &rules, QString &text);

// Reads a name written out as labels up to the zero byte, joined by dots. A
// compression pointer, a reserved label type or a name over MaxNameLength
// bytes is refused: questions come first in a message, so nothing earlier
// could be pointed at.
bool readUncompressedName(ByteReader &reader, QByteArray &name);

// A compression pointer to a name at `offset` in the message, as the two bytes
// of an owner name.
constexpr uint16_t pointerTo(uint16_t offset)
{
    return uint16_t(0xC000 | offset);
}

// A resource record up to its data: the owner name and the fixed fields after it.
struct RecordHead {
    // The owner name's two bytes when the name is a lone compression pointer,
    // else 0; a reply names its records that way.
    uint16_t namePointer = 0;
    uint16_t type = 0;
    uint16_t recordClass = 0;
    uint32_t ttl = 0;
    uint16_t dataLength = 0;

    // Moves past the owner name (written-out labels ending in a zero byte or
    // in a compression pointer, which is not followed, so a pointer loop
    // cannot hold the reader) and reads the fixed fields. Fails when the
    // record data would run past the end.
    bool read(ByteReader &reader);
    // Writes the owner name as the pointer namePointer, then the fixed fields.
    void write(ByteWriter &writer) const;
};

// The text of one label: at most 63 bytes, cut between UTF-8 characters.
QByteArray cutLabel(const QByteArray &label);
// One label, cut as cutLabel() does, with its length byte.
void appendLabel(ByteWriter &out, const QByteArray &label);
// A dotted name written out as labels and the closing zero byte.
void appendName(ByteWriter &out, const QByteArray &dottedName);

} // namespace DnsWire
