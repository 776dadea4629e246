#include "dnswire.h"

#include "bytereader.h"

#include <QByteArray>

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

} // namespace DnsWire
