#pragma once
// The USB side of tessary-unit-sim: the bus, its units plugged in, their
// links to network units, and the program run beside them (--run).

#include "usbbus.h"
#include "usbunitoptions.h"

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

namespace Sim {

class SimUnit;
class UsbNetworkLink;

class UsbSession : public QObject {
    Q_OBJECT
public:
    // Re-executes the program under umockdev's preload unless it runs under
    // it already (with the sanitizers' link-order check off); returns only
    // when it has the preload or the re-execution failed.
    static void runUnderPreload(char **argv);

    explicit UsbSession(QObject *parent = nullptr);
    ~UsbSession() override;

    // Plugs the units in, each linked to its network unit (by 1-based
    // number) when it names one. False with a sentence on failure.
    bool start(const QVector<UsbUnitOptions> &units, const std::vector<SimUnit *> &networkUnits, QString *error);
    UsbBus &bus() { return m_bus; }

    // Runs the command beside the units; `finished` carries its exit status.
    bool run(const QStringList &command, QString *error);
    // How to run another program beside the units.
    QString besideText() const;

    // What the program does: starts the units, then runs the command and
    // ends the event loop with its status, or (without one) prints how to
    // run a program beside them.
    bool serve(const QVector<UsbUnitOptions> &units, const std::vector<SimUnit *> &networkUnits,
               const QStringList &command, QString *error);

signals:
    void finished(int status);

private:
    UsbBus m_bus;
    std::vector<std::unique_ptr<UsbNetworkLink>> m_links;
    QProcess m_process;
};

} // namespace Sim
