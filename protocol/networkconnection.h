#pragma once
// The TCP link to one unit's router-control port: feeds what arrives to the
// command assembler, sends the change encoder's blocks one at a time, each
// waiting for its acknowledgement, keeps the line alive with "PING:" and
// reconnects after every loss. Edits that could not reach the unit before a
// loss are held and sent again once the unit is back.

#include "changeencoder.h"
#include "commandassembler.h"
#include "ipatchorahandshake.h"
#include "ipatchorastate.h"
#include "networkinterface.h"
#include "receivebuffer.h"
#include "textsink.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QTcpSocket;

class NetworkConnection : public QObject,
                          public NetworkInterface,
                          public Patchora::Protocol::IPatchoraInputHandshake,
                          public Patchora::Protocol::IPatchoraOutputHandshake,
                          public BlockProtocol::TextSink {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 9990;
    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr int ReceiveBufferSize = BlockProtocol::ReceiveBuffer::Size;
    // A block that was never acknowledged is sent at most this often in all.
    static constexpr int MaximumSendAttempts = 3;

    explicit NetworkConnection(Patchora::IPatchoraState *state, QObject *parent = nullptr);
    ~NetworkConnection() override;

    // NetworkInterface
    bool useLoopback() const override { return m_useLoopback; }
    void address(uint8_t out[4]) const override;
    int port() const override { return m_port; }
    void setUseLoopback(bool useLoopback) override { m_useLoopback = useLoopback; }
    void setAddress(const uint8_t in[4]) override;
    void setPort(int port) override { m_port = port; }
    void open() override;

    virtual void stop();

    // True when no block waits for its acknowledgement and no edit is held for
    // resending after a lost link.
    bool allSent() const;
    // Blocks of edits held until the unit is back (sent after its prelude).
    int heldBlockCount() const { return m_held.size(); }

    // For tests only: the program always uses the 5000 ms of DefaultTimeoutMs.
    void setTimeoutsForTesting(int connectMs, int reconnectMs, int ackMs, int keepAliveMs);

    // IPatchoraInputHandshake
    void ackReceived() override;
    void nakReceived() override;
    void incompatibleVersion(bool older) override;
    void preludeDone() override;
    // IPatchoraOutputHandshake
    void dataPending() override;
    // BlockProtocol::TextSink
    int acceptText(const char *data, unsigned length) override;

signals:
    void preludeReceived();
    void sendingText(const QString &text);
    void textReceived(const QString &text);
    void missedAck();
    void receivedAck(int msec);
    // The unit answered "NAK" to a block of changes: it did not take them.
    // `header` is the block's first line, e.g. "CONFIGURATION:".
    void blockRefused(const QString &header);
    void disconnected();
    void reconnected();
    // Edits that had not been acknowledged when the link was lost; they are
    // sent again after the unit's next prelude.
    void changesHeld(int blocks);
    // Held edits given up: the link was stopped before the unit came back, or a
    // block went unacknowledged MaximumSendAttempts times. The caller tells the user.
    void changesDiscarded(int blocks);

private slots:
    void networkError(QAbstractSocket::SocketError socketError);
    void networkFoundHost();
    void networkConnected();
    void networkDisconnected();
    void networkRead();
    void timerFired();

private:
    enum TimerState { TimerIdle = 0, TimerClosing = 1, TimerConnecting = 2, TimerReconnectDelay = 3,
                      TimerAwaitingAck = 4, TimerKeepAlive = 5 };
    enum Mode { Stopped = 0, ReconnectNow = 1, KeepReconnecting = 2 };

    struct HeldBlock {
        QByteArray text;
        int attempts; // times it was sent already
    };

    void startAttempt();
    void closeSocket();
    void handleDisconnection();
    void trySend();
    void startTimer(TimerState state, int ms);
    void awaitAck();
    bool linkReady() const;
    // Turns everything the change encoder has pending into held blocks, read
    // from the state now, while it still holds the user's values.
    void holdPendingChanges();

    Patchora::IPatchoraState *m_state;
    bool m_useLoopback = true;
    uint8_t m_address[4] = {0, 0, 0, 0};
    int m_port = DefaultPort;
    std::unique_ptr<Patchora::Protocol::CommandAssembler> m_assembler;
    std::unique_ptr<Patchora::Protocol::ChangeEncoder> m_encoder;
    int m_connectTimeout = DefaultTimeoutMs;
    int m_reconnectDelay = DefaultTimeoutMs;
    int m_ackTimeout = DefaultTimeoutMs;
    int m_keepAliveInterval = DefaultTimeoutMs;
    bool m_waitingForAck = false;
    bool m_reading = false;
    QElapsedTimer m_ackClock;
    QTcpSocket *m_socket = nullptr;
    int m_mode = Stopped;
    int m_timerState = TimerIdle;
    QTimer m_timer;
    BlockProtocol::ReceiveBuffer m_received;

    // What is in flight (empty for a ping), and the edits held across a loss.
    QByteArray m_inFlight;
    int m_inFlightAttempts = 0;
    bool m_recordingSent = false;
    bool m_capturing = false;
    QByteArray m_capture;
    QList<HeldBlock> m_held;
    bool m_preludeSeen = false;
};
