#pragma once
// Asks one typed address for its "_corvantide._tcp" service until it answers
// and builds the unit's discovery record from the reply.

#include "bonjourinfo.h"
#include "dnsquery.h"
#include "dnswire.h"

#include <QHostAddress>
#include <QTimer>

class BonjourInfoQuery : public QObject {
    Q_OBJECT
public:
    explicit BonjourInfoQuery(QObject *parent = nullptr);

    bool queryAt(const QHostAddress &address);
    BonjourInfo info() const { return m_info; }

    // A search gives up, reporting false, after this many unanswered queries.
    static constexpr int MaxQueries = 15;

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
};
