#include "updateprotocolnetworkconnection.h"

#include "bytereader.h"

#include <QHostAddress>
#include <QTcpSocket>

using namespace UpdateProtocolRequest;

UpdateProtocolNetworkConnection::UpdateProtocolNetworkConnection(QObject *parent)
    : QObject(parent)
    , m_encoder(this)
    , m_decoder(this)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UpdateProtocolNetworkConnection::onTimerExpired);
    m_disconnectSoon.setSingleShot(true);
    m_disconnectSoon.setInterval(0);
    connect(&m_disconnectSoon, &QTimer::timeout, this, &UpdateProtocolNetworkConnection::doDisconnectNetwork);
}

UpdateProtocolNetworkConnection::~UpdateProtocolNetworkConnection()
{
    m_timer.stop();
    m_disconnectSoon.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        delete m_socket; // the thread's loop may be gone: no deferred deletion here
        m_socket = nullptr;
    }
}

void UpdateProtocolNetworkConnection::setUnitAddress(const uint8_t address[4])
{
    for (int i = 0; i < 4; ++i)
        m_unitAddress[i] = address[i];
}

void UpdateProtocolNetworkConnection::setConnectTimeouts(int connectTimeoutMs, int reconnectDelayMs)
{
    m_connectTimeout = connectTimeoutMs;
    m_reconnectDelay = reconnectDelayMs;
}

void UpdateProtocolNetworkConnection::connectToUnit()
{
    m_connectIntent = ConnectWhenGone;
    closeSocket();
}

void UpdateProtocolNetworkConnection::disconnectFromUnit()
{
    m_connectIntent = StayDisconnected;
    closeSocket();
}

void UpdateProtocolNetworkConnection::startTimer(int purpose, int ms)
{
    m_timerPurpose = purpose;
    m_timer.start(ms);
}

void UpdateProtocolNetworkConnection::restartTimer()
{
    if (m_timerPurpose != NoPurpose)
        m_timer.start();
}

void UpdateProtocolNetworkConnection::scheduleDisconnect()
{
    m_disconnectSoon.start();
}

void UpdateProtocolNetworkConnection::closeSocket()
{
    if (!m_socket) {
        doDisconnectNetwork();
        return;
    }
    startTimer(Closing, m_connectTimeout);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        // Not connected (yet): nothing to flush, and a pending attempt would
        // otherwise be closed only once it connects.
        m_socket->abort();
        scheduleDisconnect();
        return;
    }
    m_socket->disconnectFromHost();
}

void UpdateProtocolNetworkConnection::releaseSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void UpdateProtocolNetworkConnection::doDisconnectNetwork()
{
    m_disconnectSoon.stop();
    m_timer.stop();
    m_timerPurpose = NoPurpose;
    releaseSocket();
    m_decoder.setPendingRequest(None);
    m_decoder.resetLine();
    m_receive.clear();
    m_pendingRequest = None;
    m_deferredRequest = None;
    m_responseTimeout = RequestTimeout;
    m_bytesWritten = 0;
    m_blobSize = 0;
    m_lastPercent = 0;
    switch (m_connectIntent) {
    case ConnectWhenGone:
        startAttempt();
        break;
    case StayConnected:
        startTimer(WaitingToReconnect, m_reconnectDelay);
        break;
    default:
        break;
    }
}

void UpdateProtocolNetworkConnection::startAttempt()
{
    m_connectIntent = StayConnected;
    startTimer(Connecting, m_connectTimeout);
    m_socket = new QTcpSocket();
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &UpdateProtocolNetworkConnection::onNetworkError);
    connect(m_socket, &QAbstractSocket::hostFound, this, &UpdateProtocolNetworkConnection::onNetworkFoundHost);
    connect(m_socket, &QAbstractSocket::connected, this, &UpdateProtocolNetworkConnection::onNetworkConnected);
    connect(m_socket, &QAbstractSocket::disconnected, this, &UpdateProtocolNetworkConnection::onNetworkDisconnected);
    connect(m_socket, &QIODevice::readyRead, this, &UpdateProtocolNetworkConnection::onNetworkRead);
    connect(m_socket, &QIODevice::bytesWritten, this, &UpdateProtocolNetworkConnection::onBytesWritten);
    const quint32 address = m_useLoopback ? quint32(0x7F000001) : ByteOrder::loadU32be(m_unitAddress);
    m_socket->connectToHost(QHostAddress(address), m_port, QIODevice::ReadWrite);
}

void UpdateProtocolNetworkConnection::onNetworkFoundHost() {}

void UpdateProtocolNetworkConnection::onNetworkConnected()
{
    m_timer.stop();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_pendingRequest = Greeting;
    m_decoder.setPendingRequest(Greeting);
    startTimer(AwaitingReply, m_responseTimeout);
    emit connection(true);
}

void UpdateProtocolNetworkConnection::onNetworkDisconnected()
{
    scheduleDisconnect();
    emit connection(false);
}

void UpdateProtocolNetworkConnection::onNetworkError(QAbstractSocket::SocketError socketError)
{
    // The remote end closing is followed by the disconnected notification.
    if (socketError != QAbstractSocket::RemoteHostClosedError)
        scheduleDisconnect();
}

void UpdateProtocolNetworkConnection::onNetworkRead()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        QTcpSocket *socket = m_socket;
        const qint64 got = socket->read(m_receive.space(), m_receive.spaceLeft());
        if (got <= 0)
            break;
        m_receive.deliver(unsigned(got), m_decoder);
    }
}

void UpdateProtocolNetworkConnection::onTimerExpired()
{
    const int purpose = m_timerPurpose;
    m_timerPurpose = NoPurpose;
    switch (purpose) {
    case Closing:
        if (m_socket)
            m_socket->abort(); // reports the loss, if it was connected
        doDisconnectNetwork();
        break;
    case Connecting:
        closeSocket();
        break;
    case WaitingToReconnect:
        startAttempt();
        break;
    case AwaitingReply:
        m_connectIntent = ConnectWhenGone;
        closeSocket();
        emit missedAck();
        break;
    case Idle:
        sendRequest(Ping);
        break;
    default:
        break;
    }
}

void UpdateProtocolNetworkConnection::onBytesWritten(qint64 bytes)
{
    if (m_pendingRequest != Data || m_blobSize <= 0)
        return;
    restartTimer();
    m_bytesWritten += bytes;
    const qint64 written = m_bytesWritten < m_blobSize ? m_bytesWritten : m_blobSize;
    const uint32_t percent = uint32_t(written * 100 / m_blobSize);
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        emit percentageSent(percent);
    }
}

bool UpdateProtocolNetworkConnection::send(const char *data, unsigned length)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (m_socket->write(data, length) != qint64(length))
        return false;
    emit sendingText(QString::fromUtf8(data, int(length)).trimmed());
    return true;
}

bool UpdateProtocolNetworkConnection::sendRequest(int kind)
{
    m_responseTimeout = RequestTimeout;
    m_decoder.setPendingRequest(None);
    bool sent = false;
    switch (kind) {
    case Ping:
        sent = m_encoder.ping();
        break;
    case DeviceInfo:
        sent = m_encoder.deviceInfo();
        break;
    case Prepare:
        sent = m_encoder.prepare(m_prepare);
        break;
    case Commit:
        sent = m_encoder.commit();
        if (sent)
            m_responseTimeout = TransferTimeout;
        break;
    case Finish:
        sent = m_encoder.finish();
        break;
    case Reset:
        sent = m_encoder.reset();
        break;
    default:
        break;
    }
    if (sent) {
        m_pendingRequest = kind;
        m_decoder.setPendingRequest(kind);
        startTimer(AwaitingReply, m_responseTimeout);
        return true;
    }
    m_pendingRequest = None;
    m_decoder.setPendingRequest(None);
    emit sendFailed();
    closeSocket();
    return false;
}

bool UpdateProtocolNetworkConnection::storeRequest(int kind)
{
    if (m_timerPurpose == AwaitingReply && m_pendingRequest == Ping && m_deferredRequest == None) {
        m_deferredRequest = kind;
        return true;
    }
    if (m_timerPurpose == Idle)
        return sendRequest(kind);
    return false;
}

bool UpdateProtocolNetworkConnection::requestPrepare(const UpdateProtocolPrepare &request)
{
    m_prepare = request;
    return storeRequest(Prepare);
}

bool UpdateProtocolNetworkConnection::requestCommit()
{
    return storeRequest(Commit);
}

bool UpdateProtocolNetworkConnection::requestFinish()
{
    return storeRequest(Finish);
}

bool UpdateProtocolNetworkConnection::sendBlob(const char *data, uint32_t size)
{
    if (m_timerPurpose != Idle)
        return false;
    if (!m_socket)
        return false;
    m_timer.stop();
    m_timerPurpose = NoPurpose;
    m_bytesWritten = 0;
    m_blobSize = size;
    m_lastPercent = 0;
    // Pending before the write: the socket may report written bytes at once.
    m_pendingRequest = Data;
    m_decoder.setPendingRequest(Data);
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_socket->write(data, qint64(size)) != qint64(size)) {
        m_bytesWritten = 0;
        m_blobSize = 0;
        m_pendingRequest = None;
        m_decoder.setPendingRequest(None);
        closeSocket();
        emit sendFailed();
        return false;
    }
    m_responseTimeout = TransferTimeout;
    startTimer(AwaitingReply, TransferTimeout);
    return true;
}

void UpdateProtocolNetworkConnection::finishRequest()
{
    m_pendingRequest = None;
    if (m_deferredRequest != None) {
        const int kind = m_deferredRequest;
        m_deferredRequest = None;
        sendRequest(kind);
        return;
    }
    m_decoder.setPendingRequest(None);
    startTimer(Idle, KeepAliveInterval);
}

void UpdateProtocolNetworkConnection::onLine(const char *text, unsigned length)
{
    emit receivedText(QString::fromUtf8(text, length > 0 ? int(length - 1) : 0));
}

void UpdateProtocolNetworkConnection::onVersion(int, int)
{
    sendRequest(DeviceInfo);
}

void UpdateProtocolNetworkConnection::onDeviceInfo(const UpdateProtocolDeviceInfo &info)
{
    if (m_pendingRequest != DeviceInfo) {
        restartTimer();
        return;
    }
    finishRequest();
    emit receivedDeviceInfo(info);
}

void UpdateProtocolNetworkConnection::onIncompleteDeviceInfo()
{
    finishRequest();
    emit receivedImcompatibleAck();
}

bool UpdateProtocolNetworkConnection::answerReceived()
{
    switch (m_pendingRequest) {
    case Ping:
        finishRequest(); // any answer to a ping is its answer: the keep-alive goes on
        return false;
    case Prepare:
    case Commit:
    case Finish:
    case Reset:
    case Data:
        m_timer.stop();
        finishRequest();
        return true;
    default:
        return false;
    }
}

void UpdateProtocolNetworkConnection::onAck()
{
    // An "ok" while the greeting or the device information is awaited is ignored.
    if (answerReceived())
        emit receivedAck();
}

void UpdateProtocolNetworkConnection::onNak(UpdateProtocolErrorCodeId reason)
{
    if (m_pendingRequest == DeviceInfo || m_pendingRequest == Greeting)
        restartTimer();
    else if (answerReceived())
        emit receivedNak(reason);
}

void UpdateProtocolNetworkConnection::onUnrecognisedLine()
{
    restartTimer();
}

void UpdateProtocolNetworkConnection::onUnexpectedReply(int)
{
    restartTimer();
}

void UpdateProtocolNetworkConnection::onVerifyProgress(int percent)
{
    restartTimer();
    if (m_pendingRequest == Data)
        emit percentageVerify(uint32_t(qBound(0, percent, 100))); // what a unit says is not trusted
}

void UpdateProtocolNetworkConnection::onEraseProgress(int percent)
{
    restartTimer();
    if (m_pendingRequest == Commit)
        emit percentageErased(uint32_t(qBound(0, percent, 100)));
}

void UpdateProtocolNetworkConnection::onWriteProgress(int percent)
{
    restartTimer();
    if (m_pendingRequest == Commit)
        emit percentageWritten(uint32_t(qBound(0, percent, 100)));
}
