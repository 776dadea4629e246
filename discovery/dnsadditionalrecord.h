#pragma once
// The additional records of a direct DNS reply: host address, TXT and SRV.
// parse() is given record data of which dataLength bytes are known to lie
// inside the datagram, and reads no further.

#include "dnswire.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <cstdint>

class DNSAdditionalRecord : public DnsWire::RecordHead {
public:
    virtual ~DNSAdditionalRecord() = default;
    // Decodes the record data; returns the bytes consumed, or -1 when the data
    // is malformed.
    virtual int parse(const char *recordData) = 0;
    virtual const char *recordData() const { return nullptr; }
    virtual int recordLength() const { return 0; }
};

class DNSHostAddressRecord : public DNSAdditionalRecord {
public:
    int parse(const char *recordData) override;

    QHostAddress address;
};

class DNSTXTRecord : public DNSAdditionalRecord {
public:
    int parse(const char *recordData) override;
    const char *recordData() const override { return data.constData(); }
    int recordLength() const override { return data.size(); }

    QByteArray data;
};

class DNSSRVRecord : public DNSAdditionalRecord {
public:
    int parse(const char *recordData) override;

    uint16_t priority = 0;
    uint16_t weight = 0;
    uint16_t port = 0;
    QString target;
};
