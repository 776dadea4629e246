/*
 * Reads and writes DNS names and record heads. The three readers share walkLabels() and differ in
 * the rules they pass and in what they keep of each label; the writers build names from labels of
 * at most 63 bytes.
 */
#include "dnswire.h"

#include <QList>
#include <QStringList>

namespace DnsWire {

bool readUncompressedName(ByteReader &reader, QByteArray &name)
{
    // On failure the labels read so far stay in name, so callers must test the result.
    name.clear();
    const LabelWalkEnd end = walkLabels(reader, LabelRules(), [&name](const uint8_t *label, uint8_t length) {
        if (!name.isEmpty())
            name.append('.');
        name.append(reinterpret_cast<const char *>(label), length);
    });
    // A lone zero byte, the root name, succeeds with an empty name.
    return end == LabelWalkEnd::ZeroByte;
}

LabelWalkEnd readLabelText(ByteReader &reader, const LabelRules &rules, QString &text)
{
    QStringList labels;
    const LabelWalkEnd end = walkLabels(reader, rules, [&labels](const uint8_t *label, uint8_t length) {
        labels.append(QString::fromUtf8(reinterpret_cast<const char *>(label), length));
    });
    if (end != LabelWalkEnd::Failed)
        text = labels.join(QLatin1Char('.'));
    return end;
}

bool RecordHead::read(ByteReader &reader)
{
    LabelRules owner;
    owner.pointer = LabelRules::EndsName;
    bool labels = false;
    namePointer = 0;
    switch (walkLabels(reader, owner, [&labels](const uint8_t *, uint8_t) { labels = true; })) {
    case LabelWalkEnd::ZeroByte:
        break;
    case LabelWalkEnd::Pointer: {
        uint16_t pointer = 0;
        if (!reader.u16be(pointer))
            return false;
        // Owner bytes C0 0C give 0xC00C; a pointer that follows written-out labels leaves
        // namePointer at 0.
        if (!labels)
            namePointer = pointer;
        break;
    }
    default:
        return false;
    }
    // Wire order; the length test comes last because it needs dataLength and the position after
    // it.
    return reader.u16be(type) && reader.u16be(recordClass) && reader.u32be(ttl) && reader.u16be(dataLength)
           && dataLength <= reader.remaining();
}

void RecordHead::write(ByteWriter &writer) const
{
    writer.u16be(namePointer).u16be(type).u16be(recordClass).u32be(ttl).u16be(dataLength);
}

QByteArray cutLabel(const QByteArray &label)
{
    // From 64 (0x40) up, a length byte no longer means a plain length.
    constexpr int MaxLabelLength = 63;
    if (label.size() <= MaxLabelLength)
        return label;
    // With 62 ASCII bytes and then a two-byte character, byte 63 is a continuation byte, so the
    // cut moves back to 62.
    int length = MaxLabelLength;
    // Never end inside a character: step back over continuation bytes.
    while (length > 0 && (uchar(label.at(length)) & 0xC0) == 0x80)
        --length;
    return label.left(length);
}

void appendLabel(ByteWriter &out, const QByteArray &label)
{
    const QByteArray text = cutLabel(label);
    out.u8(uint8_t(text.size())).bytes(text);
}

void appendName(ByteWriter &out, const QByteArray &dottedName)
{
    for (const QByteArray &label : dottedName.split('.')) {
        // An empty label would write a zero byte and end the name early; "a..b." is written as a,
        // b.
        if (!label.isEmpty())
            appendLabel(out, label);
    }
    out.u8(0);
}

} // namespace DnsWire
