#pragma once
// The TCP link to one unit's router-control port: feeds what arrives to the
// command assembler, sends the change encoder's blocks one at a time, each
// waiting for its acknowledgement, keeps the line alive with "PING:" and
// reconnects after every loss. Edits that could not reach the unit before a
// loss (or before the link was first opened) are kept as the fields the user
// changed, and applied on top of the unit's fresh state once it is back.

#include "changeencoder.h"
#include "commandassembler.h"
#include "ipatchorahandshake.h"
#include "ipatchorastate.h"
#include "keptedits.h"
#include "linkcycle.h"
#include "networkinterface.h"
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

// The decoder's, the encoder's and the receive buffer's callbacks are private
// bases: only the link's own parts call them.
class NetworkConnection : public QObject,
                          public NetworkInterface,
                          private Patchora::Protocol::IPatchoraInputHandshake,
                          private Patchora::Protocol::IPatchoraOutputHandshake,
                          private BlockProtocol::TextSink {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 9990;
    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr int ReceiveBufferSize = BlockProtocol::LinkReceiveBuffer::Capacity;
    // Kept edits are sent at most this often in all, counting the first send.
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

    // While the returned report lives, what is written into the state counts
    // as the unit's (the name DNS-SD gave it, say) and is never sent.
    Patchora::Protocol::UnitReport unitReport() { return Patchora::Protocol::UnitReport(*m_encoder); }

    // Ends the link for good. Every edit not yet acknowledged is reported
    // through changesDiscarded before this returns.
    virtual void stop();

    // True when no block of edits waits for its acknowledgement, nothing is
    // pending and no edit is kept for a unit that is away.
    bool allSent() const;
    // True while the socket is connected and not being closed.
    bool isLinkUp() const;
    // Gives up every edit the unit has not acknowledged, reporting them at once
    // through changesDiscarded; returns how many blocks they made.
    int discardUndelivered();
    // Blocks of edits kept until the unit is back (applied after its prelude).
    int heldBlockCount() const { return m_kept.blockCount(); }

    // For tests only: the program always uses the 5000 ms of DefaultTimeoutMs.
    void setTimeoutsForTesting(int connectMs, int reconnectMs, int ackMs, int keepAliveMs);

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
    // The unit speaks a protocol version this program does not; `version` is
    // "major.minor" as it reported it, empty when it could not be read.
    void incompatibleUnit(const QString &version);
    // A connection attempt failed (refused, unreachable, timed out); `reason`
    // is the socket's own words. Reconnection goes on as usual.
    void attemptFailed(const QString &reason);
    // Edits that had not been acknowledged when the link was lost; they are
    // sent again after the unit's next prelude.
    void changesHeld(int blocks);
    // Edits given up: the link was stopped or destroyed before the unit took
    // them, they went unacknowledged MaximumSendAttempts times, or they were a
    // forced unlock that a lost link kept from the unit. The caller tells the user.
    void changesDiscarded(int blocks);
    // Sending came to rest: the unit acknowledged the last block of edits
    // (allSent() holds), or the link began closing or went down, so nothing
    // more reaches the unit on it. A caller waiting for its edits re-checks here.
    void sendingSettled();

private slots:
    void networkError(QAbstractSocket::SocketError socketError);
    void networkFoundHost();
    void networkConnected();
    void networkDisconnected();
    void networkRead();
    void timerFired();

private:
    // IPatchoraInputHandshake
    void ackReceived() override;
    void nakReceived() override;
    void incompatibleVersion(bool older) override;
    void preludeDone() override;
    // IPatchoraOutputHandshake
    void dataPending() override;
    // BlockProtocol::TextSink: the change encoder's blocks go to the socket
    int acceptText(const char *data, unsigned length) override;

    void startAttempt();
    void closeSocket();
    void handleDisconnection();
    void trySend();
    void startTimer(LinkCycle::Timer timer, int ms);
    void awaitAck();
    bool linkReady() const;
    // Takes what the change encoder has pending (and the block in flight) into
    // the kept edits, read from the state now, while it holds the user's values.
    void keepUndelivered(bool withBlockInFlight);
    void acknowledge(bool refused);
    void applyKeptEdits();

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
    LinkCycle::Intent m_intent = LinkCycle::StayDown;
    LinkCycle::Timer m_timing = LinkCycle::NoTimer; // what m_timer counts down
    QTimer m_timer;
    BlockProtocol::LinkReceiveBuffer m_received;

    // The text of the block of edits in flight (empty for a ping).
    QByteArray m_inFlight;
    bool m_blockInFlight = false;
    bool m_recordingSent = false;
    // A block went out during the read in progress: answers read after it
    // in the same read came before it.
    bool m_sentDuringRead = false;
    // Edits kept across a loss, and how often kept edits were sent again
    // without all of them being acknowledged.
    Patchora::Protocol::KeptEdits m_kept;
    int m_replays = 0;
    bool m_replayDue = false;
    // stop() was called: edits from now on cannot reach the unit.
    bool m_stopped = false;
    bool m_preludeSeen = false;
};
