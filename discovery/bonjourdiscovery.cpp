/*
 * Turns browse results into a list of units: a found service gets a record and a place in the
 * queue, the queue's startRequested opens a TXT query, and the first TXT record makes the unit
 * public through deviceArrived. Later records emit deviceUpdated if the pairs changed. m_devices
 * owns the unit records and m_byName points into them, so both must change together. A failed
 * query is noted in m_retries, and the poll puts its unit back in the queue once the pause is
 * over. Units are told apart by service name alone.
 */
#include "bonjourdiscovery.h"

#include "bonjourquery.h"
#include "dnsserviceerror.h"
#include "dnswire.h"

BonjourDiscovery::BonjourDiscovery(QObject *parent) : QObject(parent)
{
    m_pollTimer.setInterval(2000);
    connect(&m_pollTimer, &QTimer::timeout, this, &BonjourDiscovery::bonjourQueryPoll);
    connect(&m_queue, &OperationQueue::startRequested, this, &BonjourDiscovery::startQuery);
    m_browser = std::make_unique<BonjourBrowser>();
}

BonjourDiscovery::~BonjourDiscovery()
{
    // The queries have no parent and were released from their unique_ptr, so they are deleted
    // here; a QPointer that is already null does no harm.
    for (const OpenQuery &open : qAsConst(m_openQueries))
        delete open.query.data();
    m_openQueries.clear();
    m_byName.clear();
    m_devices.clear();
}

void BonjourDiscovery::start()
{
    if (m_started)
        return;
    m_started = true;
    startBrowsing();
    m_pollTimer.start();
}

void BonjourDiscovery::startBrowsing()
{
    if (!m_browser || m_browser->isActive())
        m_browser = std::make_unique<BonjourBrowser>();
    connect(m_browser.get(), &BonjourBrowser::found, this, &BonjourDiscovery::bonjourServiceFound);
    connect(m_browser.get(), &BonjourBrowser::lost, this, &BonjourDiscovery::bonjourServiceLost);
    connect(m_browser.get(), &BonjourBrowser::error, this, &BonjourDiscovery::browseFailed);
    // A browse that starts clears the failure count, so the next failure pauses for 2000 ms again.
    if (m_browser->browse(QByteArray(DnsWire::ServiceType)))
        m_browseRetry = Retry();
    else
        browseFailed(DnsServiceError::NotInitialized);
}

void BonjourDiscovery::browseFailed(DNSServiceErrorType error)
{
    const int pause = nextPause(m_browseRetry);
    // remainingTime() is -1 for a deadline that never expires, so without a search end the retry
    // is always scheduled. With 1500 ms left and a pause of 2000 ms, the failure is reported and
    // no retry follows.
    if (m_searchEnd.remainingTime() >= 0 && m_searchEnd.remainingTime() < pause) {
        emit problem(tr("Looking for units on the network failed: %1.").arg(DnsServiceError::text(error)));
        return;
    }
    emit problem(tr("Looking for units on the network failed: %1. Trying again in %2 s.")
                     .arg(DnsServiceError::text(error))
                     .arg(pause / 1000));
    QTimer::singleShot(pause, this, [this] { startBrowsing(); });
}

// Computes the pause from the failures before this one, then counts this one: 2000, 4000, 8000,
// 16000 and then 32000 ms each time. Starting the clock here lets the poll compare the elapsed
// time with pauseMs.
int BonjourDiscovery::nextPause(Retry &retry)
{
    retry.pauseMs = retryPause(retry.failures);
    ++retry.failures;
    retry.since.start();
    return retry.pauseMs;
}

int BonjourDiscovery::indexOf(const BonjourDevice &device) const
{
    for (int i = 0; i < int(m_devices.size()); ++i) {
        if (m_devices.at(size_t(i))->device.serviceName == device.serviceName)
            return i;
    }
    return -1;
}

// Runs when the queue grants a slot. Each path must either leave an open query behind or give the
// slot back through finished(), or the units still waiting would be held up.
void BonjourDiscovery::startQuery(const QByteArray &serviceName)
{
    const BonjourInfo *known = find(serviceName);
    const BonjourDevice device = known ? known->device : BonjourDevice();
    if (device.serviceName.isEmpty()) {
        m_queue.finished(serviceName); // lost while it waited
        return;
    }
    auto query = std::make_unique<BonjourQuery>();
    connect(query.get(), &BonjourQuery::error, this, &BonjourDiscovery::bonjourQueryError);
    connect(query.get(), &BonjourQuery::queried, this, &BonjourDiscovery::bonjourQuerySuccess);
    // The first units up to the bound get a watch that stays open; beyond it a unit gets a single
    // query, which the poll requests again.
    const bool watching = m_watchCount < m_maxWatches;
    if (!(watching ? query->watch(device) : query->query(device))) {
        query.reset(); // nothing started, so nothing will report back
        queryFailed(serviceName, DnsServiceError::NotInitialized);
        return;
    }
    // Open queries end with deleteLater, often from their own signal.
    OpenQuery open;
    open.query = query.release();
    open.age.start();
    open.watching = watching;
    m_watchCount += watching ? 1 : 0;
    m_openQueries.insert(serviceName, open);
}

// Works for a name without an open query too: take() then returns a default OpenQuery, which
// leaves the watch count alone and has nothing to delete.
void BonjourDiscovery::endQuery(const QByteArray &serviceName)
{
    const OpenQuery open = m_openQueries.take(serviceName);
    m_watchCount -= open.watching ? 1 : 0;
    if (open.query)
        open.query->deleteLater();
    m_queue.finished(serviceName);
}

// Starts no timer for the retry: the stored pause only holds the poll back, so the next try comes
// with the first poll after it has passed.
void BonjourDiscovery::queryFailed(const QByteArray &serviceName, DNSServiceErrorType error)
{
    Retry &retry = m_retries[serviceName];
    const int pause = nextPause(retry);
    m_queue.finished(serviceName);
    if (m_searchEnd.remainingTime() >= 0 && m_searchEnd.remainingTime() < pause) {
        emit problem(tr("Reading the details of \"%1\" failed: %2.")
                         .arg(QString::fromUtf8(serviceName), DnsServiceError::text(error)));
        return;
    }
    emit problem(tr("Reading the details of \"%1\" failed: %2. Trying again in %3 s.")
                     .arg(QString::fromUtf8(serviceName), DnsServiceError::text(error))
                     .arg(pause / 1000));
}

void BonjourDiscovery::bonjourServiceFound(BonjourDevice device)
{
    if (find(device.serviceName))
        return;
    // Each record is allocated on its own, so the pointers in m_byName stay valid when the vector
    // grows.
    m_devices.push_back(std::make_unique<BonjourInfo>(device, QString()));
    m_byName.insert(device.serviceName, m_devices.back().get());
    m_queue.request(device.serviceName);
}

void BonjourDiscovery::bonjourServiceLost(BonjourDevice device)
{
    if (!find(device.serviceName))
        return;
    const int index = indexOf(device);
    // The name goes first: if ending the query led to a start for this unit, startQuery would no
    // longer find it and would give the slot back.
    m_byName.remove(device.serviceName);
    endQuery(device.serviceName);
    m_retries.remove(device.serviceName);
    // Moved out of the list before the signal, so receivers see a list without the unit while the
    // record itself lives until this method returns.
    const std::unique_ptr<BonjourInfo> info = std::move(m_devices[size_t(index)]);
    m_devices.erase(m_devices.begin() + index);
    emit deviceRemoved(*info);
}

void BonjourDiscovery::bonjourQueryError(BonjourDevice device, DNSServiceErrorType error)
{
    // An ended query lives on until its deleteLater runs and can still emit, so only the query now
    // stored under the name counts.
    if (m_openQueries.value(device.serviceName).query != sender())
        return; // a query already given up
    endQuery(device.serviceName);
    if (find(device.serviceName))
        queryFailed(device.serviceName, error);
}

void BonjourDiscovery::bonjourQuerySuccess(BonjourDevice device, QByteArray data)
{
    const auto open = m_openQueries.find(device.serviceName);
    const bool known = open != m_openQueries.end();
    if ((known ? open->query.data() : nullptr) != sender())
        return;
    if (!known || !open->watching) {
        // A single query is done after one record. endQuery removes the entry, so the iterator
        // must not be used afterwards.
        endQuery(device.serviceName);
    } else if (!open->answered) {
        open->answered = true; // stays open; its slot goes to the next unit
        m_queue.finished(device.serviceName);
    }
    m_retries.remove(device.serviceName);
    ++m_readings;
    BonjourInfo *info = find(device.serviceName);
    if (!info)
        return;
    // Parsing changes the map in place, so the old pairs are kept to tell a real change from a
    // re-read with the same content.
    const QMap<QString, QString> before = info->txtRecord;
    info->parseTxtRecord(data.constData(), data.size());
    if (info->announced) {
        if (info->txtRecord != before)
            emit deviceUpdated(*info);
        return;
    }
    info->announced = true;
    emit deviceArrived(*info);
}

void BonjourDiscovery::bonjourQueryPoll()
{
    // Open queries that never answered have failed; the others are waited for.
    const QList<QByteArray> open = m_openQueries.keys();
    // Walks a copy of the names, because endQuery removes entries from the hash.
    for (const QByteArray &name : open) {
        const OpenQuery query = m_openQueries.value(name);
        if (!query.answered && query.age.elapsed() >= m_queryTimeout) {
            endQuery(name);
            queryFailed(name, DnsServiceError::Timeout);
        }
    }
    for (const auto &info : m_devices) {
        const QByteArray &name = info->device.serviceName;
        if (m_queue.contains(name) || m_openQueries.contains(name))
            continue; // watched, still open or waiting: never a second one
        const auto retry = m_retries.constFind(name);
        // After a third failure in a row the pause is 8000 ms: a poll 6000 ms after it skips the
        // unit, and the first one at 8000 ms or later requests it.
        if (retry != m_retries.constEnd() && retry->since.elapsed() < retry->pauseMs)
            continue;
        m_queue.request(name);
    }
}
