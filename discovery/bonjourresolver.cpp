/*
 * Resolves a service instance to its host name and port through an Avahi service resolver.
 * resolve() starts it and keeps a copy of the device, which goes out again with each signal so
 * that receivers know which instance is meant. reply() and operationLost() emit through queued
 * calls, outside the library's callback.
 */
#include "bonjourresolver.h"

#include "avahilibrary.h"
#include "dnsserviceerror.h"

BonjourResolver::BonjourResolver(QObject *parent) : BonjourObject(parent) {}

// Returns false without any signal when an operation is already held, the daemon cannot be reached
// or the resolver cannot be created.
bool BonjourResolver::resolve(const BonjourDevice &target)
{
    if (isActive())
        return false;
    device = target;
    DNSServiceErrorType failure = 0;
    AvahiClient *client = engineClient(&failure);
    if (!client)
        return false;
    // Only the host name and port: the host's address is looked up on its own.
    AvahiServiceResolver *resolver = avahi().avahi_service_resolver_new(
        client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, device.serviceName.constData(), device.registeredType.constData(),
        device.replyDomain.constData(), AVAHI_PROTO_INET, AVAHI_LOOKUP_NO_ADDRESS, &BonjourResolver::reply, this);
    if (!resolver)
        return false;
    adoptOperation(resolver, ServiceResolver);
    return true;
}

void BonjourResolver::reply(AvahiServiceResolver *resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                            const char *, const char *, const char *, const char *hostName, const AvahiAddress *,
                            uint16_t port, AvahiStringList *, AvahiLookupResultFlags, void *context)
{
    auto *self = static_cast<BonjourResolver *>(context);
    const BonjourDevice device = self->device;
    if (event != AVAHI_RESOLVER_FOUND) {
        // The event carries no error code, so it is read from the client at once, before the
        // queued call runs.
        const DNSServiceErrorType code =
            DnsServiceError::fromAvahi(avahi().avahi_client_errno(avahi().avahi_service_resolver_get_client(resolver)));
        QMetaObject::invokeMethod(
            self, [self, device, code] { emit self->error(device, code); }, Qt::QueuedConnection);
        return;
    }
    // The host name is copied into a QString here because the callback's pointer need not outlive
    // the call; "unit.local" becomes "unit.local.".
    const QString host = QString::fromLatin1(absoluteName(hostName));
    QMetaObject::invokeMethod(
        self, [self, device, host, port] { emit self->resolved(device, host, port); }, Qt::QueuedConnection);
}

void BonjourResolver::operationLost(DNSServiceErrorType code)
{
    const BonjourDevice lostDevice = device;
    QMetaObject::invokeMethod(
        this, [this, lostDevice, code] { emit error(lostDevice, code); }, Qt::QueuedConnection);
}
