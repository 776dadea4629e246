#pragma once
// Resolves one service instance to its host name and port.

#include "bonjourdevice.h"
#include "bonjourobject.h"

#include <QString>

class BonjourResolver : public BonjourObject {
    Q_OBJECT
public:
    explicit BonjourResolver(QObject *parent = nullptr);

    bool resolve(const BonjourDevice &device);

signals:
    void error(BonjourDevice device, DNSServiceErrorType error);
    void resolved(BonjourDevice device, QString host, uint16_t port);

private:
    static void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode,
                                       const char *fullName, const char *hostTarget, uint16_t port,
                                       uint16_t txtLen, const unsigned char *txtRecord, void *context);

    BonjourDevice device;
};
