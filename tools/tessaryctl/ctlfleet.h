#pragma once
// The fleet commands of tessaryctl: backup and restore of one unit's settings
// document, and apply of a fleet file to many units at once.

#include "ctlcommands.h"

CtlResult runBackup(const UnitAddress &unit, const QString &file);
CtlResult runRestore(const UnitAddress &unit, const QString &file, bool dryRun);

struct ApplyRequest {
    QString file;
    bool dryRun = false;
    int jobs = 8;
    bool json = false;
    int waitMs = 10000;
};
CtlResult runApply(const ApplyRequest &request);

// ADDRESS given as name:TEXT (the name the unit reports) or id:HEX (its unique
// id): the unit's address and control port, found through DNS-SD within
// `unit->waitMs`. None found is CtlNoUnit, several CtlUsage, each with a sentence.
CtlResult resolveByDiscovery(const QString &text, UnitAddress *unit);
