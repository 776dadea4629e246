/*
 * Turns Avahi's service-browser callbacks into Qt signals. browse() starts a browser on the client
 * from engineClient() and passes this object as the callback context. reply() then builds its own
 * values from the arguments and queues the matching signal, so receivers run from the event loop
 * after the callback has returned.
 */
#include "bonjourbrowser.h"

#include "avahilibrary.h"
#include "dnsserviceerror.h"

BonjourBrowser::BonjourBrowser(QObject *parent) : BonjourObject(parent)
{
    registerBonjourMetaTypes();
}

bool BonjourBrowser::browse(const QByteArray &registeredType)
{
    if (isActive())
        return false;
    DNSServiceErrorType failure = 0;
    AvahiClient *client = engineClient(&failure);
    if (!client)
        return false;
    // IPv4 only: the program reaches units by IPv4 address.
    AvahiServiceBrowser *browser =
        avahi().avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, registeredType.constData(),
                                          nullptr, AvahiLookupFlags(0), &BonjourBrowser::reply, this);
    if (!browser)
        return false;
    adoptOperation(browser, ServiceBrowser);
    return true;
}

void BonjourBrowser::reply(AvahiServiceBrowser *browser, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                           const char *name, const char *type, const char *domain, AvahiLookupResultFlags,
                           void *context)
{
    auto *self = static_cast<BonjourBrowser *>(context);
    if (event == AVAHI_BROWSER_FAILURE) {
        // Read now, not in the lambda: another call on the same client could change its error
        // number before the queued signal runs.
        const DNSServiceErrorType code =
            DnsServiceError::fromAvahi(avahi().avahi_client_errno(avahi().avahi_service_browser_get_client(browser)));
        QMetaObject::invokeMethod(
            self, [self, code] { emit self->error(code); }, Qt::QueuedConnection);
        return;
    }
    // The remaining events, such as all-for-now, describe no service and so give no signal.
    if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
        return;
    // Avahi's strings last only for this callback, so the lambda captures a device built here
    // instead of the pointers.
    const BonjourDevice device(QByteArray(name ? name : ""), absoluteName(type), absoluteName(domain));
    const bool added = event == AVAHI_BROWSER_NEW;
    // Queued, so that a receiver may delete this wrapper without cutting the
    // library's reply processing short.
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

void BonjourBrowser::operationLost(DNSServiceErrorType code)
{
    // With this object as the context, Qt drops the queued call if the browser is deleted first.
    QMetaObject::invokeMethod(
        this, [this, code] { emit error(code); }, Qt::QueuedConnection);
}
