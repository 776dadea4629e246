#pragma once
// One emulated unit on the network: its control port, the connections of its
// clients, its unit-side state, its injected faults and its extra services.

#include "unitfirmware.h"
#include "unitoptions.h"
#include "unitservice.h"
#include "unitstate.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QTcpServer;

namespace Sim {

class SimClientSession;

class SimUnit : public QObject {
    Q_OBJECT
public:
    explicit SimUnit(const UnitOptions &options, QObject *parent = nullptr);
    ~SimUnit() override;

    // Loads the state file, listens, then starts the services. False with a sentence on failure.
    bool start(QString *error);
    void stop();

    const UnitOptions &options() const { return m_options; }
    QHostAddress address() const { return m_options.address; }
    quint16 port() const; // the port in use (the chosen one for port 0)
    QString displayName() const;

    UnitState &state() { return m_state; }
    const UnitFaults &faults() const { return m_faults; }
    void setFaults(const UnitFaults &faults) { m_faults = faults; }
    // Whether the faults apply to the connection with this sequence number (1-based).
    bool faultsApplyTo(int connectionNumber) const;

    int connectionCount() const;
    int connectionsAccepted() const { return m_accepted; }
    // Closes every client connection at once, as a dropped link would.
    void dropConnections();

    void addService(std::unique_ptr<UnitService> service);

    // The firmware the unit reports; setFirmware() is what a committed update
    // does at its restart (kept beside the state file).
    const UnitFirmware &firmware() const { return m_firmware; }
    void setFirmware(const UnitFirmware &firmware);

    // Sends a report of the changes to every client, each with its own view of the locks.
    void broadcast(const UnitChanges &changes);
    void saveState();

signals:
    void clientConnected(int clientId);
    void clientDisconnected(int clientId);
    void preludeSent(int clientId);
    void blockAnswered(int clientId, const QByteArray &header, bool accepted);
    void blockIgnored(int clientId, const QByteArray &header);

private:
    friend class SimClientSession;
    void onNewConnection();
    void sessionEnded(SimClientSession *session);
    void log(const QString &text) const;

    UnitOptions m_options;
    UnitState m_state;
    UnitFaults m_faults;
    QTcpServer *m_server = nullptr;
    std::vector<QPointer<SimClientSession>> m_sessions;
    std::vector<std::unique_ptr<UnitService>> m_services;
    int m_accepted = 0;
    bool m_servicesStarted = false;
    UnitFirmware m_firmware;
    bool m_firmwareKnown = false;
    quint16 m_chosenPort = 0;
};

} // namespace Sim
