#include "operationqueue.h"

OperationQueue::OperationQueue(int capacity, QObject *parent) : QObject(parent), m_capacity(qMax(1, capacity)) {}

void OperationQueue::request(const QByteArray &key)
{
    if (contains(key))
        return;
    m_waiting.append(key);
    m_waitingKeys.insert(key);
    pump();
}

void OperationQueue::finished(const QByteArray &key)
{
    if (m_waitingKeys.remove(key))
        m_waiting.removeOne(key);
    if (m_running.remove(key))
        pump();
}

void OperationQueue::pump()
{
    // A start that fails at once calls finished() from inside the signal: the
    // loop below takes the freed slot instead of recursing.
    if (m_pumping)
        return;
    m_pumping = true;
    while (m_running.size() < m_capacity && !m_waiting.isEmpty()) {
        const QByteArray key = m_waiting.takeFirst();
        m_waitingKeys.remove(key);
        m_running.insert(key);
        emit startRequested(key);
    }
    m_pumping = false;
}
