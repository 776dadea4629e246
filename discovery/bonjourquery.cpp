#include "bonjourquery.h"

BonjourQuery::BonjourQuery(QObject *parent) : BonjourObject(parent) {}

bool BonjourQuery::query(const BonjourDevice &target)
{
    if (serviceRef)
        return false;
    device = target;
    char fullName[kDNSServiceMaxDomainName];
    if (DNSServiceConstructFullName(fullName, device.serviceName.constData(), device.registeredType.constData(),
                                    device.replyDomain.constData())
        != 0)
        return false;
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType err = DNSServiceQueryRecord(&ref, 0, 0, fullName, kDNSServiceType_TXT,
                                                          kDNSServiceClass_IN, &BonjourQuery::queryReply, this);
    if (err != kDNSServiceErr_NoError || !ref)
        return false;
    return adoptServiceRef(ref);
}

void DNSSD_API BonjourQuery::queryReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode,
                                        const char *, uint16_t, uint16_t, uint16_t rdlen, const void *rdata, uint32_t,
                                        void *context)
{
    auto *self = static_cast<BonjourQuery *>(context);
    const BonjourDevice device = self->device;
    if (errorCode != kDNSServiceErr_NoError) {
        QMetaObject::invokeMethod(
            self, [self, device, errorCode] { emit self->error(device, errorCode); }, Qt::QueuedConnection);
        return;
    }
    // The library may reuse its buffer once this returns: keep a copy.
    const QByteArray data = rdata ? QByteArray(static_cast<const char *>(rdata), rdlen) : QByteArray();
    QMetaObject::invokeMethod(
        self, [self, device, data] { emit self->queried(device, data); }, Qt::QueuedConnection);
}
