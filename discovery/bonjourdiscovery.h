#pragma once
// Keeps the list of units that advertise "_corvantide._tcp", with the pairs of
// each unit's TXT record, kept current: each known unit's TXT record is
// watched (one record browser that stays open, to which the daemon hands
// every new record), and units beyond MaxWatches are re-read every 2 seconds.
//
// At scale: each unit has at most one open TXT query, which the poll never
// cancels (a slow first answer is waited for, one that never comes times
// out); at most MaxOpenQueries queries wait for their first answer at a time
// and the rest wait their turn; every failure is reported through problem()
// and tried again after a growing pause.

#include "bonjourbrowser.h"
#include "bonjourinfo.h"
#include "operationqueue.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

class BonjourQuery;

class BonjourDiscovery : public QObject {
    Q_OBJECT
public:
    // TXT queries open at a time (measured: see bench/README.md, discovery at scale).
    static constexpr int MaxOpenQueries = 16;
    // TXT records watched at most. The daemon allows a client 1024 objects
    // (browsers, resolvers) unless configured otherwise; the rest is left to
    // browsing, resolving, looking up and the re-read queries of the units
    // beyond this bound.
    static constexpr int MaxWatches = 960;
    // A TXT query unanswered this long has failed.
    static constexpr int QueryTimeoutMs = 10000;
    // Pauses before a failed operation is tried again: doubling up to the longest.
    static constexpr int FirstRetryMs = 2000;
    static constexpr int LongestRetryMs = 32000;
    // The pause before the next try after `failures` failures in a row (0: the first).
    static int retryPause(int failures) { return qMin(LongestRetryMs, FirstRetryMs << qMin(failures, 5)); }

    explicit BonjourDiscovery(QObject *parent = nullptr);
    ~BonjourDiscovery() override;

    void start();
    // True while the browse for units runs; false before start(), while the
    // daemon is unreachable and between a failure and the next try.
    bool isBrowsing() const { return m_browser && m_browser->isActive(); }

    // A search that ends (tessaryctl discover): a failure whose next try
    // would come after `end` is reported without promising that try.
    void setSearchEnd(const QDeadlineTimer &end) { m_searchEnd = end; }

    // For tests: a shorter re-query interval than 2000 ms, and other time-outs.
    void setPollIntervalForTesting(int ms) { m_pollTimer.setInterval(ms); }
    void setQueryTimeoutForTesting(int ms) { m_queryTimeout = ms; }
    // For benchmarks: another bound on the open TXT queries.
    void setMaxOpenQueriesForTesting(int count) { m_queue.setCapacity(count); }
    // For tests and benchmarks: another bound on the watched TXT records (0:
    // every unit re-read each round).
    void setMaxWatchesForTesting(int count) { m_maxWatches = qMax(0, count); }
    // For diagnostics and benchmarks.
    int openQueryCount() const { return m_queue.runningCount(); }
    // TXT records watched now (answered or waiting for their first answer).
    int watchCount() const { return m_watchCount; }
    int waitingQueryCount() const { return m_queue.waitingCount(); }
    // TXT records that arrived since the start (the first of each watch, every
    // change it delivered and every re-read).
    int readingsCompleted() const { return m_readings; }

signals:
    void deviceArrived(const BonjourInfo &info);
    void deviceRemoved(const BonjourInfo &info);
    void deviceUpdated(const BonjourInfo &info);
    // Something failed (browsing, or reading a unit's TXT record); `sentence`
    // says what and when it is tried again.
    void problem(const QString &sentence);

private slots:
    void bonjourServiceFound(BonjourDevice device);
    void bonjourServiceLost(BonjourDevice device);
    void bonjourQueryError(BonjourDevice device, DNSServiceErrorType error);
    void bonjourQuerySuccess(BonjourDevice device, QByteArray data);
    void bonjourQueryPoll();

private:
    struct OpenQuery {
        QPointer<BonjourQuery> query;
        QElapsedTimer age;
        bool watching = false;
        // A watch that has given its first record stays open out of the queue.
        bool answered = false;
    };
    struct Retry {
        int failures = 0;
        QElapsedTimer since;
        int pauseMs = 0;
    };

    int indexOf(const BonjourDevice &device) const;
    BonjourInfo *find(const QByteArray &serviceName) const { return m_byName.value(serviceName); }
    void startBrowsing();
    void browseFailed(DNSServiceErrorType error);
    void startQuery(const QByteArray &serviceName);
    void endQuery(const QByteArray &serviceName);
    void queryFailed(const QByteArray &serviceName, DNSServiceErrorType error);
    int nextPause(Retry &retry);

    bool m_started = false;
    std::unique_ptr<BonjourBrowser> m_browser;
    QDeadlineTimer m_searchEnd = QDeadlineTimer(QDeadlineTimer::Forever);
    Retry m_browseRetry;
    std::vector<std::unique_ptr<BonjourInfo>> m_devices;
    // The same records by service name: every reading looks its unit up.
    QHash<QByteArray, BonjourInfo *> m_byName;
    OperationQueue m_queue{MaxOpenQueries};
    QHash<QByteArray, OpenQuery> m_openQueries;
    QHash<QByteArray, Retry> m_retries;
    QTimer m_pollTimer;
    int m_queryTimeout = QueryTimeoutMs;
    int m_maxWatches = MaxWatches;
    int m_watchCount = 0;
    int m_readings = 0;
};
