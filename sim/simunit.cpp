/*
 * Runs one emulated unit from its options: start() restores saved state and firmware, opens the
 * port and starts the attached services, and stop() undoes this and saves. Each accepted socket
 * becomes a session that works on the unit's one shared state. A session that changes it calls
 * broadcast() and saveState(); one that ends comes back through sessionEnded(), which frees its
 * locks. A unit can be started again after stop(), keeping its port and firmware.
 */
#include "simunit.h"

#include "functionaldescription.h"
#include "simclientsession.h"
#include "simlog.h"

#include <QFile>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace Sim {

SimUnit::SimUnit(const UnitOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_state(options)
    , m_faults(options.faults)
{
}

SimUnit::~SimUnit()
{
    stop();
}

quint16 SimUnit::port() const
{
    // While listening this is the real port, which matters when the options ask for 0; otherwise
    // it is the configured one.
    return m_server && m_server->isListening() ? m_server->serverPort() : m_options.port;
}

QString SimUnit::displayName() const
{
    return QString("%1:%2").arg(m_options.address.toString()).arg(port());
}

void SimUnit::log(const QString &text) const
{
    logLine(QString("[%1 \"%2\"] %3").arg(displayName(), QString::fromUtf8(m_state.friendlyName()), text));
}

bool SimUnit::start(QString *error)
{
    // A state file that does not exist yet is no error: the unit begins with the state built from
    // its options.
    if (!m_options.stateFile.isEmpty() && QFile::exists(m_options.stateFile)) {
        QFile file(m_options.stateFile);
        QString reason;
        if (!file.open(QIODevice::ReadOnly))
            reason = file.errorString();
        else if (file.size() > 1024 * 1024)
            reason = QStringLiteral("it is larger than any unit's state");
        else if (m_state.loadStateText(file.readAll(), &reason))
            reason.clear();
        // An empty reason stands for success, which is why it is cleared after a successful load.
        if (!reason.isEmpty()) {
            *error = QString("The state file \"%1\" cannot be used: %2.").arg(m_options.stateFile, reason);
            return false;
        }
    }
    // Read only once. A later start keeps the firmware in memory, including one set by
    // setFirmware() in between.
    if (!m_firmwareKnown) {
        m_firmware = UnitFirmware::initial(m_options);
        if (!UnitFirmware::load(UnitFirmware::filePath(m_options.stateFile), m_firmware, error))
            return false;
        m_firmwareKnown = true;
    }
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &SimUnit::onNewConnection);
    // Back from a restart a unit listens where it did before, a chosen port too.
    const quint16 port = m_chosenPort ? m_chosenPort : m_options.port;
    if (!m_server->listen(m_options.address, port)) {
        *error = QString("Cannot listen on %1 port %2: %3.")
                     .arg(m_options.address.toString())
                     .arg(m_options.port)
                     .arg(m_server->errorString());
        // With the pointer null again, port() falls back to the options and stop() has no server
        // to close.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // If the options ask for port 0 and the system picks 40001, the next start() asks for 40001,
    // so clients can reconnect to the same place.
    m_chosenPort = m_server->serverPort();
    log(QString("listening (%1, unique id %2)")
            .arg(functionalDescriptionFor(m_options.inputs == 4 ? UsbProductTessary4 : UsbProductTessary16)->name(),
                 QString::fromUtf8(m_state.uniqueId())));
    for (const auto &service : m_services)
        if (!service->start(*this, error))
            return false;
    m_servicesStarted = true;
    return true;
}

void SimUnit::stop()
{
    if (m_servicesStarted)
        for (const auto &service : m_services)
            service->stop();
    m_servicesStarted = false;
    // Iterating a copy is necessary because close() can lead straight into sessionEnded(), which
    // erases from m_sessions.
    const auto sessions = m_sessions; // closing may end a session at once
    for (const auto &session : sessions)
        if (session)
            session->close();
    m_sessions.clear();
    // The state is saved only if a server existed, so the destructor's call after an explicit
    // stop() does not write it again.
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
        saveState();
    }
}

bool SimUnit::faultsApplyTo(int connectionNumber) const
{
    // 0 means every connection is faulty; 2 means connections 1 and 2 are and the third is not.
    return m_faults.faultyConnections == 0 || connectionNumber <= m_faults.faultyConnections;
}

int SimUnit::connectionCount() const
{
    int n = 0;
    // The list holds guarded pointers that turn null when a session is deleted, so null entries
    // are skipped.
    for (const auto &session : m_sessions)
        if (session)
            ++n;
    return n;
}

void SimUnit::dropConnections()
{
    const auto sessions = m_sessions; // closing may end a session at once
    for (const auto &session : sessions)
        if (session)
            session->close();
}

void SimUnit::addService(std::unique_ptr<UnitService> service)
{
    m_services.push_back(std::move(service));
}

void SimUnit::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Numbers start at 1 and are not reset by stop(), so a client id is not reused after a
        // restart.
        const int id = ++m_accepted;
        // Turns off the delay that gathers small writes into larger packets, so short answers and
        // prelude pieces leave promptly.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *session = new SimClientSession(this, socket, id, faultsApplyTo(id));
        // Listed before start(), which may close the session at once; sessionEnded() then finds it
        // to remove. The unit owns the session as its QObject parent, the list only refers to it.
        m_sessions.emplace_back(session);
        log(QString("connection %1 from %2").arg(id).arg(session->peerText()));
        emit clientConnected(id);
        session->start();
    }
}

void SimUnit::sessionEnded(SimClientSession *session)
{
    const int id = session->clientId();
    log(QString("connection %1 closed").arg(id));
    // Removed before the broadcast below, so the report of released locks goes only to the
    // remaining clients.
    m_sessions.erase(std::remove(m_sessions.begin(), m_sessions.end(), QPointer<SimClientSession>(session)),
                     m_sessions.end());
    // Deferred, because this is called from the session's own slot, which still has to return.
    session->deleteLater();
    const UnitChanges released = m_state.releaseLocks(id);
    if (released.any())
        broadcast(released);
    emit clientDisconnected(id);
}

void SimUnit::broadcast(const UnitChanges &changes)
{
    for (const auto &session : m_sessions)
        if (session)
            session->send(m_state.reportText(changes, session->clientId()));
}

void SimUnit::setFirmware(const UnitFirmware &firmware)
{
    m_firmware = firmware;
    // Marks the firmware as known so that the next start() does not replace it with the stored
    // one.
    m_firmwareKnown = true;
}

void SimUnit::saveState()
{
    // Without a state file nothing is kept, the firmware included.
    if (m_options.stateFile.isEmpty())
        return;
    QString error;
    // A failure here is logged and the state is still written.
    if (m_firmwareKnown && !m_firmware.save(UnitFirmware::filePath(m_options.stateFile), &error))
        log(error);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the previous state intact.
    QSaveFile file(m_options.stateFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_state.stateFileText()) < 0 || !file.commit())
        log(QString("cannot write the state file \"%1\": %2").arg(m_options.stateFile, file.errorString()));
}

} // namespace Sim
