#include "bonjourresolver.h"

#include <arpa/inet.h>

BonjourResolver::BonjourResolver(QObject *parent) : BonjourObject(parent) {}

bool BonjourResolver::resolve(const BonjourDevice &target)
{
    if (serviceRef)
        return false;
    device = target;
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType err = DNSServiceResolve(&ref, 0, 0, device.serviceName.constData(),
                                                      device.registeredType.constData(),
                                                      device.replyDomain.constData(), &BonjourResolver::resolveReply,
                                                      this);
    if (err != kDNSServiceErr_NoError || !ref)
        return false;
    return adoptServiceRef(ref);
}

void DNSSD_API BonjourResolver::resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode,
                                             const char *, const char *hostTarget, uint16_t port, uint16_t,
                                             const unsigned char *, void *context)
{
    auto *self = static_cast<BonjourResolver *>(context);
    const BonjourDevice device = self->device;
    if (errorCode != kDNSServiceErr_NoError) {
        QMetaObject::invokeMethod(
            self, [self, device, errorCode] { emit self->error(device, errorCode); }, Qt::QueuedConnection);
        return;
    }
    const QString host = QString::fromLatin1(hostTarget ? hostTarget : "");
    const uint16_t hostPort = ntohs(port);
    QMetaObject::invokeMethod(
        self, [self, device, host, hostPort] { emit self->resolved(device, host, hostPort); }, Qt::QueuedConnection);
}
