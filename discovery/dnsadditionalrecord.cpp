#include "dnsadditionalrecord.h"

#include "bytereader.h"

int DNSHostAddressRecord::parse(const char *recordData)
{
    ByteReader reader(recordData, dataLength);
    uint32_t ipv4 = 0;
    if (!reader.u32be(ipv4))
        return -1;
    address = QHostAddress(ipv4);
    return 4;
}

int DNSTXTRecord::parse(const char *recordData)
{
    data = QByteArray(recordData, dataLength);
    return dataLength;
}

int DNSSRVRecord::parse(const char *recordData)
{
    ByteReader reader(recordData, dataLength);
    if (!reader.u16be(priority) || !reader.u16be(weight) || !reader.u16be(port))
        return -1;
    // The target's labels as far as they are written out here; a compression
    // pointer ends them (nothing reads the target).
    QStringList labels;
    uint8_t length = 0;
    const uint8_t *label = nullptr;
    while (reader.remaining() > 0 && reader.u8(length) && length != 0 && length < 0xC0) {
        if (!reader.view(label, length))
            return -1;
        labels.append(QString::fromUtf8(reinterpret_cast<const char *>(label), length));
    }
    target = labels.join(QLatin1Char('.'));
    return dataLength;
}
