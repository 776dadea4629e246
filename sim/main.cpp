// tessary-unit-sim: emulates Tessary units on loopback addresses so that the
// program and its tests can run without hardware.

#include "simlog.h"
#include "simunit.h"
#include "unitdiscoveryservices.h"
#include "unitoptions.h"
#include "unitupdateservice.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int signalPipe[2] = {-1, -1};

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
    Sim::addDiscoveryServices(unit, unit.options().serviceKeys.value(QStringLiteral("register")) == QLatin1String("true"));
    return Sim::addUpdateService(unit, error) != nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("tessary-unit-sim");

    Sim::registerDiscoveryServiceKeys();
    Sim::registerUpdateServiceKeys();
    const QStringList arguments = app.arguments().mid(1);

    Sim::SimOptions options;
    QString error;
    if (!Sim::parseCommandLine(arguments, options, &error)) {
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
    if (options.help) {
        std::fputs(qPrintable(Sim::usageText() + Sim::discoveryUsageText() + Sim::updateUsageText()), stdout);
        return 0;
    }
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

    std::vector<std::unique_ptr<Sim::SimUnit>> units;
    for (const Sim::UnitOptions &unitOptions : options.units) {
        auto unit = std::make_unique<Sim::SimUnit>(unitOptions);
        if (!addUnitServices(*unit, &error) || !unit->start(&error)) {
            std::fprintf(stderr, "tessary-unit-sim: %s\n", qPrintable(error));
            return 1;
        }
        units.push_back(std::move(unit));
    }
    const int status = app.exec();
    for (auto &unit : units)
        unit->stop();
    units.clear();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    return status;
}
