#pragma once
// The update port's settings and injected faults of one emulated unit, from
// its service keys ("update-..." as unit keys or global options). Faults apply
// to the unit's first `faulty-connections` update connections, or to all.

#include "unitoptions.h"
#include "updateprotocoltypes.h"

#include <QString>

namespace Sim {

struct UpdateFaults {
    enum Greeting { NormalGreeting, BadGreeting, SilentGreeting };
    // Where the unit drops the link: when the request arrives (or, for the
    // greeting, instead of sending it).
    enum DropAt {
        NoDrop,
        DropAtGreeting,
        DropAtDeviceInfo,
        DropAtPrepare,
        DropAtCommit,
        DropAtFinish,
        DropAfterCommit
    };

    Greeting greeting = NormalGreeting;
    DropAt dropAt = NoDrop;
    int dropAtPrepare = 0;      // with DropAtPrepare: the Nth prepare of a connection (0: the first)
    qint64 dropAfterBytes = -1; // drop the link once this many blob bytes arrived on a connection
    int refusePrepare = 0;      // refuse the Nth prepare of a connection
    bool refuseCommit = false;
    UpdateProtocolErrorCodeId refuseReason = UpdateProtocolErrorRejected;
    int progressMs = 0;     // pause before each "status:" line of the check and the commit
    bool noRestart = false; // after a committed update the unit never comes back
    // A unit that keeps talking and never ends a stage, one line every repeatMs.
    enum Endless { NotEndless, ChatterAfterPrepare, VerifyForEver, EraseForEver };
    Endless endless = NotEndless;
    int repeatMs = 500;
    // After a committed update's restart another device answers on the address.
    enum BackAs { BackAsItself, BackAsOtherId, BackAsOtherProduct };
    BackAs backAs = BackAsItself;
    QString verifySays; // the value of every "status: verify=" line, as text (a unit's nonsense)

    bool any() const
    {
        return greeting != NormalGreeting || dropAt != NoDrop || dropAfterBytes >= 0 || refusePrepare > 0
               || refuseCommit || progressMs > 0 || noRestart || endless != NotEndless || !verifySays.isEmpty()
               || backAs != BackAsItself;
    }
};

struct UpdateSettings {
    quint16 port = 9994;
    int restartMs = 2000; // how long a restart takes
    UpdateFaults faults;
};

// Registers the "update-..." keys with the unit options.
void registerUpdateServiceKeys();
// Reads them from a unit's options; false with a sentence for a bad value.
bool updateSettingsFor(const UnitOptions &options, UpdateSettings &out, QString *error);
QString updateUsageText();

} // namespace Sim
