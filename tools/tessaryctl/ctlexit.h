#pragma once
// The exit statuses of tessaryctl: one for each kind of failure a user can
// act on, so that scripts can tell them apart.

#include <QString>

enum CtlExit {
    CtlOk = 0,
    CtlUsage = 1,        // the command line is wrong
    CtlNoUnit = 2,       // no unit answered at the address in time
    CtlInvalidValue = 3, // a value the unit does not take; nothing was sent
    CtlRefused = 4,      // the unit refused a change ("NAK")
    CtlLinkDropped = 5,  // the link dropped before every change was acknowledged, or a USB unit was lost
    CtlFileError = 6,    // a label-set file could not be read, written or understood; nothing was sent
    CtlNeedsUpdate = 7,  // the unit answered but needs a firmware update first
    CtlSomeFailed = 8,   // apply: some units failed or were not found; the others were done
    CtlNoDiscovery = 9,  // the network cannot be searched: the DNS-SD daemon is not running or went away
};
constexpr int CtlExitCount = CtlNoDiscovery + 1;

// What an exit status means, as the help lists it.
inline const char *text(CtlExit status)
{
    switch (status) {
    case CtlOk:
        return "done: every change was acknowledged by the unit";
    case CtlUsage:
        return "wrong command line";
    case CtlNoUnit:
        return "no unit answered at the address in time";
    case CtlInvalidValue:
        return "a value the unit does not take; nothing was sent";
    case CtlRefused:
        return "the unit refused a change (NAK)";
    case CtlLinkDropped:
        return "the link dropped or went quiet before every change was acknowledged; the changes may not have "
               "been applied; over USB, the unit was lost while it was read or written, and nothing read is shown";
    case CtlFileError:
        return "a label-set file could not be read, written or understood; nothing was sent";
    case CtlNeedsUpdate:
        return "the unit needs a firmware update first";
    case CtlSomeFailed:
        return "apply: some units failed or were not found; the others were done";
    case CtlNoDiscovery:
        return "discover cannot search the network: the DNS-SD service avahi-daemon is not running or went "
               "away (with --json the document's \"error\" says which)";
    }
    return "an unknown status";
}

// An outcome: the exit status and, for a failure, the one sentence that says why.
struct CtlResult {
    CtlExit status = CtlOk;
    QString error;

    static CtlResult ok() { return CtlResult(); }
    static CtlResult failure(CtlExit status, const QString &error) { return CtlResult{status, error}; }
    bool failed() const { return status != CtlOk; }
};
