#include "tessarybonjourconnection.h"

#include "bonjourhostnamelookup.h"
#include "bonjourinfo.h"
#include "bonjourresolver.h"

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
    m_resolver->resolve(info.device);
}

void TessaryBonjourConnection::bonjourResolverError(BonjourDevice, DNSServiceErrorType) {}

void TessaryBonjourConnection::bonjourResolverSuccess(BonjourDevice, QString host, uint16_t port)
{
    setPort(port);
    m_lookup->lookup(host, host);
}

void TessaryBonjourConnection::bonjourLookupError(QString, DNSServiceErrorType) {}

void TessaryBonjourConnection::bonjourLookupSuccess(QString, QString address)
{
    setAddressText(address);
}
