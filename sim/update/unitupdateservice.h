#pragma once
// An emulated unit's update port: the unit's side of the firmware update
// protocol on TCP 9994 of its address. It checks each "prepare:" as a unit
// does, receives and verifies the blob's bytes against their signature,
// commits them into the unit's memory, and restarts the unit afterwards: every
// link drops, and after the restart time the unit is back with the versions of
// the committed information record in its device information, its TXT record
// and its firmware file. Blobs received are kept for comparison.

#include "unitfirmware.h"
#include "unitservice.h"
#include "updatefaults.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <memory>
#include <vector>

class QTcpServer;

namespace Sim {

class SimUnit;
class UpdateClientSession;

class UnitUpdateService : public QObject, public UnitService {
    Q_OBJECT
public:
    static constexpr int MaxBlobsAllowed = 5;

    struct Blob {
        uint32_t chip = 0;
        uint32_t address = 0;
        QByteArray data;
    };

    explicit UnitUpdateService(const UpdateSettings &settings);
    ~UnitUpdateService() override;

    bool start(SimUnit &unit, QString *error) override;
    void stop() override;

    quint16 port() const;
    const UpdateSettings &settings() const { return m_settings; }
    void setFaults(const UpdateFaults &faults) { m_settings.faults = faults; }
    void setRestartMs(int ms) { m_settings.restartMs = ms; }
    bool faultsApplyTo(int connectionNumber) const;

    // Every blob whose bytes arrived and matched their signature, in order.
    const QVector<Blob> &receivedBlobs() const { return m_received; }
    void clearReceivedBlobs() { m_received.clear(); }
    // What a commit wrote at chip and address; empty when nothing was written there.
    QByteArray memory(uint32_t chip, uint32_t address) const { return m_memory.value(qMakePair(chip, address)); }
    int commits() const { return m_commits; }
    // "finish" requests that arrived, on any connection.
    int finishes() const { return m_finishes; }
    void finishReceived() { ++m_finishes; }
    int restarts() const { return m_restarts; }
    int connectionsAccepted() const { return m_accepted; }
    bool isRestarting() const { return m_restarting; }

    // Unit facts the sessions need.
    SimUnit &unit() { return *m_unit; }
    uint16_t productId() const;
    // What its device information says: another device's after a back-as fault.
    uint16_t reportedProductId() const;
    QByteArray reportedUniqueId() const;
    // The bytes of memory a chip has; 0 for a chip the unit does not have.
    uint32_t chipSize(uint32_t chip) const;
    uint32_t infoOffset() const;

    // A session's commit: writes the blobs and remembers the firmware the unit
    // runs after its restart.
    void commitBlobs(const QVector<Blob> &blobs);
    void blobReceived(const Blob &blob);
    // Restarts the unit soon (after a committed update has ended its link).
    void restartSoon();
    void sessionEnded(UpdateClientSession *session);
    void log(const QString &text) const;

signals:
    void blobArrived(int index);
    void committed();
    void restarting();
    void restarted();

private:
    void onNewConnection();
    void restart();
    void comeBack();

    UpdateSettings m_settings;
    SimUnit *m_unit = nullptr;
    QTcpServer *m_server = nullptr;
    quint16 m_chosenPort = 0;
    std::vector<QPointer<UpdateClientSession>> m_sessions;
    QVector<Blob> m_received;
    QMap<QPair<uint32_t, uint32_t>, QByteArray> m_memory;
    bool m_haveNewFirmware = false;
    UnitFirmware m_newFirmware;
    QTimer m_restartTimer;
    bool m_restarting = false;
    int m_commits = 0;
    int m_finishes = 0;
    UpdateFaults::BackAs m_backAs = UpdateFaults::BackAsItself;
    int m_restarts = 0;
    int m_accepted = 0;
};

// Attaches the update port to a unit from its "update-..." keys; nullptr with
// a sentence for a bad key. The unit owns the service.
UnitUpdateService *addUpdateService(SimUnit &unit, QString *error);

} // namespace Sim
