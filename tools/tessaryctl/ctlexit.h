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
    CtlLinkDropped = 5,  // the link dropped before every change was acknowledged
    CtlFileError = 6,    // a label-set file could not be read, written or understood; nothing was sent
    CtlNeedsUpdate = 7,  // the unit answered but needs a firmware update first
    CtlSomeFailed = 8,   // apply: some units failed or were not found; the others were done
};

// An outcome: the exit status and, for a failure, the one sentence that says why.
struct CtlResult {
    int status = CtlOk;
    QString error;

    static CtlResult ok() { return CtlResult(); }
    static CtlResult failure(int status, const QString &error) { return CtlResult{status, error}; }
    bool failed() const { return status != CtlOk; }
};
