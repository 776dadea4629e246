#pragma once
// Asks one address directly, over UDP, for the PTR record of a service type
// and decodes the unicast reply.

#include "dnsadditionalrecord.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <cstdint>
#include <memory>
#include <vector>

class DNSQuery : public QObject {
    Q_OBJECT
public:
    struct AnswerRecord : DnsWire::RecordHead {
        QString instanceName;
    };

    explicit DNSQuery(QObject *parent = nullptr);
    ~DNSQuery() override;

    bool sendQuery(const QHostAddress &address, uint16_t port, const QString &name);

    // Builds the query datagram for `name` with the given ID.
    static QByteArray buildQuery(uint16_t id, const QString &name);

    // Decodes one reply datagram (header test included). On success the
    // reply's fields replace the previous ones and its additional records are
    // appended; on failure nothing of it is kept.
    bool decodeReply(const QByteArray &datagram);

    // Replies may answer any query sent to the current address, so a late
    // answer to an earlier retry still counts; this many recent IDs are kept.
    static constexpr int RememberedIds = 32;
    void expectIdForTesting(uint16_t id);

    uint16_t id = 0;
    uint16_t flags = 0;
    uint16_t questionCount = 0;
    uint16_t answerCount = 0;
    uint16_t authorityCount = 0;
    uint16_t additionalCount = 0;
    QString questionName;
    uint16_t questionType = 0;
    uint16_t questionClass = 0;
    AnswerRecord answer;
    const std::vector<std::unique_ptr<DNSAdditionalRecord>> &additionalRecords() const { return m_records; }

    uint16_t expectedId = 0;
    uint16_t expectedPort = 0;
    QHostAddress expectedAddress;

signals:
    void DNSResponseReceived(bool accepted);

public slots:
    void readPendingDatagrams();

private:
    QUdpSocket m_socket;
    std::vector<std::unique_ptr<DNSAdditionalRecord>> m_records;
    QList<uint16_t> m_sentIds;
};
