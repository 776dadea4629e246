#pragma once
// Waiting in a test for what the event loop brings, with a bound.

#include <QElapsedTimer>
#include <QtTest>
#include <functional>

namespace TestSupport {

// Runs the event loop until `done` holds or `ms` have passed; whether it holds.
inline bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

} // namespace TestSupport
