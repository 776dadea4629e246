#pragma once
// Keeps the list of units that advertise "_corvantide._tcp", with the pairs of
// each unit's TXT record, re-read every 2 seconds.

#include "bonjourbrowser.h"
#include "bonjourinfo.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>

class BonjourQuery;

class BonjourDiscovery : public QObject {
    Q_OBJECT
public:
    explicit BonjourDiscovery(QObject *parent = nullptr);
    ~BonjourDiscovery() override;

    // False when browsing could not start (no DNS-SD daemon, say).
    bool start();
    bool isBrowsing() const { return m_browsing; }

    // For tests: a shorter re-query interval than 2000 ms.
    void setPollIntervalForTesting(int ms) { m_pollTimer.setInterval(ms); }

signals:
    void deviceArrived(const BonjourInfo &info);
    void deviceRemoved(const BonjourInfo &info);
    void deviceUpdated(const BonjourInfo &info);
    // Browsing ended because the DNS-SD daemon went away; emitted once.
    void browsingFailed();

private slots:
    void bonjourServiceFound(BonjourDevice device);
    void bonjourServiceLost(BonjourDevice device);
    void bonjourQueryError(BonjourDevice device, DNSServiceErrorType error);
    void bonjourQuerySuccess(BonjourDevice device, QByteArray data);
    void bonjourQueryPoll();

private:
    int indexOf(const BonjourDevice &device) const;
    void startQuery(const BonjourDevice &device);
    void finishQuery(const BonjourDevice &device);

    bool m_started = false;
    bool m_browsing = false;
    BonjourBrowser m_browser;
    QList<BonjourInfo *> m_devices;
    // The one open TXT query of each unit, by service name: a unit that stops
    // answering must not collect a new open query every poll.
    QHash<QByteArray, QPointer<BonjourQuery>> m_openQueries;
    QTimer m_pollTimer;
};
