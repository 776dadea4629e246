#pragma once
// `tessaryctl update`: brings one unit's firmware to the package beside
// tessaryctl (or the one given) over the network update port, reporting the
// stages and the progress, and waits for the unit to come back.

#include "ctlexit.h"

#include <QString>

struct UpdateRequest {
    QString address;     // dotted IPv4
    QString packageFile; // empty: the model's package beside tessaryctl
    bool force = false;  // upload every blob even when the unit is current
    bool json = false;   // one JSON object per line for every event
    int answerWaitMs = 10000;
    int restartWaitMs = 60000;
};

CtlResult runUpdate(const UpdateRequest &request);

// The same for a unit attached by USB (usb:SERIAL): its firmware record is
// compared with the package beside tessaryctl and, unless it is current,
// the package is programmed through the unit's bootloader.
CtlResult runUsbUpdate(const QString &serial, const UpdateRequest &request);
