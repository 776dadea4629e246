#include "bonjourhostnamelookup.h"

BonjourHostnameLookup::BonjourHostnameLookup(QObject *parent) : BonjourObject(parent) {}

bool BonjourHostnameLookup::lookup(const QString &key, const QString &name)
{
    if (serviceRef)
        return false;
    keyName = key;
    hostname = name;
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType err =
        DNSServiceQueryRecord(&ref, 0, 0, hostname.toUtf8().constData(), kDNSServiceType_A, kDNSServiceClass_IN,
                              &BonjourHostnameLookup::lookupReply, this);
    if (err != kDNSServiceErr_NoError || !ref)
        return false;
    return adoptServiceRef(ref);
}

void DNSSD_API BonjourHostnameLookup::lookupReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                                                  DNSServiceErrorType errorCode, const char *, uint16_t rrtype,
                                                  uint16_t, uint16_t rdlen, const void *rdata, uint32_t, void *context)
{
    auto *self = static_cast<BonjourHostnameLookup *>(context);
    if (!(flags & kDNSServiceFlagsAdd))
        return;
    if (errorCode != kDNSServiceErr_NoError) {
        const QString hostname = self->hostname;
        QMetaObject::invokeMethod(
            self, [self, hostname, errorCode] { emit self->error(hostname, errorCode); }, Qt::QueuedConnection);
        return;
    }
    if (rrtype != kDNSServiceType_A || rdlen != 4 || !rdata)
        return;
    const auto *b = static_cast<const unsigned char *>(rdata);
    const QString address = QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    const QString keyName = self->keyName;
    QMetaObject::invokeMethod(
        self, [self, keyName, address] { emit self->lookedUp(keyName, address); }, Qt::QueuedConnection);
}
