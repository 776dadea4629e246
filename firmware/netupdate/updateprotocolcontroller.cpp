#include "updateprotocolcontroller.h"

#include "tessarykeystore.h"
#include "updateprotocolsignature.h"

#include <cstdio>
#include <cstring>

UpdateProtocolController::UpdateProtocolController(IUpdateProtocolControllerDelegate *delegate, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_connection(this)
{
    using Connection = UpdateProtocolNetworkConnection;
    connect(&m_connection, &Connection::connection, this, &UpdateProtocolController::connectionStatus);
    connect(&m_connection, &Connection::sendingText, this, &UpdateProtocolController::sendText);
    connect(&m_connection, &Connection::receivedText, this, &UpdateProtocolController::receivedText);
    connect(&m_connection, &Connection::sendFailed, this, &UpdateProtocolController::sendFailed);
    connect(&m_connection, &Connection::missedAck, this, &UpdateProtocolController::missedAck);
    connect(&m_connection, &Connection::receivedAck, this, &UpdateProtocolController::receivedAck);
    connect(&m_connection, &Connection::receivedIncompatibleAck, this,
            &UpdateProtocolController::receivedIncompatibleAck);
    connect(&m_connection, &Connection::receivedNak, this, &UpdateProtocolController::receivedNak);
    connect(&m_connection, &Connection::receivedDeviceInfo, this, &UpdateProtocolController::receivedDeviceInfo);
    connect(&m_connection, &Connection::percentageSent, this, &UpdateProtocolController::percentageSent);
    connect(&m_connection, &Connection::percentageVerify, this, &UpdateProtocolController::percentageVerify);
    connect(&m_connection, &Connection::percentageErased, this, &UpdateProtocolController::percentageErased);
    connect(&m_connection, &Connection::percentageWritten, this, &UpdateProtocolController::percentageWritten);
}

const char *UpdateProtocolFailure::text(Status status)
{
    switch (status) {
    case SocketRefusedData:
        return "the connection did not take the data";
    case RequestRefused:
        return "the unit refused the request";
    case InvalidState:
        return "the unit was not ready for the request";
    case NoResource:
        return "the unit had no room for the data";
    case ChecksumMismatch:
        return "the unit found the data damaged";
    case CommitRefused:
        return "the unit could not store the new firmware";
    case Rejected:
        return "the unit rejected the firmware";
    case OtherError:
        return "the unit reported an error";
    }
    return "an unknown failure";
}

UpdateProtocolController::FailureStatus UpdateProtocolController::failureStatus(UpdateProtocolErrorCodeId reason)
{
    using Failure = UpdateProtocolFailure;
    switch (reason) {
    case UpdateProtocolErrorSyntax:
    case UpdateProtocolErrorInvalidValue:
    case UpdateProtocolErrorUnsupportedRequest:
    case UpdateProtocolErrorUnsupportedParameter:
    case UpdateProtocolErrorInvalidSize:
        return Failure::RequestRefused;
    case UpdateProtocolErrorInvalidState:
        return Failure::InvalidState;
    case UpdateProtocolErrorNoResource:
        return Failure::NoResource;
    case UpdateProtocolErrorChecksumMismatch:
        return Failure::ChecksumMismatch;
    case UpdateProtocolErrorCommitFailed:
        return Failure::CommitRefused;
    case UpdateProtocolErrorRejected:
        return Failure::Rejected;
    default:
        return Failure::OtherError;
    }
}

void UpdateProtocolController::setState(int state)
{
    m_state = state;
    m_blobData = nullptr;
    m_blobSize = 0;
}

bool UpdateProtocolController::connectToUnit(const uint8_t address[4])
{
    if (m_state == Preparing || m_state == Sending || m_state == Committing)
        return false;
    m_connection.setUseLoopback(false);
    m_connection.setUnitAddress(address);
    m_connection.connectToUnit();
    return true;
}

bool UpdateProtocolController::disconnectFromUnit()
{
    if (m_state == Preparing || m_state == Sending || m_state == Committing)
        return false;
    m_connection.disconnectFromUnit();
    return true;
}

bool UpdateProtocolController::uploadBlob(const char *data, uint32_t size, uint32_t chipId, uint32_t address)
{
    if (m_state != Ready && m_state != Uploaded) {
        std::printf("wrong state: %d\n", m_state);
        std::fflush(stdout);
        return false;
    }
    const TessaryKeyStore &keys = TessaryKeyStore::shared();
    if (!keys.isLoaded()) {
        std::fprintf(stderr, "%s\n", qPrintable(keys.errorString()));
        return false;
    }
    m_blobData = data;
    m_blobSize = size;
    UpdateProtocolPrepare request;
    request.chipId = chipId;
    request.address = address;
    request.size = size;
    const QByteArray signature = UpdateProtocolSignature::sign(data, size, m_challenge, keys.uploadSigningKey());
    std::memcpy(request.signature, signature.constData(), sizeof request.signature);
    if (!m_connection.requestPrepare(request)) {
        m_blobData = nullptr;
        m_blobSize = 0;
        return false;
    }
    m_state = Preparing; // keeps the blob
    return true;
}

bool UpdateProtocolController::commit()
{
    if (m_state != Uploaded)
        return false;
    if (m_connection.requestCommit()) {
        setState(Committing);
        return true;
    }
    m_uploadedOne = false;
    setState(Ready);
    return false;
}

bool UpdateProtocolController::finish()
{
    if (m_state <= Connected)
        return true;
    if (m_state == Preparing || m_state == Sending || m_state == Committing)
        return false;
    if (m_connection.requestFinish()) {
        setState(Finishing);
        return true;
    }
    setState(Ready);
    return false;
}

void UpdateProtocolController::lost()
{
    const int before = m_state;
    setState(Disconnected);
    if (before > Connected)
        m_delegate->connectionLost();
}

void UpdateProtocolController::connectionStatus(bool connected)
{
    if (connected)
        setState(Connected);
    else
        lost();
}

void UpdateProtocolController::sendFailed()
{
    lost();
}

void UpdateProtocolController::missedAck()
{
    lost();
}

void UpdateProtocolController::receivedDeviceInfo(UpdateProtocolDeviceInfo info)
{
    std::memcpy(m_challenge, info.challenge, sizeof m_challenge);
    setState(Ready);
    m_delegate->deviceInfoReceived(info);
}

void UpdateProtocolController::afterUploadFailure()
{
    setState(m_uploadedOne ? Uploaded : Ready);
}

void UpdateProtocolController::receivedAck()
{
    switch (m_state) {
    case Preparing:
        if (m_connection.sendBlob(m_blobData, m_blobSize)) {
            m_state = Sending; // the blob stays known until its bytes are taken
        } else {
            afterUploadFailure();
            m_delegate->uploadFailed(UpdateProtocolFailure::SocketRefusedData);
        }
        break;
    case Sending:
        setState(Uploaded);
        m_uploadedOne = true;
        m_delegate->uploadComplete();
        break;
    case Committing:
        setState(Ready);
        m_uploadedOne = false;
        m_delegate->commitComplete();
        break;
    case Finishing:
        setState(Ready);
        m_uploadedOne = false;
        m_delegate->finishComplete();
        break;
    default:
        break;
    }
}

void UpdateProtocolController::receivedIncompatibleAck()
{
    receivedAck();
}

void UpdateProtocolController::receivedNak(UpdateProtocolErrorCodeId reason)
{
    const FailureStatus status = failureStatus(reason);
    switch (m_state) {
    case Preparing:
    case Sending:
        afterUploadFailure();
        m_delegate->uploadFailed(status);
        break;
    case Committing:
        setState(Ready);
        m_uploadedOne = false;
        m_delegate->commitFailed(status);
        break;
    default:
        break;
    }
}

void UpdateProtocolController::percentageSent(uint32_t percent)
{
    if (m_state == Sending)
        m_delegate->sendProgress(percent);
}

void UpdateProtocolController::percentageVerify(uint32_t percent)
{
    if (m_state == Sending)
        m_delegate->verifyProgress(percent);
}

void UpdateProtocolController::percentageErased(uint32_t percent)
{
    if (m_state == Committing)
        m_delegate->eraseProgress(percent);
}

void UpdateProtocolController::percentageWritten(uint32_t percent)
{
    if (m_state == Committing)
        m_delegate->writeProgress(percent);
}

void UpdateProtocolController::sendText(QString txt)
{
    m_delegate->textSent(txt);
}

void UpdateProtocolController::receivedText(QString txt)
{
    m_delegate->textReceived(txt);
}
