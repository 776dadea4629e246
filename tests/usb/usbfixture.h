#pragma once
// The ground of the USB tests: the program runs under umockdev's preload
// (re-executing itself once to get it), an emulated bus exists before
// libusb starts, and units are plugged on it. Where the emulation cannot run,
// the test exits with 77 and the reason, which ctest reports as skipped.

#include "simusbunit.h"
#include "usbbus.h"
#include "usbsession.h"
#include "usbunitoptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace UsbTest {

constexpr int SkipStatus = 77;

// The bus of the whole test program, made before anything starts libusb.
inline Sim::UsbBus *&bus()
{
    static Sim::UsbBus *instance = nullptr;
    return instance;
}

// Runs the QtTest object on an emulated bus, or reports why it cannot.
template <typename Test, typename App>
int run(int argc, char **argv)
{
    Sim::UsbSession::runUnderPreload(argv);
    App app(argc, argv);
    Sim::UsbBus testBus;
    QString error;
    if (!testBus.start(&error)) {
        std::printf("SKIP: %s\n", qPrintable(error));
        return SkipStatus;
    }
    bus() = &testBus;
    Test test;
    const int status = QTest::qExec(&test, argc, argv);
    bus() = nullptr;
    return status;
}

inline Sim::UsbUnitOptions options(const QString &spec)
{
    Sim::UsbUnitOptions o;
    QString error;
    if (!Sim::parseUsbSpec(spec, o, &error))
        qFatal("bad USB unit: %s", qPrintable(error));
    return o;
}

// A unit plugged in on the bus; unplugged and forgotten when it goes.
class PluggedUnit {
public:
    explicit PluggedUnit(const QString &spec) : m_unit(bus()->addUnit(options(spec)))
    {
        QString error;
        if (!m_unit->plug(&error))
            qFatal("unit did not plug in: %s", qPrintable(error));
    }
    ~PluggedUnit() { m_unit->unplug(); }
    Sim::SimUsbUnit *operator->() const { return m_unit; }
    Sim::SimUsbUnit *get() const { return m_unit; }

private:
    Sim::SimUsbUnit *m_unit;
};

// Runs the event loop until `done` holds or the time is up.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done())
            usleep(1000);
    }
    return true;
}

} // namespace UsbTest

#define TESSARY_USB_TEST_MAIN(Test, App)                                                                               \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        return UsbTest::run<Test, App>(argc, argv);                                                                    \
    }
