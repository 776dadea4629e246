#pragma once
// tessaryctl find over an address range: every address of the range asked
// directly, a bounded number a second, for routed networks DNS-SD does not reach.

#include "ctlcommands.h"

struct FindRangeRequest {
    QString range;      // "10.1.2.0/24"
    int rate = 50;      // addresses asked a second
    int waitMs = 1000;  // how long each address has to answer
    bool force = false; // ranges larger than /16
    bool json = false;
};

bool isAddressRange(const QString &text);
CtlResult runFindRange(const FindRangeRequest &request);
