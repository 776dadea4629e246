#pragma once
// One client on an emulated unit's update port: the greeting, each request
// read with the program's own unit-side decoder and answered with its
// encoder, and a blob's raw bytes between an accepted "prepare:" and its "ok".

#include "iupdateprotocolsender.h"
#include "iupdateprotocolunitrxtextsink.h"
#include "unitupdateservice.h"
#include "updateprotocolsignature.h"
#include "updateprotocolunitdecoder.h"
#include "updateprotocolunitencoder.h"

#include <QObject>

#include <functional>
#include <memory>

class QTcpSocket;

namespace Sim {

class UpdateClientSession : public QObject, private IUpdateProtocolSender, private IUpdateProtocolUnitRxTextSink {
    Q_OBJECT
public:
    UpdateClientSession(UnitUpdateService *service, QTcpSocket *socket, int id, bool faulty);
    ~UpdateClientSession() override;

    void start();
    // Drops the link at once.
    void close();
    int id() const { return m_id; }
    bool hasCommitted() const { return m_committed; }

private:
    bool send(const char *data, unsigned length) override;
    void onRequestLine(const char *text, unsigned length) override;
    void onPing() override;
    void onDeviceInfoRequest() override;
    void onPrepare(const UpdateProtocolPrepare &request) override;
    void onCommit() override;
    void onFinish() override;
    void onReset() override;
    void onBadRequest(UpdateProtocolErrorCodeId reason) override;

    void onReadyRead();
    // `length` new bytes at `offset` of the blob being received.
    void blobBytesArrived(int offset, qint64 length);
    void blobDone();
    void refuse(UpdateProtocolErrorCodeId reason);
    // Sends the lines one after another, `progressMs` apart, then runs `done`.
    void sendPaced(const QVector<std::function<void()>> &lines, const std::function<void()> &done);
    UpdateProtocolErrorCodeId prepareProblem(const UpdateProtocolPrepare &request) const;
    // A "status: verify=" line (or the fault's nonsense in its place).
    void verify(int percent);
    // The endless fault: `line` every repeatMs until the link ends.
    void talkForEver(const std::function<void()> &line);

    UnitUpdateService *m_service;
    QTcpSocket *m_socket;
    const int m_id;
    const UpdateFaults m_faults; // the faults of this connection (none when it is not a faulty one)
    UpdateProtocolUnitEncoder m_encoder;
    UpdateProtocolUnitDecoder m_decoder;
    // Request lines; the decoder gets one line at a time, because the bytes
    // after an accepted prepare belong to the blob.
    char m_lineBytes[UpdateProtocolDecoderBase::LineLimit];
    unsigned m_lineHeld = 0;
    uint8_t m_challenge[UpdateProtocolSignature::ChallengeSize] = {};
    bool m_deviceInfoGiven = false;
    bool m_busy = false; // a check or a commit is reporting progress
    int m_prepares = 0;
    qint64 m_blobBytesOnLink = 0;
    // The blob being received.
    bool m_receiving = false;
    UpdateProtocolPrepare m_prepare;
    UnitUpdateService::Blob m_blob;
    int m_lastVerify = 0;
    std::unique_ptr<UpdateProtocolSignature> m_signature;
    QVector<UnitUpdateService::Blob> m_staged;
    bool m_committed = false;
    bool m_closed = false;
};

} // namespace Sim
