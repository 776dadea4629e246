#pragma once
// Runs Avahi's client library on Qt's event loop: the watches it asks for are
// socket notifiers and its time-outs are single-shot timers, all on the
// thread that made the poll. No thread of its own.

#include <avahi-common/watch.h>

class AvahiQtPoll {
public:
    AvahiQtPoll();
    AvahiQtPoll(const AvahiQtPoll &) = delete;
    AvahiQtPoll &operator=(const AvahiQtPoll &) = delete;

    const AvahiPoll *poll() const { return &m_poll; }

private:
    AvahiPoll m_poll;
};
