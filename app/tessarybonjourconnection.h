#pragma once
// A network connection that first finds its unit by DNS-SD: resolves the
// service to a host and port, looks the host up, then opens the link. A
// resolution or lookup that fails is reported (unreachableSignal) and tried
// again after a pause that doubles from 2 s to 32 s.

#include "bonjourdevice.h"
#include "tessarynetworkconnection.h"

#include <QTimer>
#include <memory>

class BonjourHostnameLookup;
class BonjourInfo;
class BonjourResolver;

class TessaryBonjourConnection : public TessaryNetworkConnection {
    Q_OBJECT

public:
    explicit TessaryBonjourConnection(VisibleTessary *view, QObject *parent = nullptr);
    ~TessaryBonjourConnection() override;

    void startResolve(const BonjourInfo &info);

public slots:
    void bonjourResolverError(BonjourDevice device, DNSServiceErrorType error);
    void bonjourResolverSuccess(BonjourDevice device, QString host, uint16_t port);
    void bonjourLookupError(QString hostname, DNSServiceErrorType error);
    void bonjourLookupSuccess(QString tag, QString address);

private:
    void resolveAgain();
    void failed(const QString &sentence);

    BonjourDevice m_device;
    std::unique_ptr<BonjourResolver> m_resolver;
    std::unique_ptr<BonjourHostnameLookup> m_lookup;
    QTimer m_retryTimer;
    int m_failures = 0;
    bool m_found = false;
};
