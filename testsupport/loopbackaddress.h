#pragma once
// Loopback addresses for emulated units. Each unit of a test gets an address
// of its own, so the fixed ports a unit listens on (9990, 9994, 5353) are its
// own there; each test program counts in its own 127.0.<Net>.x range.

#include <QString>

namespace TestSupport {

// 127.0.<Net>.<After + 1> on the first call, then the next host on each call.
template <int Net, int After = 0>
QString nextLoopbackAddress()
{
    static int host = After;
    return QStringLiteral("127.0.%1.%2").arg(Net).arg(++host);
}

} // namespace TestSupport
