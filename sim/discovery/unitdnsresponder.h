#pragma once
// Answers the direct DNS query for "_corvantide._tcp.local" on UDP port 5353
// of a unit's own address, as a unit does: a unicast reply with the PTR record
// as its answer and SRV, TXT and address as additional records.

#include "unitserviceinfo.h"

#include <QObject>
#include <QUdpSocket>

class UnitDnsResponder : public QObject {
    Q_OBJECT
public:
    explicit UnitDnsResponder(QObject *parent = nullptr);

    // Binds to `address`:`port`; false with errorString() when that fails.
    bool listen(const QHostAddress &address, uint16_t port = 5353);
    uint16_t localPort() const { return m_socket.localPort(); }
    QString errorString() const { return m_socket.errorString(); }
    void setService(const UnitServiceInfo &service) { m_service = service; }
    const UnitServiceInfo &service() const { return m_service; }

    // The reply to a query datagram, or an empty array when the query is not
    // one this unit answers.
    QByteArray replyTo(const QByteArray &query) const;

    int repliesSent() const { return m_replies; }

signals:
    void replied(const QByteArray &reply);

private slots:
    void readPendingDatagrams();

private:
    QUdpSocket m_socket;
    UnitServiceInfo m_service;
    int m_replies = 0;
};
