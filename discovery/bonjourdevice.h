#pragma once
// One DNS-SD service instance exactly as DNS-SD names it.

#include <QByteArray>
#include <QMetaType>
#include <cstdint>

// A DNS-SD error code, 0 for none (DnsServiceError lists them).
using DNSServiceErrorType = int32_t;

struct BonjourDevice {
    BonjourDevice() = default;
    BonjourDevice(const QByteArray &serviceName, const QByteArray &registeredType, const QByteArray &replyDomain)
        : serviceName(serviceName)
        , registeredType(registeredType)
        , replyDomain(replyDomain)
    {
    }

    QByteArray serviceName;
    QByteArray registeredType;
    QByteArray replyDomain;

    bool operator==(const BonjourDevice &other) const
    {
        return serviceName == other.serviceName && registeredType == other.registeredType
               && replyDomain == other.replyDomain;
    }
};

Q_DECLARE_METATYPE(BonjourDevice)

// Registers BonjourDevice, "uint16_t" and "DNSServiceErrorType" so that they
// travel in queued signals. Idempotent.
void registerBonjourMetaTypes();
