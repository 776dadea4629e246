#include "unitserviceregistration.h"

#include "dnswire.h"

#include <arpa/inet.h>

UnitServiceRegistration::UnitServiceRegistration(QObject *parent) : BonjourObject(parent) {}

bool UnitServiceRegistration::registerService(const UnitServiceInfo &service)
{
    if (serviceRef)
        return false;
    const QByteArray name = DnsWire::cutLabel(service.instanceName.toUtf8());
    const QByteArray txt = service.txtRecord();
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType err =
        DNSServiceRegister(&ref, 0, 0, name.constData(), DnsWire::ServiceType, nullptr, nullptr, htons(service.port),
                           uint16_t(txt.size()), txt.constData(), &UnitServiceRegistration::registerReply, this);
    if (err != kDNSServiceErr_NoError || !ref)
        return false;
    return adoptServiceRef(ref);
}

bool UnitServiceRegistration::updateTxt(const UnitServiceInfo &service)
{
    if (!serviceRef)
        return false;
    const QByteArray txt = service.txtRecord();
    return DNSServiceUpdateRecord(serviceRef, nullptr, 0, uint16_t(txt.size()), txt.constData(), 0)
           == kDNSServiceErr_NoError;
}

void DNSSD_API UnitServiceRegistration::registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode,
                                                      const char *name, const char *, const char *, void *context)
{
    auto *self = static_cast<UnitServiceRegistration *>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        QMetaObject::invokeMethod(
            self, [self, errorCode] { emit self->registrationFailed(errorCode); }, Qt::QueuedConnection);
        return;
    }
    const QString registeredName = QString::fromUtf8(name ? name : "");
    QMetaObject::invokeMethod(
        self,
        [self, registeredName] {
            self->m_registeredName = registeredName;
            emit self->registered(registeredName);
        },
        Qt::QueuedConnection);
}
