#include "dnswire.h"

#include "bytereader.h"

#include <QByteArray>
#include <QList>

namespace DnsWire {

bool readUncompressedName(ByteReader &reader, QByteArray &name)
{
    name.clear();
    size_t total = 0;
    for (;;) {
        uint8_t length = 0;
        if (!reader.u8(length))
            return false;
        if (length == 0)
            return true;
        if (length >= 0x40)
            return false;
        total += 1 + length;
        const uint8_t *label = nullptr;
        if (total > MaxNameLength || !reader.view(label, length))
            return false;
        if (!name.isEmpty())
            name.append('.');
        name.append(reinterpret_cast<const char *>(label), length);
    }
}

void appendU16(QByteArray &out, uint16_t value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

void appendU32(QByteArray &out, uint32_t value)
{
    appendU16(out, uint16_t(value >> 16));
    appendU16(out, uint16_t(value & 0xFFFF));
}

QByteArray cutLabel(const QByteArray &label)
{
    constexpr int MaxLabelLength = 63;
    if (label.size() <= MaxLabelLength)
        return label;
    int length = MaxLabelLength;
    // Never end inside a character: step back over continuation bytes.
    while (length > 0 && (uchar(label.at(length)) & 0xC0) == 0x80)
        --length;
    return label.left(length);
}

void appendLabel(QByteArray &out, const QByteArray &label)
{
    const QByteArray text = cutLabel(label);
    out.append(char(text.size()));
    out.append(text);
}

void appendName(QByteArray &out, const QByteArray &dottedName)
{
    for (const QByteArray &label : dottedName.split('.')) {
        if (!label.isEmpty())
            appendLabel(out, label);
    }
    out.append('\0');
}

} // namespace DnsWire
