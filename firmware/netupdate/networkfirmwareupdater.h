#pragma once
// Updates one unit on the network from the firmware package beside the
// program, on a worker thread with its own event loop: connects through the
// update-protocol controller, compares the unit's blob versions with the
// package, uploads the blobs that differ (and the version-information blob),
// commits them and ends with one completion signal carrying a status.
// The controller, its connection and the connect timer live on the worker.

#include "iupdateprotocolcontrollerdelegate.h"
#include "updateprotocoltypes.h"

#include <QMap>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

class QTimer;
class TessaryXmegaFirmware;
class UpdateProtocolController;

class NetworkFirmwareUpdater : public QThread, public IUpdateProtocolControllerDelegate {
    Q_OBJECT
public:
    // Final statuses of a run.
    enum Status {
        Succeeded = 0,
        NoDeviceInfo = 1, // no device information in time, or the connection was lost
        WrongProduct = 2,
        UploadFailed = 4,
        CommitFailed = 5,
        StageTimedOut = 6, // a unit kept a stage going (talking all the while) past its deadline
    };
    // Where a run is; a failure is reported with the stage it happened in.
    enum Stage {
        StageConnecting = 0, // opening the connection
        StageGreeting = 1,   // connected, waiting for the unit's greeting
        StageDeviceInfo = 2, // "deviceInfo" asked
        StagePreparing = 3,  // "prepare:" for a blob
        StageSending = 4,    // a blob's bytes and the unit's check of them
        StageCommitting = 5, // "commit"
        StageFinishing = 6,  // "finish" after a failure
        StageDone = 7,
    };
    static constexpr int ConnectTimeout = 2000;
    // How long the answer to "finish" after a failure is waited for.
    static constexpr int FinishWaitMs = 2000;

    explicit NetworkFirmwareUpdater(uint16_t productId, QObject *parent = nullptr);
    // Stops a running update on its own thread and waits for it to end.
    ~NetworkFirmwareUpdater() override;

    // False while a run is going on.
    bool startUpdate(const uint8_t address[4]);

    // Before a start: read the package from this file instead of the model's
    // package beside the program.
    void setPackagePath(const QString &path) { m_packagePath = path; }
    // Overall deadlines of a blob's upload (prepare, bytes, the unit's check)
    // and of the commit: every status line restarts the reply timer, so a unit
    // that keeps talking is bounded only by these. Generous against a unit's
    // slowest honest timing (a large blob on a slow link, a slow flash).
    struct StageDeadlines {
        int blobBaseMs = 60000;
        int blobPerMiBMs = 5000;
        int commitBaseMs = 180000;
        int commitPerMiBMs = 20000;
    };
    void setStageDeadlines(const StageDeadlines &deadlines) { m_deadlines = deadlines; }
    // The deadline of the stage that ran out (after StageTimedOut).
    int lastDeadlineMs() const { return m_lastDeadlineMs; }

    // Before a start: upload every blob of the package, current or not.
    void setUploadAll(bool uploadAll) { m_uploadAll = uploadAll; }

    uint16_t productId() const { return m_productId; }
    // The unique id of the unit the last run reached; read after its end.
    QByteArray unitUniqueId() const
    {
        return QByteArray(m_deviceInfo.uniqueId, int(strnlen(m_deviceInfo.uniqueId, sizeof m_deviceInfo.uniqueId)));
    }
    // Text for a stage, e.g. "sending blob 2 of 3".
    static QString stageText(int stage, int blob, int blobCount);

    // IUpdateProtocolControllerDelegate, called on the worker thread.
    void deviceInfoReceived(const UpdateProtocolDeviceInfo &info) override;
    void connectionLost() override;
    void sendProgress(uint32_t reported) override;
    void verifyProgress(uint32_t reported) override;
    void uploadComplete() override;
    void uploadFailed(int status) override;
    void eraseProgress(uint32_t reported) override;
    void writeProgress(uint32_t reported) override;
    void commitComplete() override;
    void commitFailed(int status) override;
    void finishComplete() override;
    void textSent(QString text) override;
    void textReceived(QString text) override;

signals:
    void firmwaresUpdateCompleteSig(int status, const QString &firmwareVersions, const QString &releaseVersions);
    void firmwareUpdateProgressSig(int percent);
    // The unit's device information, as soon as the run has it.
    void deviceInfoSig(const UpdateProtocolDeviceInfo &info);
    // The run moved to another stage; blob is 1-based among blobCount uploads.
    void stageSig(int stage, int blob, int blobCount);
    // The unit refused a request: its "error:" line.
    void unitRefusedSig(const QString &line);

public slots:
    void deviceConnectTimeout();
    void whatToDoAfterUpload();
    void delayedDeviceRemovedHandling();
    void whatToDoAfterCommit();

protected:
    void run() override;

private:
    enum RunState { Idle = 0, Running = 1, Stopping = 2 };
    enum StartResult { Started, AllDone, NotStarted };

    void stopRun();
    bool analyseVersions();
    void selectNextBlob();
    StartResult startNextBlob();
    // Ends a failed run, first asking the unit to "finish" (unless it holds
    // nothing, or always with finishAlways).
    void failUpload(int status, bool finishAlways = false);
    void emitProgress(int percent);
    // Runs a call on the worker thread's loop, never on the owner's thread.
    void later(int ms, void (NetworkFirmwareUpdater::*slot)());
    void setStage(int stage);
    void startDeadline(int baseMs, int perMiBMs, qint64 bytes);
    void deadlinePassed();

    uint8_t m_unitAddress[4] = {};
    const uint16_t m_productId;
    QString m_packagePath;
    bool m_uploadAll = false;
    QString m_firmwareVersions;
    QString m_releaseVersions;
    // Made and freed on the run's own thread.
    std::unique_ptr<TessaryXmegaFirmware> m_package;
    std::unique_ptr<UpdateProtocolController> m_controller;
    std::unique_ptr<QTimer> m_connectTimer;
    std::unique_ptr<QTimer> m_stageTimer;
    StageDeadlines m_deadlines;
    std::atomic<int> m_lastDeadlineMs{0};
    UpdateProtocolDeviceInfo m_deviceInfo;
    struct UnitBlob {
        uint8_t chip = 0;
        uint32_t offset = 0;
        uint32_t imageVersion = 0;
    };
    QMap<uint8_t, UnitBlob> m_unitBlobVersions;
    QMap<int, bool> m_blobIsCurrent;
    int m_blobCount = 0;
    int m_blobsToUpdate = 0;
    int m_nextBlob = -1;
    int m_blobsDone = 0;
    std::atomic<int> m_runState{Idle};
    int m_status = Succeeded;
    int m_stage = StageConnecting;
    int m_uploadNumber = 0;     // 1-based count of the blobs started in this run
    int m_nextBlobStarted = -1; // package index of the blob being uploaded
    qint64 m_bytesUploaded = 0;
    bool m_commitAcknowledged = false;
    std::atomic<bool> m_abandoned{false};
};
