#pragma once
// Reads the TXT record of one service instance.

#include "bonjourdevice.h"
#include "bonjourobject.h"

class BonjourQuery : public BonjourObject {
    Q_OBJECT
public:
    explicit BonjourQuery(QObject *parent = nullptr);

    bool query(const BonjourDevice &device);

signals:
    void error(BonjourDevice device, DNSServiceErrorType error);
    void queried(BonjourDevice device, QByteArray data);

private:
    static void DNSSD_API queryReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode,
                                     const char *fullName, uint16_t rrtype, uint16_t rrclass, uint16_t rdlen,
                                     const void *rdata, uint32_t ttl, void *context);

    BonjourDevice device;
};
