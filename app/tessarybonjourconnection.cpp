/*
 * Finds a unit's port and address in steps driven by signals: the resolver's answer sets the port
 * and starts the host lookup, whose answer sets the address. The failure paths meet in failed(),
 * which reports and arms a timer that starts the whole sequence again with new objects. The
 * failure count sets the pause and returns to zero once an address is found.
 */
#include "tessarybonjourconnection.h"

#include "bonjourdiscovery.h"
#include "bonjourhostnamelookup.h"
#include "bonjourinfo.h"
#include "bonjourresolver.h"
#include "dnsserviceerror.h"

#include <QTimer>

TessaryBonjourConnection::TessaryBonjourConnection(VisibleTessary *view, QObject *parent)
    : TessaryNetworkConnection(view, parent)
{
    registerBonjourMetaTypes();
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &TessaryBonjourConnection::resolveAgain);
}

// Defined here because the header only declares the resolver and lookup classes, and the unique
// pointers need the complete types to delete them.
TessaryBonjourConnection::~TessaryBonjourConnection() = default;

void TessaryBonjourConnection::startResolve(const BonjourInfo &info)
{
    if (!info.ipAddress.isEmpty()) {
        // Added by its address: no resolution needed.
        setPort(DefaultPort);
        setAddressText(info.ipAddress);
        return;
    }
    // Kept because every retry resolves the same device again.
    m_device = info.device;
    resolveAgain();
}

void TessaryBonjourConnection::resolveAgain()
{
    // A failed resolver or lookup has ended: each attempt gets new ones.
    m_resolver.reset();
    m_lookup.reset();
    m_resolver = std::make_unique<BonjourResolver>(this);
    connect(m_resolver.get(), &BonjourResolver::error, this, &TessaryBonjourConnection::bonjourResolverError);
    connect(m_resolver.get(), &BonjourResolver::resolved, this, &TessaryBonjourConnection::bonjourResolverSuccess);
    m_lookup = std::make_unique<BonjourHostnameLookup>(this);
    connect(m_lookup.get(), &BonjourHostnameLookup::error, this, &TessaryBonjourConnection::bonjourLookupError);
    connect(m_lookup.get(), &BonjourHostnameLookup::lookedUp, this, &TessaryBonjourConnection::bonjourLookupSuccess);
    // Cleared before resolve() so that an answer belonging to this attempt is not wiped.
    m_found = false;
    if (!m_resolver->resolve(m_device)) {
        failed(
            tr("Could not resolve the unit \"%1\": %2.")
                .arg(QString::fromUtf8(m_device.serviceName), DnsServiceError::text(DnsServiceError::NotInitialized)));
        return;
    }
    // A lookup gets no answer of its own when the host stays silent.
    QTimer::singleShot(BonjourDiscovery::QueryTimeoutMs, m_lookup.get(), [this] {
        if (!m_found)
            failed(tr("Could not find the address of the unit \"%1\": %2.")
                       .arg(QString::fromUtf8(m_device.serviceName), DnsServiceError::text(DnsServiceError::Timeout)));
    });
}

void TessaryBonjourConnection::failed(const QString &sentence)
{
    // Said once per attempt; tried again after a pause that doubles.
    if (m_retryTimer.isActive())
        return;
    // The first failure in a row passes 0 and the next 1. The active timer checked above keeps
    // several errors of one attempt from raising the count more than once.
    const int pause = BonjourDiscovery::retryPause(m_failures++);
    reportUnreachable(sentence);
    m_retryTimer.start(pause);
}

void TessaryBonjourConnection::bonjourResolverError(BonjourDevice device, DNSServiceErrorType error)
{
    // The link stays unopened; the user hears why.
    failed(tr("Could not resolve the unit \"%1\": %2.")
               .arg(QString::fromUtf8(device.serviceName), DnsServiceError::text(error)));
}

void TessaryBonjourConnection::bonjourResolverSuccess(BonjourDevice, QString host, uint16_t port)
{
    // The port is stored before the lookup starts, so it is in place when the address arrives.
    setPort(port);
    // A later resolve finds the lookup running already; its answers keep coming.
    if (!m_lookup->lookup(host, host) && !m_lookup->isActive())
        failed(tr("Could not find the address of %1: %2.")
                   .arg(host, DnsServiceError::text(DnsServiceError::NotInitialized)));
}

void TessaryBonjourConnection::bonjourLookupError(QString hostname, DNSServiceErrorType error)
{
    failed(tr("Could not find the address of %1: %2.").arg(hostname, DnsServiceError::text(error)));
}

void TessaryBonjourConnection::bonjourLookupSuccess(QString, QString address)
{
    // Silences the timeout of this attempt; a later run of failures starts again at the shortest
    // pause.
    m_found = true;
    m_failures = 0;
    setAddressText(address);
}
