/*
 * Writes prefixed lines to standard error behind one process-wide switch, flushing each so that it
 * shows up at once.
 */
#include "simlog.h"

#include <QByteArray>
#include <cstdio>

namespace Sim {

namespace {
bool enabledFlag = true;
}

void setLogEnabled(bool enabled)
{
    enabledFlag = enabled;
}

bool logEnabled()
{
    return enabledFlag;
}

void logLine(const QString &line)
{
    if (!enabledFlag)
        return;
    const QByteArray bytes = ("tessary-unit-sim: " + line + '\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace Sim
