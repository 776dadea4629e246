/*
 * Fills the table of C callbacks through which Avahi creates, changes and frees its watches and
 * time-outs. A watch owns two socket notifiers, one for each direction, and a time-out owns one
 * timer; their signals lead back into the callback Avahi registered with the handle. The handles
 * are allocated and deleted here, but Avahi decides when, even from inside the callback of the
 * handle it frees.
 */
#include "avahiqtpoll.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <sys/time.h>

// The opaque handles of the poll interface. Freed handles may be inside their
// own callback, so their Qt objects go with deleteLater.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;
    // The event last delivered. It is not cleared after the callback, so watchGetEvents() keeps
    // returning it until the next one.
    AvahiWatchEvent happened = AvahiWatchEvent(0);
};

struct AvahiTimeout {
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
    QTimer *timer = nullptr;
};

namespace {

void dispatch(AvahiWatch *w, AvahiWatchEvent event)
{
    w->happened = event;
    w->callback(w, w->fd, event, w->userdata); // may free w: nothing of it is touched after
}

void setEvents(AvahiWatch *w, AvahiWatchEvent events)
{
    // Hang-up and error have no notifier of their own: asking for either enables the read
    // notifier, which reports AVAHI_WATCH_IN.
    w->read->setEnabled(events & (AVAHI_WATCH_IN | AVAHI_WATCH_HUP | AVAHI_WATCH_ERR));
    w->write->setEnabled(events & AVAHI_WATCH_OUT);
}

AvahiWatch *watchNew(const AvahiPoll *, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void *userdata)
{
    auto *w = new AvahiWatch;
    w->fd = fd;
    w->callback = callback;
    w->userdata = userdata;
    w->read = new QSocketNotifier(fd, QSocketNotifier::Read);
    w->write = new QSocketNotifier(fd, QSocketNotifier::Write);
    QObject::connect(w->read, &QSocketNotifier::activated, [w] { dispatch(w, AVAHI_WATCH_IN); });
    QObject::connect(w->write, &QSocketNotifier::activated, [w] { dispatch(w, AVAHI_WATCH_OUT); });
    // Qt creates notifiers enabled, so this also switches off a direction that was not asked for.
    setEvents(w, events);
    return w;
}

void watchUpdate(AvahiWatch *w, AvahiWatchEvent events)
{
    setEvents(w, events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch *w)
{
    return w->happened;
}

void watchFree(AvahiWatch *w)
{
    // Disconnected at once, so nothing calls back into the freed handle.
    w->read->disconnect();
    w->write->disconnect();
    w->read->setEnabled(false);
    w->write->setEnabled(false);
    w->read->deleteLater();
    w->write->deleteLater();
    delete w;
}

int msUntil(const struct timeval *tv)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    // The target is wall-clock time. With now at 10.9 s and a target of 12.1 s this is 2 * 1000 +
    // (-800000) / 1000 = 1200 ms. A target already past gives 0, which fires at the next turn of
    // the event loop.
    const long long ms = (tv->tv_sec - now.tv_sec) * 1000LL + (tv->tv_usec - now.tv_usec) / 1000;
    return ms < 0 ? 0 : ms > 0x7FFFFFFF ? 0x7FFFFFFF : int(ms);
}

void timeoutUpdate(AvahiTimeout *t, const struct timeval *tv)
{
    // Null disarms the time-out but keeps the handle, so a later update can arm it again.
    if (!tv) {
        t->timer->stop();
        return;
    }
    t->timer->start(msUntil(tv));
}

AvahiTimeout *timeoutNew(const AvahiPoll *, const struct timeval *tv, AvahiTimeoutCallback callback, void *userdata)
{
    auto *t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    t->timer = new QTimer;
    t->timer->setSingleShot(true);
    QObject::connect(t->timer, &QTimer::timeout, [t] { t->callback(t, t->userdata); });
    timeoutUpdate(t, tv);
    return t;
}

void timeoutFree(AvahiTimeout *t)
{
    t->timer->stop();
    t->timer->disconnect();
    t->timer->deleteLater();
    delete t;
}

} // namespace

AvahiQtPoll::AvahiQtPoll()
{
    m_poll.userdata = this;
    m_poll.watch_new = watchNew;
    m_poll.watch_update = watchUpdate;
    m_poll.watch_get_events = watchGetEvents;
    m_poll.watch_free = watchFree;
    m_poll.timeout_new = timeoutNew;
    m_poll.timeout_update = timeoutUpdate;
    m_poll.timeout_free = timeoutFree;
}
