#pragma once
// A run of one action over several units: their jobs in the order of the
// selection, at most a given number at once, cancellable (jobs not started
// are left alone, started ones go on to their end).

#include "unitjob.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DeviceList;
class VisibleDevice;

class UnitRun : public QObject {
    Q_OBJECT
public:
    // The run takes the jobs; `list` is watched for units that leave it.
    UnitRun(const QString &title, const QList<UnitJob *> &jobs, int atOnce, DeviceList *list,
            QObject *parent = nullptr);

    QString title() const { return m_title; }
    const QList<UnitJob *> &jobs() const { return m_jobs; }
    bool isRunning() const { return m_started && !m_ended; }
    bool isCancelled() const { return m_cancelled; }
    int count(UnitJob::State state) const;

    void start();
    void cancel();

    // One line per unit, tab-separated: name, address, state, sentence.
    QString text() const;

signals:
    void jobChanged(int index);
    void ended();

private:
    void next();
    void onUnitRemoved(VisibleDevice *device);

    QString m_title;
    QList<UnitJob *> m_jobs;
    int m_atOnce;
    QPointer<DeviceList> m_list;
    int m_next = 0;
    int m_running = 0;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_ended = false;
};
