/*
 * Hands a unit's service to the DNS-SD daemon and lets the Qt event loop drive the daemon's
 * replies. A successful registerService() stores the connection and watches its socket; when that
 * turns readable, readReplies() makes the library call registerReply(), which queues the outcome
 * back to this object as a signal. The connection in m_ref must exist before updateTxt() can work,
 * and it lasts until destruction.
 */
#include "unitserviceregistration.h"

#include "dnswire.h"

#include <QSocketNotifier>
#include <arpa/inet.h>

UnitServiceRegistration::UnitServiceRegistration(QObject *parent) : QObject(parent)
{
    // The dns_sd.h library prints a banner on first use; the emulator's log
    // has no use for it.
    if (qEnvironmentVariableIsEmpty("AVAHI_COMPAT_NOWARN"))
        qputenv("AVAHI_COMPAT_NOWARN", "1");
}

UnitServiceRegistration::~UnitServiceRegistration()
{
    // The notifier goes first, because deallocating the reference closes the socket it watches.
    delete m_notifier;
    if (m_ref)
        DNSServiceRefDeallocate(m_ref);
}

bool UnitServiceRegistration::registerService(const UnitServiceInfo &service)
{
    // One object carries one registration; a second call is refused and leaves the running one
    // untouched.
    if (m_ref)
        return false;
    const QByteArray name = DnsWire::cutLabel(service.instanceName.toUtf8());
    const QByteArray txt = service.txtRecord();
    DNSServiceRef ref = nullptr;
    // The API takes the port in network byte order, hence htons(). Null domain and host mean the
    // daemon's defaults.
    const DNSServiceErrorType err =
        DNSServiceRegister(&ref, 0, 0, name.constData(), DnsWire::ServiceType, nullptr, nullptr, htons(service.port),
                           uint16_t(txt.size()), txt.constData(), &UnitServiceRegistration::registerReply, this);
    if (err != kDNSServiceErr_NoError || !ref)
        return false;
    const int fd = DNSServiceRefSockFD(ref);
    if (fd < 0) {
        DNSServiceRefDeallocate(ref);
        return false;
    }
    // Members are set only once every step has succeeded, so after a failure m_ref is still null
    // and the call can be repeated.
    m_ref = ref;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnitServiceRegistration::readReplies);
    return true;
}

void UnitServiceRegistration::readReplies()
{
    // A daemon that went away leaves the socket readable for ever: stop watching.
    if (DNSServiceProcessResult(m_ref) != kDNSServiceErr_NoError)
        m_notifier->setEnabled(false);
}

bool UnitServiceRegistration::updateTxt(const UnitServiceInfo &service)
{
    if (!m_ref)
        return false;
    const QByteArray txt = service.txtRecord();
    // A null record reference selects the service's own TXT record, and a TTL of 0 leaves the
    // lifetime to the daemon.
    return DNSServiceUpdateRecord(m_ref, nullptr, 0, uint16_t(txt.size()), txt.constData(), 0)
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
    // This runs inside DNSServiceProcessResult(). Queuing lets that call return first, so a slot
    // may even destroy this object, which frees the reference; queued calls are dropped with their
    // receiver.
    QMetaObject::invokeMethod(
        self,
        [self, registeredName] {
            self->m_registeredName = registeredName;
            emit self->registered(registeredName);
        },
        Qt::QueuedConnection);
}
