/*
 * Works through a list of jobs with at most m_atOnce of them started and not yet ended. start(),
 * cancel() and the end of a started job lead to next(), which hands out jobs in list order and
 * decides when the run is over. m_next is the first job not handed out and m_running counts those
 * at work. When the jobs end at once, ended() goes out before start() returns.
 */
#include "unitrun.h"

#include "devicelist.h"
#include "visibletessary.h"

#include <QTimer>

UnitRun::UnitRun(const QString &title, const QList<UnitJob *> &jobs, int atOnce, DeviceList *list, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_jobs(jobs)
    , m_atOnce(qMax(1, atOnce))
    , m_list(list)
{
    for (int i = 0; i < m_jobs.size(); ++i) {
        UnitJob *job = m_jobs.at(i);
        job->setParent(this);
        connect(job, &UnitJob::changed, this, [this, i] { emit jobChanged(i); });
        connect(job, &UnitJob::ended, this, [this, job] {
            // A job that ends without having been started was never counted in m_running; taking
            // it off would let too many others start.
            if (!job->wasStarted())
                return;
            // What the job did may show in the unit's row (an update's new versions).
            if (m_list && job->unit())
                m_list->onDeviceInfoChanged(job->unit());
            --m_running;
            // The next job starts from the event loop, never inside the
            // signal of the one that just ended.
            QTimer::singleShot(0, this, &UnitRun::next);
        });
    }
    if (list)
        connect(list, &DeviceList::deviceListRemoved, this, &UnitRun::onUnitRemoved);
}

int UnitRun::count(UnitJob::State state) const
{
    int n = 0;
    for (const UnitJob *job : m_jobs)
        n += job->state() == state ? 1 : 0;
    return n;
}

void UnitRun::start()
{
    if (m_started)
        return;
    m_started = true;
    next();
}

void UnitRun::next()
{
    if (m_ended)
        return;
    while (!m_cancelled && m_running < m_atOnce && m_next < m_jobs.size()) {
        UnitJob *job = m_jobs.at(m_next++);
        ++m_running;
        job->start();
        // A job that ended at once has already counted itself out.
    }
    if (m_running == 0 && (m_cancelled || m_next >= m_jobs.size())) {
        m_ended = true;
        emit ended();
    }
}

void UnitRun::cancel()
{
    if (!isRunning() || m_cancelled)
        return;
    m_cancelled = true;
    for (UnitJob *job : qAsConst(m_jobs))
        job->skip();
    // With nothing at work no job is left whose end would call next(), so the end of the run is
    // looked for here.
    next();
}

void UnitRun::onUnitRemoved(VisibleDevice *device)
{
    for (UnitJob *job : qAsConst(m_jobs)) {
        if (job->unit() == device)
            job->unitGone();
    }
}

QString UnitRun::text() const
{
    QStringList lines;
    for (const UnitJob *job : m_jobs) {
        QString state = UnitJob::stateText(job->state());
        if (job->state() == UnitJob::Working && job->progress() >= 0)
            state += QStringLiteral(" %1 %").arg(job->progress());
        lines << QStringList{job->unitName(), job->address(), state, job->detail()}.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
