#include "bonjourinfoquery.h"

#include <QStringList>

namespace {
const QString serviceName = QString::fromLatin1(DnsWire::ServiceName);
}

BonjourInfoQuery::BonjourInfoQuery(QObject *parent) : QObject(parent)
{
    m_retryTimer.setSingleShot(false);
    connect(&m_query, &DNSQuery::DNSResponseReceived, this, &BonjourInfoQuery::onDNSResponseReceived);
    connect(&m_retryTimer, &QTimer::timeout, this, &BonjourInfoQuery::onTimeout);
}

bool BonjourInfoQuery::queryAt(const QHostAddress &address)
{
    m_address = address;
    m_queriesSent = 0;
    m_retryTimer.start(m_retryInterval);
    return send();
}

bool BonjourInfoQuery::send()
{
    ++m_queriesSent;
    return m_query.sendQuery(m_address, m_port, serviceName);
}

void BonjourInfoQuery::onTimeout()
{
    // Bounded: a host that never answers ends the search as not found.
    if (m_queriesSent >= MaxQueries) {
        m_retryTimer.stop();
        emit bonjourInfoQueryReceived(false);
        return;
    }
    m_retryTimer.start(m_retryInterval);
    send();
}

void BonjourInfoQuery::onDNSResponseReceived(bool ok)
{
    m_retryTimer.stop();
    if (ok) {
        const QStringList pieces = m_query.questionName.split(QLatin1Char('.'));
        const QString domain = pieces.last() + QLatin1Char('.');
        const QString type = QStringList(pieces.mid(0, pieces.size() - 1)).join(QLatin1Char('.')) + QLatin1Char('.');
        const BonjourDevice device(m_query.answer.instanceName.toUtf8(), type.toUtf8(), domain.toUtf8());
        m_info = BonjourInfo(device, m_address.toString());
        for (const auto &record : m_query.additionalRecords()) {
            if (auto *txt = dynamic_cast<const DNSTXTRecord *>(record.get())) {
                m_info.parseTxtRecord(txt->recordData(), txt->recordLength());
                break;
            }
        }
    }
    emit bonjourInfoQueryReceived(ok);
}
