#include "bonjourquery.h"

#include "avahilibrary.h"
#include "dnsserviceerror.h"

#include <avahi-common/defs.h>
#include <avahi-common/domain.h>

BonjourQuery::BonjourQuery(QObject *parent) : BonjourObject(parent) {}

bool BonjourQuery::query(const BonjourDevice &target)
{
    return open(target, false);
}

bool BonjourQuery::watch(const BonjourDevice &target)
{
    return open(target, true);
}

bool BonjourQuery::open(const BonjourDevice &target, bool keepWatching)
{
    if (isActive())
        return false;
    device = target;
    watching = keepWatching;
    delivered = false;
    cacheListed = false;
    char fullName[AVAHI_DOMAIN_NAME_MAX];
    if (avahi().avahi_service_name_join(fullName, sizeof fullName, device.serviceName.constData(),
                                        device.registeredType.constData(), device.replyDomain.constData())
        != 0)
        return false;
    DNSServiceErrorType failure = 0;
    AvahiClient *client = engineClient(&failure);
    if (!client)
        return false;
    AvahiRecordBrowser *browser =
        avahi().avahi_record_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, fullName, AVAHI_DNS_CLASS_IN,
                                         AVAHI_DNS_TYPE_TXT, AvahiLookupFlags(0), &BonjourQuery::reply, this);
    if (!browser)
        return false;
    adoptOperation(browser, RecordBrowser);
    return true;
}

void BonjourQuery::reply(AvahiRecordBrowser *browser, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                         const char *, uint16_t, uint16_t, const void *rdata, size_t size, AvahiLookupResultFlags,
                         void *context)
{
    auto *self = static_cast<BonjourQuery *>(context);
    const BonjourDevice device = self->device;
    if (event == AVAHI_BROWSER_FAILURE) {
        const DNSServiceErrorType code =
            DnsServiceError::fromAvahi(avahi().avahi_client_errno(avahi().avahi_record_browser_get_client(browser)));
        QMetaObject::invokeMethod(
            self, [self, device, code] { emit self->error(device, code); }, Qt::QueuedConnection);
        return;
    }
    if (event == AVAHI_BROWSER_CACHE_EXHAUSTED || event == AVAHI_BROWSER_ALL_FOR_NOW) {
        self->cacheListed = true;
        return;
    }
    // Only records that appear: a changed record arrives as the new one and
    // the old one's removal, in either order, and the removed one is not the
    // unit's record any more.
    if (event != AVAHI_BROWSER_NEW)
        return;
    // For about a second after a change the daemon's cache holds the
    // replaced record beside the new one and lists the newest first: a
    // watch takes the first record of that list and then each new one.
    if (self->watching && self->delivered && !self->cacheListed)
        return;
    self->delivered = true;
    // The library reuses its buffer once this returns: keep a copy.
    const QByteArray data = rdata ? QByteArray(static_cast<const char *>(rdata), int(size)) : QByteArray();
    QMetaObject::invokeMethod(
        self, [self, device, data] { emit self->queried(device, data); }, Qt::QueuedConnection);
}

void BonjourQuery::operationLost(DNSServiceErrorType code)
{
    const BonjourDevice lostDevice = device;
    QMetaObject::invokeMethod(
        this, [this, lostDevice, code] { emit error(lostDevice, code); }, Qt::QueuedConnection);
}
