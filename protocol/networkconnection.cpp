#include "networkconnection.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaMethod>
#include <QTcpSocket>
#include <cstring>

using namespace Patchora;
using namespace Patchora::Protocol;

NetworkConnection::NetworkConnection(IPatchoraState *state, QObject *parent) : QObject(parent), m_state(state)
{
    IPatchoraInputHandshake *const input = this;
    IPatchoraOutputHandshake *const output = this;
    BlockProtocol::TextSink *const socketSink = this;
    m_assembler = std::make_unique<CommandAssembler>(state, input);
    // A line the receive buffer cannot hold is dropped, never left to fill it.
    m_assembler->setLineLimit(ReceiveBufferSize);
    m_encoder = std::make_unique<ChangeEncoder>(state, output, socketSink);
    m_state->addListener(m_encoder.get());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NetworkConnection::timerFired);
}

NetworkConnection::~NetworkConnection()
{
    m_timer.stop();
    // Edits still on their way are lost with the link: say so before going.
    discardUndelivered();
    m_stopped = true;
    m_intent = LinkCycle::StayDown;
    if (m_socket) {
        // Nothing may call back into a half-destroyed object.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_state->setAbsent();
    m_state->removeListener(m_encoder.get());
    m_encoder.reset();
    m_assembler.reset();
}

void NetworkConnection::address(uint8_t out[4]) const
{
    std::memcpy(out, m_address, 4);
}

void NetworkConnection::setAddress(const uint8_t in[4])
{
    std::memcpy(m_address, in, 4);
}

void NetworkConnection::setTimeoutsForTesting(int connectMs, int reconnectMs, int ackMs, int keepAliveMs)
{
    m_connectTimeout = connectMs;
    m_reconnectDelay = reconnectMs;
    m_ackTimeout = ackMs;
    m_keepAliveInterval = keepAliveMs;
}

bool NetworkConnection::allSent() const
{
    return !m_blockInFlight && m_kept.isEmpty() && !m_encoder->hasPendingChanges();
}

bool NetworkConnection::isLinkUp() const
{
    return linkReady() && m_timing != LinkCycle::Closing;
}

int NetworkConnection::discardUndelivered()
{
    keepUndelivered(m_blockInFlight);
    m_blockInFlight = false;
    m_inFlight.clear();
    const int count = m_kept.blockCount();
    m_kept.clear();
    m_replays = 0;
    m_replayDue = false;
    if (count > 0)
        emit changesDiscarded(count);
    return count;
}

void NetworkConnection::open()
{
    m_stopped = false;
    m_intent = LinkCycle::ReconnectNow;
    if (!m_socket)
        handleDisconnection();
    else
        closeSocket();
}

void NetworkConnection::stop()
{
    discardUndelivered();
    m_stopped = true;
    m_intent = LinkCycle::StayDown;
    if (m_socket)
        closeSocket();
    else
        handleDisconnection();
}

void NetworkConnection::startTimer(LinkCycle::Timer timer, int ms)
{
    m_timing = timer;
    m_timer.start(ms);
}

void NetworkConnection::closeSocket()
{
    startTimer(LinkCycle::Closing, m_connectTimeout);
    m_socket->disconnectFromHost();
    emit sendingSettled();
}

void NetworkConnection::startAttempt()
{
    m_intent = LinkCycle::KeepReconnecting;
    startTimer(LinkCycle::Connecting, m_connectTimeout);
    m_preludeSeen = false;
    m_socket = new QTcpSocket;
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &NetworkConnection::networkError);
    connect(m_socket, &QAbstractSocket::hostFound, this, &NetworkConnection::networkFoundHost);
    connect(m_socket, &QAbstractSocket::connected, this, &NetworkConnection::networkConnected);
    connect(m_socket, &QAbstractSocket::disconnected, this, &NetworkConnection::networkDisconnected);
    connect(m_socket, &QIODevice::readyRead, this, &NetworkConnection::networkRead);
    const QHostAddress host = m_useLoopback ? QHostAddress(QHostAddress::LocalHost)
                                            : QHostAddress(quint32(m_address[0]) << 24 | quint32(m_address[1]) << 16
                                                           | quint32(m_address[2]) << 8 | quint32(m_address[3]));
    m_socket->connectToHost(host, quint16(m_port), QIODevice::ReadWrite);
}

void NetworkConnection::keepUndelivered(bool withBlockInFlight)
{
    m_encoder->keepPending(m_kept, withBlockInFlight);
}

void NetworkConnection::handleDisconnection()
{
    emit disconnected();
    if (m_stopped) {
        discardUndelivered();
    } else {
        // The unit may or may not have taken the block in flight; setting a
        // field to the user's value again is safe.
        const bool hadBlock = m_blockInFlight;
        m_blockInFlight = false;
        m_inFlight.clear();
        m_replayDue = false;
        keepUndelivered(hadBlock);
        if (hadBlock && m_replays >= MaximumSendAttempts - 1) {
            discardUndelivered(); // the unit keeps dropping them
        } else {
            const int forced = m_kept.dropForcedUnlocks();
            if (forced > 0)
                emit changesDiscarded(forced);
            if (!m_kept.isEmpty())
                emit changesHeld(m_kept.blockCount());
        }
    }

    m_state->setAbsent();
    m_waitingForAck = false;
    // Nothing of the dead link may run on into the next one.
    m_assembler->reset();
    m_received.clear();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (LinkCycle::afterSocketGone(m_intent, m_timer, m_timing, m_reconnectDelay))
        startAttempt();
    emit sendingSettled();
}

void NetworkConnection::networkError(QAbstractSocket::SocketError socketError)
{
    if (sender() != m_socket || socketError == QAbstractSocket::RemoteHostClosedError)
        return; // a closed peer is followed by disconnected()
    const bool connecting = m_timing == LinkCycle::Connecting;
    const QString reason = m_socket->errorString();
    handleDisconnection();
    if (connecting)
        emit attemptFailed(reason);
}

void NetworkConnection::networkFoundHost() {}

void NetworkConnection::networkConnected()
{
    if (sender() != m_socket)
        return;
    emit reconnected();
    startTimer(LinkCycle::KeepAlive, m_keepAliveInterval);
}

void NetworkConnection::networkDisconnected()
{
    if (sender() != m_socket)
        return;
    handleDisconnection();
}

void NetworkConnection::timerFired()
{
    switch (m_timing) {
    case LinkCycle::Closing:
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
        }
        handleDisconnection();
        break;
    case LinkCycle::Connecting:
        if (m_socket) {
            closeSocket();
            emit attemptFailed(QCoreApplication::translate("NetworkConnection", "no answer within %1 seconds")
                                   .arg(m_connectTimeout / 1000.0));
        }
        break;
    case LinkCycle::ReconnectDelay:
        startAttempt();
        break;
    case LinkCycle::AwaitingReply:
        emit missedAck();
        if (m_socket)
            closeSocket();
        break;
    case LinkCycle::KeepAlive:
        if (!m_socket)
            break;
        m_inFlight.clear();
        m_blockInFlight = false;
        m_encoder->encodePing();
        awaitAck();
        break;
    default:
        break;
    }
}

void NetworkConnection::awaitAck()
{
    m_ackClock.start();
    m_waitingForAck = true;
    startTimer(LinkCycle::AwaitingReply, m_ackTimeout);
}

bool NetworkConnection::linkReady() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void NetworkConnection::trySend()
{
    if (m_stopped) {
        // Edited after the link was given up: no link will come to take them.
        discardUndelivered();
        return;
    }
    if (!isLinkUp() || !m_preludeSeen) {
        // Until the unit has reported its state, an edit is kept as the user's
        // value: the prelude would otherwise overwrite it before it is sent.
        keepUndelivered(false);
        if (isLinkUp())
            startTimer(LinkCycle::KeepAlive, m_keepAliveInterval);
        return;
    }
    m_inFlight.clear();
    m_recordingSent = true;
    const bool wrote = m_encoder->encodeNextBlock();
    m_recordingSent = false;
    if (wrote) {
        m_blockInFlight = true;
        m_sentDuringRead = m_reading;
        awaitAck();
    } else {
        startTimer(LinkCycle::KeepAlive, m_keepAliveInterval);
    }
}

void NetworkConnection::applyKeptEdits()
{
    if (m_kept.isEmpty())
        return;
    ++m_replays;
    // The edits become pending again on top of the unit's fresh state; the
    // change encoder sends them from there.
    const Patchora::Protocol::KeptEdits kept = m_kept;
    m_kept.clear();
    kept.applyTo(*m_state);
}

void NetworkConnection::dataPending()
{
    if (!m_waitingForAck && !m_reading)
        trySend();
}

void NetworkConnection::ackReceived()
{
    acknowledge(false);
}

void NetworkConnection::nakReceived()
{
    acknowledge(true);
}

void NetworkConnection::acknowledge(bool refused)
{
    // An answer counts only for something already on the wire when it was
    // read: a second answer to one block, read with the first, must not pass
    // for the answer to the block sent on the first.
    if (!m_waitingForAck || (m_reading && m_sentDuringRead))
        return;
    emit receivedAck(int(m_ackClock.isValid() ? m_ackClock.elapsed() : 0));
    m_waitingForAck = false;
    const bool wasBlock = m_blockInFlight;
    const QByteArray sent = m_inFlight;
    m_blockInFlight = false;
    m_inFlight.clear();
    m_encoder->forgetLastBlock();
    if (wasBlock && m_kept.isEmpty() && !m_encoder->hasPendingChanges())
        m_replays = 0;
    trySend();
    if (wasBlock && allSent())
        emit sendingSettled();
    // A refused ping tells the caller nothing.
    if (refused && wasBlock) {
        const int end = sent.indexOf('\n');
        emit blockRefused(QString::fromUtf8(end < 0 ? sent : sent.left(end)));
    }
}

void NetworkConnection::incompatibleVersion(bool)
{
    emit incompatibleUnit(
        m_assembler->versionReadable()
            ? QStringLiteral("%1.%2").arg(m_assembler->majorVersion()).arg(m_assembler->minorVersion())
            : QString());
    // Nothing more of this unit's text is applied, even while the socket is
    // still closing: stop the decoding in progress and forget the open block.
    m_assembler->reset();
    m_received.clear();
    if (m_socket)
        closeSocket();
    else
        handleDisconnection();
}

void NetworkConnection::preludeDone()
{
    m_preludeSeen = true;
    m_replayDue = true;
    emit preludeReceived();
}

int NetworkConnection::acceptText(const char *data, unsigned length)
{
    // The text is only for a listener (a log): nobody listening, no copy.
    static const QMetaMethod sendingSignal = QMetaMethod::fromSignal(&NetworkConnection::sendingText);
    if (isSignalConnected(sendingSignal))
        emit sendingText(QString::fromUtf8(data, int(length)));
    if (m_recordingSent)
        m_inFlight.append(data, int(length));
    if (!m_socket)
        return 0;
    const qint64 written = m_socket->write(data, qint64(length));
    return written < 0 ? 0 : int(written);
}

void NetworkConnection::networkRead()
{
    QTcpSocket *const socket = m_socket;
    if (!socket || sender() != socket || !socket->isValid())
        return;
    m_reading = true;
    m_sentDuringRead = false;
    {
        const UnitReport fromUnit(*m_encoder);
        static const QMetaMethod receivedSignal = QMetaMethod::fromSignal(&NetworkConnection::textReceived);
        const bool anyoneListening = isSignalConnected(receivedSignal);
        for (;;) {
            const qint64 got = socket->read(m_received.space(), m_received.spaceLeft());
            if (got <= 0)
                break;
            if (anyoneListening)
                emit textReceived(QString::fromUtf8(m_received.space(), int(got)));
            m_received.deliver(int(got),
                               [this](char *bytes, unsigned length) { return m_assembler->acceptText(bytes, length); });
            if (m_socket != socket || socket->state() != QAbstractSocket::ConnectedState)
                break; // the link was closed by what was read (a version mismatch)
        }
    }
    m_reading = false;
    if (m_socket != socket)
        return;
    if (m_replayDue) {
        m_replayDue = false;
        applyKeptEdits();
    }
    if (m_waitingForAck)
        startTimer(LinkCycle::AwaitingReply, m_ackTimeout); // traffic extends the wait
    else
        trySend();
}
