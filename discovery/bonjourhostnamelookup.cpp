/*
 * Looks up the IPv4 address of a host name with an Avahi record browser for A records. lookup()
 * starts the browser, whose answers reach the static reply() with the object as context. Results
 * and failures are emitted through queued calls, so receivers run after the Avahi callback has
 * returned.
 */
#include "bonjourhostnamelookup.h"

#include "avahilibrary.h"
#include "dnsserviceerror.h"

#include <avahi-common/defs.h>

BonjourHostnameLookup::BonjourHostnameLookup(QObject *parent) : BonjourObject(parent) {}

// False means that nothing was started and no signal will follow. The key is not used for the
// lookup; it comes back with lookedUp so that the caller can match the answer.
bool BonjourHostnameLookup::lookup(const QString &key, const QString &name)
{
    if (isActive())
        return false;
    keyName = key;
    hostname = name;
    DNSServiceErrorType failure = 0;
    AvahiClient *client = engineClient(&failure);
    if (!client)
        return false;
    AvahiRecordBrowser *browser = avahi().avahi_record_browser_new(
        client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, hostname.toUtf8().constData(), AVAHI_DNS_CLASS_IN, AVAHI_DNS_TYPE_A,
        AvahiLookupFlags(0), &BonjourHostnameLookup::reply, this);
    if (!browser)
        return false;
    adoptOperation(browser, RecordBrowser);
    return true;
}

void BonjourHostnameLookup::reply(AvahiRecordBrowser *browser, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                                  const char *, uint16_t, uint16_t type, const void *rdata, size_t size,
                                  AvahiLookupResultFlags, void *context)
{
    auto *self = static_cast<BonjourHostnameLookup *>(context);
    if (event == AVAHI_BROWSER_FAILURE) {
        const DNSServiceErrorType code =
            DnsServiceError::fromAvahi(avahi().avahi_client_errno(avahi().avahi_record_browser_get_client(browser)));
        const QString name = self->hostname;
        // The lambda carries copies, and Qt drops the queued call if the object is destroyed
        // first.
        QMetaObject::invokeMethod(
            self, [self, name, code] { emit self->error(name, code); }, Qt::QueuedConnection);
        return;
    }
    // Only an address that appears counts; one that goes away is no answer.
    if (event != AVAHI_BROWSER_NEW || type != AVAHI_DNS_TYPE_A || size != 4 || !rdata)
        return;
    // The address bytes come most significant first. They are read as unsigned so that 0xC0 prints
    // as 192 and not as a negative number.
    const auto *b = static_cast<const unsigned char *>(rdata);
    const QString address = QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    const QString key = self->keyName;
    QMetaObject::invokeMethod(
        self, [self, key, address] { emit self->lookedUp(key, address); }, Qt::QueuedConnection);
}

// The base class has already freed the browser, so isActive() is false by the time error is
// emitted.
void BonjourHostnameLookup::operationLost(DNSServiceErrorType code)
{
    const QString name = hostname;
    QMetaObject::invokeMethod(
        this, [this, name, code] { emit error(name, code); }, Qt::QueuedConnection);
}
