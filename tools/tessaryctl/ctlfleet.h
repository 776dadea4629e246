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
