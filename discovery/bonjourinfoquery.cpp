/*
 * Repeats one DNS query to a single host until a reply comes. queryAt() checks the address, starts
 * a repeating timer and sends the first query; each time-out sends another. The first response
 * stops the timer, builds the info from the question, the answer and the TXT record, and emits the
 * result. m_finished is the gate: once a refusal, a cancellation or a reply has set it, responses
 * are ignored.
 */
#include "bonjourinfoquery.h"

#include "unicastaddress.h"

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
    m_finished = false;
    m_error = UnicastAddress::refusal(address);
    if (!m_error.isEmpty()) {
        m_finished = true;
        return false;
    }
    // Started before the first send, so the search is running even when that send fails and false
    // is returned; cancel() ends it.
    m_retryTimer.start(m_retryInterval);
    if (send())
        return true;
    m_error = tr("No query could be sent to %1.").arg(address.toString());
    return false; // the retries go on: the network may come up
}

void BonjourInfoQuery::cancel()
{
    m_retryTimer.stop();
    m_finished = true;
}

bool BonjourInfoQuery::send()
{
    ++m_queriesSent;
    return m_query.sendQuery(m_address, m_port, serviceName);
}

void BonjourInfoQuery::onTimeout()
{
    // No limit: a unit that is not up yet may answer later, and the user
    // ends the search.
    m_retryTimer.start(m_retryInterval);
    send();
}

void BonjourInfoQuery::onDNSResponseReceived(bool ok)
{
    if (m_finished)
        return; // a second reply, or one after the search was cancelled
    m_finished = true;
    m_retryTimer.stop();
    if (ok) {
        const QStringList pieces = m_query.questionName.split(QLatin1Char('.'));
        // The last label is the domain and the rest the type: "_x._tcp.local" gives "local." and
        // "_x._tcp.". split() returns at least one piece, so last() is valid even for an empty
        // name.
        const QString domain = pieces.last() + QLatin1Char('.');
        const QString type = QStringList(pieces.mid(0, pieces.size() - 1)).join(QLatin1Char('.')) + QLatin1Char('.');
        const BonjourDevice device(m_query.answer.instanceName.toUtf8(), type.toUtf8(), domain.toUtf8());
        m_info = BonjourInfo(device, m_address.toString());
        for (const auto &record : m_query.additionalRecords()) {
            // The cast is null for other record types; only the first TXT record is used.
            if (auto *txt = dynamic_cast<const DNSTXTRecord *>(record.get())) {
                m_info.parseTxtRecord(txt->recordData(), txt->recordLength());
                break;
            }
        }
    }
    emit bonjourInfoQueryReceived(ok);
}
