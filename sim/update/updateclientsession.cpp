/*
 * Plays the unit's side of one client connection. onReadyRead() feeds the decoder one request line
 * at a time, the decoder calls the matching handler, and an accepted prepare switches the reader
 * to raw bytes until blobDone(). Verified blobs collect in m_staged, and a commit hands them to
 * the service. A client must ask for device information before a prepare, since that answer
 * carries the challenge the signature is made with. m_busy holds back reading while progress lines
 * go out, and m_closed marks the end of the link.
 */
#include "updateclientsession.h"

#include "simunit.h"
#include "tessarykeystore.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>

namespace Sim {

// The faults are copied here, so a later setFaults() on the service affects new connections and
// not this one.
UpdateClientSession::UpdateClientSession(UnitUpdateService *service, QTcpSocket *socket, int id, bool faulty)
    : QObject(service)
    , m_service(service)
    , m_socket(socket)
    , m_id(id)
    , m_faults(faulty ? service->settings().faults : UpdateFaults())
    , m_encoder(this)
    , m_decoder(this)
{
    // Until now the socket belongs to the server. The session takes it over so that it survives
    // the server's deletion in stop() and goes when the session goes.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &UpdateClientSession::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_closed = true;
        m_service->sessionEnded(this);
    });
}

UpdateClientSession::~UpdateClientSession() = default;

void UpdateClientSession::start()
{
    switch (m_faults.greeting) {
    case UpdateFaults::SilentGreeting:
        break;
    case UpdateFaults::BadGreeting:
        send("Welcome\r\n", 9);
        break;
    default:
        if (m_faults.dropAt == UpdateFaults::DropAtGreeting) {
            close();
            return;
        }
        m_encoder.greeting(1, 0);
        break;
    }
}

void UpdateClientSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // abort() makes the socket report disconnected, and without this line the service would be
    // told of the session's end twice.
    m_socket->disconnect(this);
    m_socket->abort();
    m_service->sessionEnded(this);
}

bool UpdateClientSession::send(const char *data, unsigned length)
{
    if (m_closed || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket->write(data, length) == qint64(length);
}

void UpdateClientSession::onReadyRead()
{
    // While a check or a commit reports progress, further requests wait.
    while (!m_closed && !m_busy && m_socket->bytesAvailable() > 0) {
        if (m_receiving) {
            // Straight into the blob's own buffer: a 16 MiB blob is copied once.
            const int have = m_blob.data.size();
            // Reads no further than the blob's end: with 900 of 1000 bytes held and 500 waiting,
            // 100 are taken and 400 stay for the line reader.
            const qint64 want = qMin(qint64(m_prepare.size) - have, m_socket->bytesAvailable());
            m_blob.data.resize(have + int(want));
            const qint64 got = m_socket->read(m_blob.data.data() + have, want);
            m_blob.data.resize(have + int(qMax<qint64>(got, 0)));
            if (got <= 0)
                break;
            blobBytesArrived(have, got);
            continue;
        }
        const qint64 got = m_socket->read(m_lineBytes + m_lineHeld, sizeof m_lineBytes - m_lineHeld);
        if (got <= 0)
            break;
        m_lineHeld += unsigned(got);
        // With 30 bytes held and a newline at index 11, 12 bytes are consumed and 18 move to the
        // front. Stopping after each line matters because that request may be a prepare, after
        // which the rest is blob data.
        while (!m_closed && !m_receiving && m_lineHeld > 0) {
            const char *newline = static_cast<const char *>(std::memchr(m_lineBytes, '\n', m_lineHeld));
            unsigned used = 0;
            if (newline)
                used = m_decoder.consume(m_lineBytes, unsigned(newline - m_lineBytes) + 1);
            else if (m_lineHeld == sizeof m_lineBytes)
                used = m_decoder.consume(m_lineBytes, m_lineHeld); // an endless line is dropped
            if (used == 0)
                break;
            m_lineHeld -= used;
            std::memmove(m_lineBytes, m_lineBytes + used, m_lineHeld);
        }
        // Bytes read along with the accepted prepare open the blob. With 50 held and a blob of 20,
        // 20 go to it and 30 stay in the line buffer. They are copied out first because memmove
        // overwrites them.
        if (m_receiving && m_lineHeld > 0) {
            const unsigned take = qMin<unsigned>(m_lineHeld, m_prepare.size);
            const QByteArray early(m_lineBytes, int(take));
            m_lineHeld -= take;
            std::memmove(m_lineBytes, m_lineBytes + take, m_lineHeld);
            const int have = m_blob.data.size();
            m_blob.data.append(early);
            blobBytesArrived(have, early.size());
        }
    }
}

void UpdateClientSession::blobBytesArrived(int offset, qint64 length)
{
    // Counted over all blobs on this link. A limit of 1000 with 900 counted trips when 200 more
    // arrive; a negative limit turns the fault off.
    if (m_faults.dropAfterBytes >= 0 && m_blobBytesOnLink + length >= m_faults.dropAfterBytes) {
        m_service->log(QStringLiteral("update connection %1: dropping the link after %2 blob bytes (fault)")
                           .arg(m_id)
                           .arg(m_faults.dropAfterBytes));
        close();
        return;
    }
    m_blobBytesOnLink += length;
    m_signature->addData(m_blob.data.constData() + offset, length);
    // Done in 64 bits, because 64 MiB times 100 does not fit an int.
    const int percent = int(qint64(m_blob.data.size()) * 100 / qMax<qint64>(1, m_prepare.size));
    // The unit checks as the bytes arrive and says so every tenth.
    if (m_faults.progressMs == 0 && percent / 10 > m_lastVerify / 10 && percent < 100) {
        m_lastVerify = percent;
        verify(percent);
    }
    if (m_blob.data.size() >= qint64(m_prepare.size))
        blobDone();
}

void UpdateClientSession::blobDone()
{
    m_receiving = false;
    const QByteArray expected(reinterpret_cast<const char *>(m_prepare.signature), sizeof m_prepare.signature);
    const bool matches = m_signature->result() == expected;
    m_signature.reset();
    if (m_faults.endless == UpdateFaults::VerifyForEver) {
        talkForEver([this] { m_encoder.verifyProgress(99); });
        return;
    }
    m_busy = true;
    QVector<std::function<void()>> lines;
    // Without a pause the tenths went out while the bytes arrived, so 100 is the one line left to
    // send.
    if (m_faults.progressMs > 0)
        for (int p = 0; p <= 100; p += 50)
            lines << [this, p] { verify(p); };
    else
        lines << [this] { verify(100); };
    sendPaced(lines, [this, matches] {
        if (!matches) {
            m_service->log(QStringLiteral("update connection %1: blob at chip %2 address 0x%3 has a wrong signature")
                               .arg(m_id)
                               .arg(m_blob.chip)
                               .arg(m_blob.address, 0, 16));
            m_blob = UnitUpdateService::Blob();
            m_encoder.error(UpdateProtocolErrorChecksumMismatch);
            return;
        }
        m_staged << m_blob;
        m_service->blobReceived(m_blob);
        m_blob = UnitUpdateService::Blob();
        m_encoder.ok();
    });
}

// Sends the first line, then calls itself with the rest. Five staged blobs make 30 commit lines,
// so a pause of 100 ms takes 3 seconds. The caller sets m_busy and the last step clears it, then
// reads the socket again, because bytes already waiting may raise no new readyRead.
void UpdateClientSession::sendPaced(const QVector<std::function<void()>> &lines, const std::function<void()> &done)
{
    if (lines.isEmpty()) {
        m_busy = false;
        done();
        onReadyRead(); // requests that arrived meanwhile
        return;
    }
    const auto first = lines.first();
    const QVector<std::function<void()>> rest = lines.mid(1);
    const auto next = [this, first, rest, done] {
        // A paced line can come due after close() and before the session is deleted.
        if (m_closed)
            return;
        first();
        sendPaced(rest, done);
    };
    if (m_faults.progressMs > 0)
        QTimer::singleShot(m_faults.progressMs, this, next);
    else
        next();
}

void UpdateClientSession::verify(int percent)
{
    if (m_faults.verifySays.isEmpty()) {
        m_encoder.verifyProgress(percent);
        return;
    }
    const QByteArray line = "status: verify=" + m_faults.verifySays.toLatin1() + "\r\n";
    send(line.constData(), unsigned(line.size()));
}

void UpdateClientSession::talkForEver(const std::function<void()> &line)
{
    // Nothing clears this again, so the session reads no more from the socket. The timer ends with
    // the session, its parent.
    m_busy = true;
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, line] {
        if (!m_closed)
            line();
    });
    timer->start(m_faults.repeatMs);
}

void UpdateClientSession::refuse(UpdateProtocolErrorCodeId reason)
{
    m_encoder.error(reason);
}

void UpdateClientSession::onRequestLine(const char *text, unsigned length)
{
    Q_UNUSED(text);
    Q_UNUSED(length);
}

void UpdateClientSession::onPing()
{
    m_encoder.ok();
}

void UpdateClientSession::onDeviceInfoRequest()
{
    if (m_faults.dropAt == UpdateFaults::DropAtDeviceInfo) {
        close();
        return;
    }
    SimUnit &unit = m_service->unit();
    UpdateProtocolDeviceInfo info;
    info.protocolVersion = 1;
    info.productIdType = UpdateProtocolProductIdUsb;
    const uint16_t product = m_service->reportedProductId();
    info.productId[0] = 0x1E;
    info.productId[1] = 0xDB;
    info.productId[2] = uint8_t(product >> 8);
    info.productId[3] = uint8_t(product);
    // This text and the two versions below are cut to one byte less than their fields, so a long
    // one cannot run past the end.
    const QByteArray uniqueId = m_service->reportedUniqueId().left(int(sizeof info.uniqueId) - 1);
    std::memcpy(info.uniqueId, uniqueId.constData(), size_t(uniqueId.size()));
    const QByteArray internal = unit.firmware().internalVersions.toLatin1().left(int(sizeof info.internalVersions) - 1);
    std::memcpy(info.internalVersions, internal.constData(), size_t(internal.size()));
    const QByteArray release = unit.firmware().releaseVersion.toLatin1().left(int(sizeof info.releaseVersion) - 1);
    std::memcpy(info.releaseVersion, release.constData(), size_t(release.size()));
    const QByteArray maxBlobs = QByteArray::number(UnitUpdateService::MaxBlobsAllowed);
    std::memcpy(info.maxBlobsAllowed, maxBlobs.constData(), size_t(maxBlobs.size()));
    // A fresh challenge with every answer: a signature made for an older one fails.
    for (uint8_t &byte : m_challenge)
        byte = uint8_t(QRandomGenerator::global()->bounded(256));
    std::memcpy(info.challenge, m_challenge, sizeof m_challenge);
    m_deviceInfoGiven = true;
    if (!m_encoder.okDeviceInfo(info))
        m_encoder.error(UpdateProtocolErrorOther);
}

UpdateProtocolErrorCodeId UpdateClientSession::prepareProblem(const UpdateProtocolPrepare &request) const
{
    if (!m_deviceInfoGiven || m_busy)
        return UpdateProtocolErrorInvalidState;
    if (m_staged.size() >= UnitUpdateService::MaxBlobsAllowed)
        return UpdateProtocolErrorNoResource;
    const uint32_t size = m_service->chipSize(request.chipId);
    if (size == 0)
        return UpdateProtocolErrorInvalidValue;
    // The address is checked first so that the subtraction cannot wrap, and no sum is formed that
    // could overflow. On an 8 MiB chip, address 0x7FF000 leaves 0x1000 bytes: that size passes and
    // 0x1001 is refused.
    if (request.size == 0 || request.address >= size || request.size > size - request.address)
        return UpdateProtocolErrorInvalidSize;
    // Ends are exclusive: a blob of 0x200 bytes at 0x1000 allows a request at 0x1200 and refuses
    // one at 0x11FF.
    for (const UnitUpdateService::Blob &blob : m_staged) {
        const uint64_t start = blob.address;
        const uint64_t end = start + uint64_t(blob.data.size());
        if (blob.chip == request.chipId && request.address < end && uint64_t(request.address) + request.size > start)
            return UpdateProtocolErrorInvalidValue; // overlaps a blob already received
    }
    // onPrepare() takes the signing key from this store, and without it no blob could be verified.
    if (!TessaryKeyStore::shared().isLoaded())
        return UpdateProtocolErrorNoResource;
    return UpdateProtocolErrorOk;
}

void UpdateClientSession::onPrepare(const UpdateProtocolPrepare &request)
{
    // Counts refused prepares too. When the second is to be refused, the client's retry is the
    // third and is judged normally.
    ++m_prepares;
    if (m_faults.dropAt == UpdateFaults::DropAtPrepare
        && (m_faults.dropAtPrepare == 0 || m_faults.dropAtPrepare == m_prepares)) {
        close();
        return;
    }
    if (m_faults.refusePrepare == m_prepares) {
        refuse(m_faults.refuseReason);
        return;
    }
    const UpdateProtocolErrorCodeId problem = prepareProblem(request);
    if (problem != UpdateProtocolErrorOk) {
        refuse(problem);
        return;
    }
    if (m_faults.endless == UpdateFaults::ChatterAfterPrepare) {
        talkForEver([this] { send("thinking\r\n", 10); });
        return;
    }
    m_prepare = request;
    m_blob = UnitUpdateService::Blob();
    m_blob.chip = request.chipId;
    m_blob.address = request.address;
    // The size has passed the chip check, at most 64 MiB, so it fits an int. One reservation
    // avoids copying as the blob grows.
    m_blob.data.reserve(int(request.size));
    m_lastVerify = 0;
    m_signature = std::make_unique<UpdateProtocolSignature>(m_challenge, TessaryKeyStore::shared().uploadSigningKey());
    m_receiving = true;
    m_encoder.ok();
}

void UpdateClientSession::onCommit()
{
    if (m_faults.dropAt == UpdateFaults::DropAtCommit) {
        close();
        return;
    }
    if (m_busy || m_staged.isEmpty()) {
        refuse(UpdateProtocolErrorInvalidState);
        return;
    }
    if (m_faults.refuseCommit) {
        m_staged.clear();
        refuse(m_faults.refuseReason);
        return;
    }
    if (m_faults.endless == UpdateFaults::EraseForEver) {
        talkForEver([this] { m_encoder.eraseProgress(50); });
        return;
    }
    m_busy = true;
    // Two blobs give six erase lines and then six write lines. They only report progress; memory
    // is written in the final step.
    QVector<std::function<void()>> lines;
    const int steps[] = {0, 50, 100};
    for (int i = 0; i < m_staged.size(); ++i)
        for (int p : steps)
            lines << [this, p] { m_encoder.eraseProgress(p); };
    for (int i = 0; i < m_staged.size(); ++i)
        for (int p : steps)
            lines << [this, p] { m_encoder.writeProgress(p); };
    sendPaced(lines, [this] {
        m_service->commitBlobs(m_staged);
        m_staged.clear();
        // Set before a possible close(), because sessionEnded() reads it to decide on the restart.
        m_committed = true;
        m_encoder.ok();
        if (m_faults.dropAt == UpdateFaults::DropAfterCommit) {
            // close() aborts the socket and discards unsent data, so the ok is flushed first.
            m_socket->flush();
            close();
        }
    });
}

void UpdateClientSession::onFinish()
{
    m_service->finishReceived();
    if (m_faults.dropAt == UpdateFaults::DropAtFinish) {
        close();
        return;
    }
    if (m_busy) {
        refuse(UpdateProtocolErrorInvalidState);
        return;
    }
    // Blobs received but not committed are given up.
    m_staged.clear();
    m_encoder.ok();
    // If the client just hangs up instead, sessionEnded() asks for the same restart; a second
    // request is ignored.
    if (m_committed)
        m_service->restartSoon();
}

void UpdateClientSession::onReset()
{
    if (m_busy) {
        refuse(UpdateProtocolErrorInvalidState);
        return;
    }
    m_staged.clear();
    m_encoder.ok();
    // Restarts with or without a commit; the firmware changes only if one was made with a valid
    // information record.
    m_service->restartSoon();
}

void UpdateClientSession::onBadRequest(UpdateProtocolErrorCodeId reason)
{
    refuse(reason);
}

} // namespace Sim
