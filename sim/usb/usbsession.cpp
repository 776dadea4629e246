/*
 * Ties the emulated bus to one run of the program: re-executes it under the preload, plugs the
 * units in, links them to network units and starts a child process that sees them. runUnderPreload
 * has to come first, since a preload takes effect only when a process starts. serve then starts
 * bus and units and, given a command, runs it and ends the event loop with its status. Teardown
 * goes child, links, bus.
 */
#include "usbsession.h"

#include "simunit.h"
#include "simusbunit.h"
#include "usbnetworklink.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace Sim {

void UsbSession::runUnderPreload(char **argv)
{
    if (UsbBus::preloadActive())
        return;
    const char *old = std::getenv("LD_PRELOAD");
    std::string preload = UsbBus::PreloadLibrary;
    // An older preload list is kept behind ours.
    if (old && *old)
        preload += std::string(":") + old;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    // AddressSanitizer would refuse to run behind the preload.
    const char *asan = std::getenv("ASAN_OPTIONS");
    std::string options = asan && *asan ? std::string(asan) + ":" : std::string();
    setenv("ASAN_OPTIONS", (options + "verify_asan_link_order=0").c_str(), 1);
    // Returns only on failure. LD_PRELOAD stays set then, so preloadActive() says true and the
    // second check in UsbBus::start has to refuse.
    execv("/proc/self/exe", argv);
    std::perror("re-running under the umockdev preload");
}

UsbSession::UsbSession(QObject *parent) : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // A crashed command has no exit code, so it is reported as 137, a shell's status for SIGKILL.
    connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                emit finished(status == QProcess::NormalExit ? code : 128 + 9);
            });
    // QProcess emits no finished signal for a program that never started; 127 is the shell's
    // status for a command not found.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            std::fprintf(stderr, "tessary-unit-sim: %s could not start: %s\n", qPrintable(m_process.program()),
                         qPrintable(m_process.errorString()));
            emit finished(127);
        }
    });
}

UsbSession::~UsbSession()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    // A link reaches into its unit's model when destroyed, so the links go while the bus still
    // owns the units.
    m_links.clear();
}

bool UsbSession::start(const QVector<UsbUnitOptions> &units, const std::vector<SimUnit *> &networkUnits, QString *error)
{
    if (!m_bus.start(error))
        return false;
    for (const UsbUnitOptions &options : units) {
        SimUnit *network = nullptr;
        if (options.networkUnit) {
            if (size_t(options.networkUnit) > networkUnits.size()) {
                *error = QString("USB unit \"%1\" names --unit %2, but there are only %3.")
                             .arg(options.serial)
                             .arg(options.networkUnit)
                             .arg(networkUnits.size());
                return false;
            }
            network = networkUnits[size_t(options.networkUnit - 1)];
            // The format bits count from a base that depends on the number of inputs, so linked
            // units must agree on it.
            if (network->options().inputs != options.inputs) {
                *error = QString("USB unit \"%1\" and --unit %2 are different models.")
                             .arg(options.serial)
                             .arg(options.networkUnit);
                return false;
            }
        }
        // Linking comes before plugging, so the registers show the network state from the moment
        // the unit appears.
        SimUsbUnit *unit = m_bus.addUnit(options);
        if (network)
            m_links.push_back(std::make_unique<UsbNetworkLink>(*unit, *network));
        if (!unit->plug(error))
            return false;
    }
    return true;
}

bool UsbSession::run(const QStringList &command, QString *error)
{
    if (command.isEmpty()) {
        *error = QStringLiteral("No command to run.");
        return false;
    }
    // The testbed put UMOCKDEV_DIR into this process's environment; the
    // command inherits it and the preload.
    m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // Does not wait for the start: a failure is reported through finished(127), not by returning
    // false.
    m_process.start(command.first(), command.mid(1));
    return true;
}

bool UsbSession::serve(const QVector<UsbUnitOptions> &units, const std::vector<SimUnit *> &networkUnits,
                       const QStringList &command, QString *error)
{
    if (!start(units, networkUnits, error))
        return false;
    if (command.isEmpty()) {
        std::fputs(qPrintable(besideText()), stderr);
        return true;
    }
    connect(this, &UsbSession::finished, qApp, [](int status) { QCoreApplication::exit(status); });
    return run(command, error);
}

QString UsbSession::besideText() const
{
    return QString("USB units are plugged in. Run a program beside them with:\n  env %1 PROGRAM\n")
        .arg(m_bus.environment().join(' '));
}

} // namespace Sim
