#pragma once
// Browses for one DNS-SD service type; every reply becomes found() or lost().

#include "bonjourdevice.h"
#include "bonjourobject.h"

class BonjourBrowser : public BonjourObject {
    Q_OBJECT
public:
    explicit BonjourBrowser(QObject *parent = nullptr);

    bool browse(const QByteArray &registeredType);

signals:
    void found(BonjourDevice device);
    void lost(BonjourDevice device);

private:
    static void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                      DNSServiceErrorType errorCode, const char *serviceName,
                                      const char *registeredType, const char *replyDomain, void *context);
};
