#pragma once
// The emulator's log: plain lines on standard error, one per event.

#include <QString>

namespace Sim {

void setLogEnabled(bool enabled);
bool logEnabled();
void logLine(const QString &line);

} // namespace Sim
