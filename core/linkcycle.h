#pragma once
// The words both TCP links (to a unit's setup port and to its update port)
// use for the cycle they share: connect, reconnect, await a reply, keep alive.

#include <QTimer>

namespace LinkCycle {

// What the link's one timer is counting down.
enum Timer : int {
    NoTimer = 0,        // nothing is timed
    Closing = 1,        // the socket was asked to close; forced when the connect time-out ends
    Connecting = 2,     // an attempt is under way; given up when the connect time-out ends
    ReconnectDelay = 3, // the next attempt waits
    AwaitingReply = 4,  // an answer to what was sent is due
    KeepAlive = 5,      // connected and quiet; a ping goes out when it ends
};

// What the link does when its socket is gone.
enum Intent : int {
    StayDown = 0,         // nothing: the link was stopped
    ReconnectNow = 1,     // a new attempt at once
    KeepReconnecting = 2, // a new attempt after the reconnect delay
};

// What follows once a link's socket is gone, by its intent: true when a new
// attempt is due at once (the caller makes it); otherwise the link's timer
// counts the reconnect delay, or stops when the link stays down.
inline bool afterSocketGone(Intent intent, QTimer &timer, Timer &timing, int reconnectDelayMs)
{
    switch (intent) {
    case ReconnectNow:
        return true;
    case KeepReconnecting:
        timing = ReconnectDelay;
        timer.start(reconnectDelayMs);
        return false;
    case StayDown:
        break;
    }
    timer.stop();
    timing = NoTimer;
    return false;
}

} // namespace LinkCycle
