/*
 * Runs the update port of one emulated unit: it accepts TCP connections, gives each its own
 * UpdateClientSession and keeps what the sessions deliver. Blobs that passed their signature check
 * come in through blobReceived(), and commitBlobs() writes memory and notes the new firmware. A
 * session that ends after a commit leads through restartSoon() and restart() to a stopped unit,
 * and a timer then calls comeBack(). m_restarting spans that path, so a second request on the way
 * is ignored.
 */
#include "unitupdateservice.h"

#include "firmwareinforecord.h"
#include "firmwarepackagelayout.h"
#include "functionaldescription.h"
#include "simlog.h"
#include "simunit.h"
#include "updateclientsession.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace Sim {

namespace {

// The firmware an information record describes, in the unit's own words.
UnitFirmware firmwareOf(const FirmwareInfoRecord &record)
{
    QStringList entries;
    // The count comes from the record, so the array size bounds it as well. Image 1 on chip 0 at
    // offset 0x10000 with version 0x102 becomes 01:00:00010000:00000102.
    for (int i = 0; i < record.entryCount && i < FirmwareInfoRecord::MaximumEntries; ++i) {
        const FirmwareImageEntry &e = record.entries[i];
        entries << QString::asprintf("%02X:%02X:%08X:%08X", unsigned(e.imageId), unsigned(e.chip), unsigned(e.offset),
                                     unsigned(e.imageVersion));
    }
    UnitFirmware firmware;
    firmware.internalVersions = entries.join(QLatin1Char('-'));
    // The field may fill its array without a terminating zero, hence strnlen.
    firmware.releaseVersion =
        QString::fromLatin1(record.releaseVersion, int(strnlen(record.releaseVersion, sizeof record.releaseVersion)));
    return firmware;
}

} // namespace

UnitUpdateService::UnitUpdateService(const UpdateSettings &settings) : m_settings(settings)
{
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this, &UnitUpdateService::comeBack);
}

UnitUpdateService::~UnitUpdateService()
{
    m_restartTimer.stop();
    stop();
}

bool UnitUpdateService::start(SimUnit &unit, QString *error)
{
    m_unit = &unit;
    // Started by hand while a restart was pending (or never coming): it is over.
    m_restartTimer.stop();
    m_restarting = false;
    // The 4-input model is updated over USB only: it has no update port.
    if (unit.options().inputs == 4) {
        log(QStringLiteral("no update port (the 4-input model is updated over USB)"));
        return true;
    }
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &UnitUpdateService::onNewConnection);
    // The port bound first is asked for again on each later start. With a setting of 0 the system
    // might pick 50123, and clients still find the unit there after a restart.
    if (!m_server->listen(unit.address(), m_chosenPort ? m_chosenPort : m_settings.port)) {
        *error = QStringLiteral("Cannot listen for updates on %1 port %2: %3.")
                     .arg(unit.address().toString())
                     .arg(m_settings.port)
                     .arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_chosenPort = m_server->serverPort();
    log(QStringLiteral("serving firmware updates on port %1 (%2 / %3)")
            .arg(port())
            .arg(unit.firmware().internalVersions, unit.firmware().releaseVersion));
    return true;
}

void UnitUpdateService::stop()
{
    // close() calls sessionEnded(), which erases from m_sessions, so the loop walks a copy.
    const auto sessions = m_sessions;
    for (const auto &session : sessions)
        if (session)
            session->close();
    m_sessions.clear();
    delete m_server;
    m_server = nullptr;
}

quint16 UnitUpdateService::port() const
{
    return m_server && m_server->isListening() ? m_server->serverPort() : m_settings.port;
}

// Connections count from 1 and 0 means no limit: with 2 faulty connections, numbers 1 and 2 get
// the faults and 3 does not.
bool UnitUpdateService::faultsApplyTo(int connectionNumber) const
{
    const int faulty = m_unit ? m_unit->faults().faultyConnections : 0;
    return faulty == 0 || connectionNumber <= faulty;
}

uint16_t UnitUpdateService::productId() const
{
    return m_unit && m_unit->options().inputs == 4 ? uint16_t(UsbProductTessary4) : uint16_t(UsbProductTessary16);
}

// The swap reaches the device information alone. chipSize() and infoOffset() keep using
// productId(), so address checks do not change with the fault.
uint16_t UnitUpdateService::reportedProductId() const
{
    if (m_backAs == UpdateFaults::BackAsOtherProduct)
        return productId() == UsbProductTessary4 ? uint16_t(UsbProductTessary16) : uint16_t(UsbProductTessary4);
    return productId();
}

QByteArray UnitUpdateService::reportedUniqueId() const
{
    if (m_backAs == UpdateFaults::BackAsOtherId)
        return QByteArrayLiteral("0ddba11cafe0");
    return m_unit ? m_unit->state().uniqueId() : QByteArray();
}

uint32_t UnitUpdateService::chipSize(uint32_t chip) const
{
    // One flash memory, chip 0: 64 MiB on the 16-input model, 8 MiB on the 4-input one.
    if (chip != 0)
        return 0;
    return productId() == UsbProductTessary4 ? 0x800000u : 0x4000000u;
}

uint32_t UnitUpdateService::infoOffset() const
{
    return FirmwarePackageLayout::infoOffsetFor(productId());
}

void UnitUpdateService::log(const QString &text) const
{
    if (m_unit)
        logLine(QStringLiteral("[%1 update] %2").arg(m_unit->displayName(), text));
}

void UnitUpdateService::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        const int id = ++m_accepted;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const bool faulty = m_settings.faults.any() && faultsApplyTo(id);
        auto *session = new UpdateClientSession(this, socket, id, faulty);
        // Listed before start(), because a greeting fault can close the session inside that call,
        // and sessionEnded() then has to find it here.
        m_sessions.emplace_back(session);
        log(QStringLiteral("update connection %1 from %2%3")
                .arg(id)
                .arg(socket->peerAddress().toString(), faulty ? QStringLiteral(" (with faults)") : QString()));
        session->start();
    }
}

void UnitUpdateService::blobReceived(const Blob &blob)
{
    m_received << blob;
    log(QStringLiteral("received %1 bytes for chip %2 address 0x%3")
            .arg(blob.data.size())
            .arg(blob.chip)
            .arg(blob.address, 0, 16));
    emit blobArrived(m_received.size() - 1);
}

void UnitUpdateService::commitBlobs(const QVector<Blob> &blobs)
{
    for (const Blob &blob : blobs) {
        // Keyed by start address: data written at 0x1000 is not found at 0x1004, and a second
        // write at 0x1000 replaces the first.
        m_memory.insert(qMakePair(blob.chip, blob.address), blob.data);
        FirmwareInfoRecord record;
        // A record counts when its blob starts exactly at the information offset. Without one,
        // firmware noted by an earlier commit stays as it is.
        if (blob.chip == 0 && blob.address == infoOffset()
            && FirmwareInfoRecord::fromBytes(reinterpret_cast<const uint8_t *>(blob.data.constData()),
                                             size_t(blob.data.size()), record)
            && record.isValid()) {
            m_newFirmware = firmwareOf(record);
            m_haveNewFirmware = true;
        }
    }
    ++m_commits;
    log(QStringLiteral("committed %1 blobs").arg(blobs.size()));
    emit committed();
}

void UnitUpdateService::sessionEnded(UpdateClientSession *session)
{
    m_sessions.erase(std::remove(m_sessions.begin(), m_sessions.end(), QPointer<UpdateClientSession>(session)),
                     m_sessions.end());
    log(QStringLiteral("update connection %1 closed").arg(session->id()));
    // A committed update takes effect when its client is done with the unit.
    if (session->hasCommitted())
        restartSoon();
    // The session is still running the call that led here, so its deletion waits for the event
    // loop.
    session->deleteLater();
}

// Deferred to the event loop so that the session asking for it can return first. Stopping the unit
// closes committed sessions, whose sessionEnded() comes here again; the flag absorbs that.
void UnitUpdateService::restartSoon()
{
    if (m_restarting)
        return;
    m_restarting = true;
    QTimer::singleShot(0, this, &UnitUpdateService::restart);
}

void UnitUpdateService::restart()
{
    if (!m_unit)
        return;
    // Set before stop(), which saves the state, so the new versions are saved with it.
    if (m_haveNewFirmware) {
        m_unit->setFirmware(m_newFirmware);
        m_haveNewFirmware = false;
    }
    ++m_restarts;
    log(QStringLiteral("restarting; every link drops"));
    emit restarting();
    m_unit->stop(); // drops every link, stops this service too and saves the state
    // m_accepted is the number of the latest connection: with 1 faulty connection and 2 accepted,
    // this restart brings no fault of its own.
    if (faultsApplyTo(m_accepted))
        m_backAs = m_settings.faults.backAs;
    if (m_settings.faults.noRestart && faultsApplyTo(m_accepted)) {
        log(QStringLiteral("not coming back (fault)"));
        return;
    }
    m_restartTimer.start(m_settings.restartMs);
}

// On failure the flag is cleared here so that a later restart can be requested; on success that is
// left to start().
void UnitUpdateService::comeBack()
{
    QString error;
    if (!m_unit->start(&error)) {
        m_restarting = false;
        logLine(QStringLiteral("the unit did not come back: %1").arg(error));
        return;
    }
    log(QStringLiteral("back after the restart"));
    emit restarted();
}

UnitUpdateService *addUpdateService(SimUnit &unit, QString *error)
{
    UpdateSettings settings;
    if (!updateSettingsFor(unit.options(), settings, error))
        return nullptr;
    auto service = std::make_unique<UnitUpdateService>(settings);
    UnitUpdateService *raw = service.get();
    // The unit takes ownership, so the plain pointer is fetched before the move and the caller
    // must not delete it.
    unit.addService(std::move(service));
    return raw;
}

} // namespace Sim
