#include "dnsadditionalrecord.h"

#include "dnswire.h"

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
    // Reserved label types are read as plain lengths.
    DnsWire::LabelRules rules = DnsWire::LabelRules::inRecordData(reader.size());
    rules.reserved = DnsWire::LabelRules::Length;
    if (DnsWire::readLabelText(reader, rules, target) == DnsWire::LabelWalkEnd::Failed)
        return -1;
    return dataLength;
}
