#pragma once
// Runs at most a fixed number of DNS-SD operations at once, each named by a
// key (a unit's service name); the rest wait in the order they were asked for.
// Each key is running or waiting at most once.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

class OperationQueue : public QObject {
    Q_OBJECT
public:
    explicit OperationQueue(int capacity, QObject *parent = nullptr);

    // Asks for an operation for `key`: started at once when a slot is free
    // (startRequested), else queued. Nothing when `key` is running or waiting.
    void request(const QByteArray &key);
    // The operation of `key` ended (or could not start): its slot goes to the next.
    void finished(const QByteArray &key);
    // Takes `key` out, running or waiting.
    void forget(const QByteArray &key) { finished(key); }

    bool isRunning(const QByteArray &key) const { return m_running.contains(key); }
    bool contains(const QByteArray &key) const { return m_running.contains(key) || m_waitingKeys.contains(key); }
    int runningCount() const { return m_running.size(); }
    int waitingCount() const { return m_waiting.size(); }
    int capacity() const { return m_capacity; }
    void setCapacity(int capacity)
    {
        m_capacity = qMax(1, capacity);
        pump();
    }

signals:
    // Start the operation of `key` now, and call finished(key) when it ends.
    void startRequested(const QByteArray &key);

private:
    void pump();

    int m_capacity;
    QSet<QByteArray> m_running;
    QList<QByteArray> m_waiting;
    QSet<QByteArray> m_waitingKeys;
    bool m_pumping = false;
};
