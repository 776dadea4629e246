#pragma once
// Looks up the IPv4 address of one host name.

#include "bonjourobject.h"

#include <QString>

class BonjourHostnameLookup : public BonjourObject {
    Q_OBJECT
public:
    explicit BonjourHostnameLookup(QObject *parent = nullptr);

    bool lookup(const QString &keyName, const QString &hostname);

signals:
    void error(QString hostname, DNSServiceErrorType error);
    void lookedUp(QString keyName, QString address);

private:
    static void DNSSD_API lookupReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType errorCode,
                                      const char *fullName, uint16_t rrtype, uint16_t rrclass, uint16_t rdlen,
                                      const void *rdata, uint32_t ttl, void *context);

    QString keyName;
    QString hostname;
};
