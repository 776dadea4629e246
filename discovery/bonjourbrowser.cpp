#include "bonjourbrowser.h"

BonjourBrowser::BonjourBrowser(QObject *parent) : BonjourObject(parent)
{
    registerBonjourMetaTypes();
}

bool BonjourBrowser::browse(const QByteArray &registeredType)
{
    if (serviceRef)
        return false;
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType err = DNSServiceBrowse(&ref, 0, 0, registeredType.constData(), nullptr,
                                                     &BonjourBrowser::browseReply, this);
    if (err != kDNSServiceErr_NoError || !ref)
        return false;
    return adoptServiceRef(ref);
}

void DNSSD_API BonjourBrowser::browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                                           DNSServiceErrorType errorCode, const char *serviceName,
                                           const char *registeredType, const char *replyDomain, void *context)
{
    auto *self = static_cast<BonjourBrowser *>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        // The daemon's way of saying it went away; this is no service.
        QMetaObject::invokeMethod(self, [self] { emit self->failed(); }, Qt::QueuedConnection);
        return;
    }
    const BonjourDevice device(QByteArray(serviceName ? serviceName : ""),
                               QByteArray(registeredType ? registeredType : ""),
                               QByteArray(replyDomain ? replyDomain : ""));
    const bool added = flags & kDNSServiceFlagsAdd;
    // Queued, so that a receiver may delete this wrapper without cutting the
    // DNS-SD library's reply processing short.
    QMetaObject::invokeMethod(
        self,
        [self, device, added] {
            if (added)
                emit self->found(device);
            else
                emit self->lost(device);
        },
        Qt::QueuedConnection);
}
