#pragma once
// The TCP link of the update protocol to one unit (port 9994): connecting and
// reconnecting, the greeting and the automatic "deviceInfo", one request at a
// time with its time limit, the "ping" keep-alive while idle, and a blob's
// bytes written in one go with progress from the socket's notifications.
// Lives on one thread; all its signals are meant for direct connections.

#include "iupdateprotocolclientrxtextsink.h"
#include "iupdateprotocolsender.h"
#include "linkcycle.h"
#include "receivebuffer.h"
#include "updateprotocolclientdecoder.h"
#include "updateprotocolclientencoder.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

class QTcpSocket;

class UpdateProtocolNetworkConnection : public QObject,
                                        public IUpdateProtocolSender,
                                        public IUpdateProtocolClientRxTextSink {
    Q_OBJECT
public:
    static constexpr quint16 Port = 9994;
    static constexpr int DefaultConnectTimeout = 5000;
    static constexpr int DefaultReconnectDelay = 5000;
    static constexpr int RequestTimeout = 5000;
    static constexpr int TransferTimeout = 20000; // a commit or a blob's transfer
    static constexpr int KeepAliveInterval = 4000;

    explicit UpdateProtocolNetworkConnection(QObject *parent = nullptr);
    ~UpdateProtocolNetworkConnection() override;

    void setUseLoopback(bool useLoopback) { m_useLoopback = useLoopback; }
    void setUnitAddress(const uint8_t address[4]);
    // The connect time-out and the reconnect delay (5000 ms each); tests shorten them.
    void setConnectTimeouts(int connectTimeoutMs, int reconnectDelayMs);

    void connectToUnit();
    void disconnectFromUnit();

    bool requestPrepare(const UpdateProtocolPrepare &request);
    bool requestCommit();
    bool requestFinish();
    bool sendBlob(const char *data, uint32_t size);

    bool send(const char *data, unsigned length) override;

    LinkCycle::Timer timing() const { return m_timing; }
    int pendingRequest() const { return m_pendingRequest; }
    int deferredRequest() const { return m_deferredRequest; }

    void onLine(const char *text, unsigned length) override;
    void onVersion(int major, int minor) override;
    void onAck() override;
    void onNak(UpdateProtocolErrorCodeId reason) override;
    void onDeviceInfo(const UpdateProtocolDeviceInfo &info) override;
    void onUnrecognisedLine() override;
    void onUnexpectedReply(int keyword) override;
    void onIncompleteDeviceInfo() override;
    void onVerifyProgress(int percent) override;
    void onEraseProgress(int percent) override;
    void onWriteProgress(int percent) override;

signals:
    void connection(bool connected);
    void sendingText(QString text);
    void receivedText(QString text);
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

public slots:
    void onNetworkError(QAbstractSocket::SocketError socketError);
    void onNetworkFoundHost();
    void onNetworkConnected();
    void onNetworkDisconnected();
    void onNetworkRead();
    void onTimerExpired();
    void onBytesWritten(qint64 bytes);
    // False when the socket refused a piece.
    bool queueBlobPieces();
    void doDisconnectNetwork();

private:
    void closeSocket();
    void startAttempt();
    void releaseSocket();
    void startTimer(LinkCycle::Timer timer, int ms);
    void restartTimer();
    bool sendRequest(int kind);
    bool storeRequest(int kind);
    void finishRequest();
    // The awaited answer came: true when the controller is to hear of it.
    bool answerReceived();
    void scheduleDisconnect();

    bool m_useLoopback = true;
    uint8_t m_unitAddress[4] = {};
    quint16 m_port = Port;
    UpdateProtocolClientEncoder m_encoder;
    UpdateProtocolClientDecoder m_decoder;
    int m_connectTimeout = DefaultConnectTimeout;
    int m_reconnectDelay = DefaultReconnectDelay;
    int m_responseTimeout = RequestTimeout;
    QTcpSocket *m_socket = nullptr;
    LinkCycle::Intent m_intent = LinkCycle::StayDown;
    QTimer m_timer;
    LinkCycle::Timer m_timing = LinkCycle::NoTimer; // what m_timer counts down
    QTimer m_disconnectSoon;                        // the zero-delay call of doDisconnectNetwork()
    int m_pendingRequest = 0;
    int m_deferredRequest = 0;
    UpdateProtocolPrepare m_prepare;
    qint64 m_bytesWritten = 0;
    qint64 m_blobSize = 0;
    // The blob's bytes are handed to the socket a few pieces at a time, so
    // that its write buffer stays small and warm instead of holding a copy of
    // the whole blob; the caller keeps the data until the last is queued.
    const char *m_blobData = nullptr;
    qint64 m_blobQueued = 0;
    uint32_t m_lastPercent = 0;
    ReceiveBuffer<UpdateProtocolDecoderBase::LineLimit> m_receive;
};
