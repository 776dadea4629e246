#pragma once
// Drives one firmware upload over the update protocol: signs each blob, asks
// "prepare:", sends its bytes, then "commit" and "finish", and reports every
// outcome to its delegate. Owns its connection; lives on one thread.

#include "iupdateprotocolcontrollerdelegate.h"
#include "updateprotocolnetworkconnection.h"

#include <QObject>

class UpdateProtocolController : public QObject {
    Q_OBJECT
public:
    enum State {
        Created = 0,
        Disconnected = 1,
        Connected = 2,
        Ready = 3,
        Preparing = 4,
        Sending = 5,
        Uploaded = 6,
        Committing = 7,
        Finishing = 8,
    };

    // Failure statuses of uploadFailed() and commitFailed().
    using FailureStatus = UpdateProtocolFailure::Status;

    explicit UpdateProtocolController(IUpdateProtocolControllerDelegate *delegate, QObject *parent = nullptr);

    bool connectToUnit(const uint8_t address[4]);
    bool disconnectFromUnit();
    // The data must stay valid until the blob has been handed to the socket.
    bool uploadBlob(const char *data, uint32_t size, uint32_t chipId, uint32_t address);
    bool commit();
    bool finish();
    bool isReady() const { return m_state == Ready; }
    int state() const { return m_state; }

    UpdateProtocolNetworkConnection &connection() { return m_connection; }

    static FailureStatus failureStatus(UpdateProtocolErrorCodeId reason);

public slots:
    void connectionStatus(bool connected);
    void sendFailed();
    void missedAck();
    void receivedAck();
    void receivedIncompatibleAck();
    void receivedNak(UpdateProtocolErrorCodeId reason);
    void receivedDeviceInfo(UpdateProtocolDeviceInfo info);
    void percentageSent(uint32_t percent);
    void percentageVerify(uint32_t percent);
    void percentageErased(uint32_t percent);
    void percentageWritten(uint32_t percent);
    void sendText(QString txt);
    void receivedText(QString txt);

private:
    void setState(int state);
    void lost();
    // Back to ready after a failed upload, or to uploaded when a blob was taken before.
    void afterUploadFailure();

    IUpdateProtocolControllerDelegate *m_delegate;
    UpdateProtocolNetworkConnection m_connection;
    int m_state = Created;
    bool m_uploadedOne = false;
    const char *m_blobData = nullptr;
    uint32_t m_blobSize = 0;
    uint8_t m_challenge[20] = {};
};
