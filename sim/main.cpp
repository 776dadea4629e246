// tessary-unit-sim: emulates Tessary units on loopback addresses so that the
// program and its tests can run without hardware.

#include "simlog.h"
#include "simunit.h"
#include "unitdiscoveryservices.h"
#include "unitoptions.h"
#include "unitupdateservice.h"
#include "usbsession.h"
#include "usbunitoptions.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Index 1 is written by the signal handler, index 0 is read in the event loop.
int signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions, which rules out Qt and stdio; write() is
// allowed, so one byte carries the news to the loop.
void onSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    (void)ignored;
}

// Per-unit services beside the control port are attached here, from the
// keys they registered with Sim::registerServiceKey().
bool addUnitServices(Sim::SimUnit &unit, QString *error)
{
    // Only the exact value "true" asks for registration; a missing key gives an empty string and
    // so counts as no.
    Sim::addDiscoveryServices(unit,
                              unit.options().serviceKeys.value(QStringLiteral("register")) == QLatin1String("true"));
    return Sim::addUpdateService(unit, error) != nullptr;
}

// Each unit holds a few sockets: a rack of them needs more than the usual
// soft limit of 1024 descriptors, so take what the hard limit allows.
void raiseDescriptorLimit()
{
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // USB units need umockdev's preload in this process and in the programs beside it.
    if (Sim::argumentsWantUsb(argc, argv))
        Sim::UsbSession::runUnderPreload(argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tessary-unit-sim");

    Sim::registerDiscoveryServiceKeys();
    Sim::registerUpdateServiceKeys();
    QStringList arguments = app.arguments().mid(1);

    Sim::SimOptions options;
    QVector<Sim::UsbUnitOptions> usbUnits;
    QStringList runCommand;
    QString error;
    if (!Sim::takeUsbArguments(arguments, usbUnits, runCommand, &error)
        || !Sim::parseCommandLine(arguments, options, &error)) {
        std::fprintf(stderr, "tessary-unit-sim: %s\n", qPrintable(error));
        return 2;
    }
    for (const Sim::UnitOptions &unit : options.units) {
        Sim::UpdateSettings update;
        if (!Sim::updateSettingsFor(unit, update, &error)) {
            std::fprintf(stderr, "tessary-unit-sim: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (options.version) {
        std::printf("tessary-unit-sim %s\n", TESSARY_VERSION);
        return 0;
    }
    if (options.help) {
        std::fputs(
            qPrintable(Sim::usageText() + Sim::discoveryUsageText() + Sim::updateUsageText() + Sim::usbUsageText()),
            stdout);
        return 0;
    }
    // With USB units, network units run only when asked for.
    if (!usbUnits.isEmpty() && !Sim::argumentsNameNetworkUnits(arguments))
        options.units.clear();
    Sim::setLogEnabled(!options.quiet);

    // SIGINT and SIGTERM end the event loop from the loop itself.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("tessary-unit-sim: socketpair");
        return 1;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        const ssize_t ignored = ::read(signalPipe[0], &byte, 1);
        (void)ignored;
        Sim::logLine("stopping");
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    raiseDescriptorLimit();
    std::vector<std::unique_ptr<Sim::SimUnit>> units;
    for (const Sim::UnitOptions &unitOptions : options.units) {
        auto unit = std::make_unique<Sim::SimUnit>(unitOptions);
        if (!addUnitServices(*unit, &error) || !unit->start(&error)) {
            std::fprintf(stderr, "tessary-unit-sim: %s\n", qPrintable(error));
            return 1;
        }
        units.push_back(std::move(unit));
    }
    std::unique_ptr<Sim::UsbSession> usb;
    if (!usbUnits.isEmpty()) {
        std::vector<Sim::SimUnit *> networkUnits;
        for (auto &unit : units)
            networkUnits.push_back(unit.get());
        usb = std::make_unique<Sim::UsbSession>();
        if (!usb->serve(usbUnits, networkUnits, runCommand, &error)) {
            std::fprintf(stderr, "tessary-unit-sim: %s\n", qPrintable(error));
            return 1;
        }
    }
    const int status = app.exec();
    usb.reset();
    for (auto &unit : units)
        unit->stop();
    units.clear();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    return status;
}
