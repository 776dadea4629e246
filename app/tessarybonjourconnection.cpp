#include "tessarybonjourconnection.h"

#include "bonjourhostnamelookup.h"
#include "bonjourinfo.h"
#include "bonjourresolver.h"
#include "dnsserviceerror.h"

TessaryBonjourConnection::TessaryBonjourConnection(VisibleTessary *view, QObject *parent)
    : TessaryNetworkConnection(view, parent)
{
    registerBonjourMetaTypes();
}

void TessaryBonjourConnection::startResolve(const BonjourInfo &info)
{
    if (!info.ipAddress.isEmpty()) {
        // Added by its address: no resolution needed.
        setPort(DefaultPort);
        setAddressText(info.ipAddress);
        return;
    }
    m_resolver = new BonjourResolver(this);
    connect(m_resolver, &BonjourResolver::error, this, &TessaryBonjourConnection::bonjourResolverError);
    connect(m_resolver, &BonjourResolver::resolved, this, &TessaryBonjourConnection::bonjourResolverSuccess);
    m_lookup = new BonjourHostnameLookup(this);
    connect(m_lookup, &BonjourHostnameLookup::error, this, &TessaryBonjourConnection::bonjourLookupError);
    connect(m_lookup, &BonjourHostnameLookup::lookedUp, this, &TessaryBonjourConnection::bonjourLookupSuccess);
    if (!m_resolver->resolve(info.device))
        reportUnreachable(tr("Could not resolve the unit \"%1\": the DNS-SD service did not take the request.")
                              .arg(info.serviceName()));
}

void TessaryBonjourConnection::bonjourResolverError(BonjourDevice device, DNSServiceErrorType error)
{
    // The link stays unopened; the user hears why.
    reportUnreachable(tr("Could not resolve the unit \"%1\": %2.")
                          .arg(QString::fromUtf8(device.serviceName), DnsServiceError::text(error)));
}

void TessaryBonjourConnection::bonjourResolverSuccess(BonjourDevice, QString host, uint16_t port)
{
    setPort(port);
    // A later resolve finds the lookup running already; its answers keep coming.
    if (!m_lookup->lookup(host, host) && !m_lookup->isActive())
        reportUnreachable(tr("Could not find the address of %1: the DNS-SD service did not take the request.")
                              .arg(host));
}

void TessaryBonjourConnection::bonjourLookupError(QString hostname, DNSServiceErrorType error)
{
    reportUnreachable(tr("Could not find the address of %1: %2.").arg(hostname, DnsServiceError::text(error)));
}

void TessaryBonjourConnection::bonjourLookupSuccess(QString, QString address)
{
    setAddressText(address);
}
