#pragma once
// Asks one typed address for its "_corvantide._tcp" service until it answers
// or the search is cancelled, and builds the unit's discovery record from the
// reply. A search reports once: nothing after its result or its cancellation.

#include "bonjourinfo.h"
#include "dnsquery.h"
#include "dnswire.h"

#include <QHostAddress>
#include <QTimer>

class BonjourInfoQuery : public QObject {
    Q_OBJECT
public:
    explicit BonjourInfoQuery(QObject *parent = nullptr);

    // False, sending nothing, for an address that names no single host (see
    // UnicastAddress) or when the first query cannot be sent; errorString() says why.
    bool queryAt(const QHostAddress &address);
    BonjourInfo info() const { return m_info; }
    QString errorString() const { return m_error; }
    // Stops asking; no result is reported after this.
    void cancel();
    bool isFinished() const { return m_finished; }

    // For tests: another retry interval and port than 2000 ms and 5353.
    void setRetryIntervalForTesting(int ms) { m_retryInterval = ms; }
    void setPortForTesting(uint16_t port) { m_port = port; }
    int queriesSent() const { return m_queriesSent; }

signals:
    void bonjourInfoQueryReceived(bool ok);

private slots:
    void onDNSResponseReceived(bool ok);
    void onTimeout();

private:
    bool send();

    BonjourInfo m_info;
    DNSQuery m_query;
    QHostAddress m_address;
    QTimer m_retryTimer;
    int m_retryInterval = 2000;
    uint16_t m_port = DnsWire::Port;
    int m_queriesSent = 0;
    bool m_finished = false;
    QString m_error;
};
