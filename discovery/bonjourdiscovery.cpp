#include "bonjourdiscovery.h"

#include "bonjourquery.h"
#include "dnswire.h"

BonjourDiscovery::BonjourDiscovery(QObject *parent) : QObject(parent)
{
    m_pollTimer.setInterval(2000);
    connect(&m_browser, &BonjourBrowser::found, this, &BonjourDiscovery::bonjourServiceFound);
    connect(&m_browser, &BonjourBrowser::lost, this, &BonjourDiscovery::bonjourServiceLost);
    connect(&m_pollTimer, &QTimer::timeout, this, &BonjourDiscovery::bonjourQueryPoll);
    connect(&m_browser, &BonjourBrowser::failed, this, [this] {
        if (!m_browsing)
            return;
        m_browsing = false;
        emit browsingFailed();
    });
}

BonjourDiscovery::~BonjourDiscovery()
{
    for (const QPointer<BonjourQuery> &query : qAsConst(m_openQueries))
        delete query.data();
    m_openQueries.clear();
    qDeleteAll(m_devices);
    m_devices.clear();
}

bool BonjourDiscovery::start()
{
    if (m_started)
        return m_browsing;
    m_browsing = m_browser.browse(QByteArray(DnsWire::ServiceType));
    m_pollTimer.start();
    m_started = true;
    return m_browsing;
}

int BonjourDiscovery::indexOf(const BonjourDevice &device) const
{
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i)->device.serviceName == device.serviceName)
            return i;
    }
    return -1;
}

void BonjourDiscovery::startQuery(const BonjourDevice &device)
{
    if (BonjourQuery *open = m_openQueries.take(device.serviceName))
        delete open;
    auto *query = new BonjourQuery;
    connect(query, &BonjourQuery::error, this, &BonjourDiscovery::bonjourQueryError);
    connect(query, &BonjourQuery::queried, this, &BonjourDiscovery::bonjourQuerySuccess);
    if (!query->query(device)) {
        delete query; // nothing started, so nothing will report back
        return;
    }
    m_openQueries.insert(device.serviceName, query);
}

void BonjourDiscovery::bonjourServiceFound(BonjourDevice device)
{
    if (indexOf(device) >= 0)
        return;
    m_devices.append(new BonjourInfo(device, QString()));
    startQuery(device);
}

void BonjourDiscovery::bonjourServiceLost(BonjourDevice device)
{
    const int index = indexOf(device);
    if (index < 0)
        return;
    if (BonjourQuery *open = m_openQueries.take(device.serviceName))
        delete open;
    BonjourInfo *info = m_devices.takeAt(index);
    emit deviceRemoved(*info);
    delete info;
}

void BonjourDiscovery::finishQuery(const BonjourDevice &device)
{
    QObject *query = sender();
    if (!query)
        return;
    if (m_openQueries.value(device.serviceName) == query)
        m_openQueries.remove(device.serviceName);
    query->deleteLater();
}

void BonjourDiscovery::bonjourQueryError(BonjourDevice device, DNSServiceErrorType)
{
    finishQuery(device);
}

void BonjourDiscovery::bonjourQuerySuccess(BonjourDevice device, QByteArray data)
{
    finishQuery(device);
    const int index = indexOf(device);
    if (index < 0)
        return;
    BonjourInfo *info = m_devices.at(index);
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
    for (const BonjourInfo *info : qAsConst(m_devices))
        startQuery(info->device);
}
