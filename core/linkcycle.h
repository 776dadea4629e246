#pragma once
// The words both TCP links (to a unit's setup port and to its update port)
// use for the cycle they share: connect, reconnect, await a reply, keep alive.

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

} // namespace LinkCycle
