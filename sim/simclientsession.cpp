/*
 * Carries one client's side of the unit's protocol over a TCP socket. start() sends the prelude,
 * then incoming bytes are cut into blocks, and handleBlock() counts each one and decides whether a
 * fault swallows, delays or refuses it before answer() applies it to the unit's shared state.
 * Changes go back through the unit to its sessions. Outgoing bytes pass through send(), which may
 * queue them for the piece timer, and once m_closing is set nothing more is sent.
 */
#include "simclientsession.h"

#include "simunit.h"

#include <QTcpSocket>

namespace Sim {

namespace {

QByteArray answerText(bool accepted)
{
    return accepted ? QByteArrayLiteral("ACK\n\n") : QByteArrayLiteral("NAK\n\n");
}

} // namespace

SimClientSession::SimClientSession(SimUnit *unit, QTcpSocket *socket, int clientId, bool faulty)
    : QObject(unit)
    , m_unit(unit)
    , m_socket(socket)
    , m_clientId(clientId)
{
    // Makes the session own the socket, so both are deleted together.
    m_socket->setParent(this);
    m_peer = QString("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    // A copy, so a later SimUnit::setFaults() affects only connections accepted after it. Without
    // the flag the default faults stay.
    if (faulty)
        m_faults = unit->faults();
    m_pieceTimer.setInterval(1);
    connect(&m_pieceTimer, &QTimer::timeout, this, &SimClientSession::sendPiece);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimClientSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &SimClientSession::onDisconnected);
}

SimClientSession::~SimClientSession() = default;

void SimClientSession::start()
{
    QByteArray prelude = m_unit->state().preludeText(m_clientId, m_faults.protocolMajor, m_faults.longLineBytes);
    // A negative value turns the cut off. With 0 the prelude becomes empty, send() does nothing
    // and the connection closes at the end of this method.
    if (m_faults.closeAfterPreludeBytes >= 0) {
        prelude.truncate(m_faults.closeAfterPreludeBytes);
        m_closeWhenSent = true;
    }
    send(prelude);
    if (m_faults.closeAfterPreludeBytes >= 0)
        m_unit->log(QString("connection %1: prelude cut after %2 bytes").arg(m_clientId).arg(prelude.size()));
    emit m_unit->preludeSent(m_clientId);
    // With an empty queue the prelude has already been written, so the close happens here;
    // otherwise sendPiece() closes after the last piece.
    if (m_closeWhenSent && m_queue.isEmpty())
        close();
}

void SimClientSession::send(const QByteArray &bytes)
{
    if (m_closing || bytes.isEmpty())
        return;
    // Piecewise sending lasts until the first counted block arrives, and beyond that while bytes
    // are still queued, because a direct write would overtake them.
    if (m_faults.preludePieceBytes > 0 && (m_blocksSeen == 0 || !m_queue.isEmpty())) {
        m_queue += bytes;
        if (!m_pieceTimer.isActive())
            m_pieceTimer.start();
        return;
    }
    m_socket->write(bytes);
}

void SimClientSession::sendPiece()
{
    if (m_closing) {
        m_pieceTimer.stop();
        return;
    }
    // With pieces of 4 bytes, a queue of 10 goes out as 4, 4 and 2 on successive timer ticks.
    const QByteArray piece = m_queue.left(m_faults.preludePieceBytes);
    m_queue.remove(0, piece.size());
    m_socket->write(piece);
    // Flushing hands each piece to the system now, rather than letting Qt's write buffer join it
    // with the next.
    m_socket->flush();
    if (m_queue.isEmpty()) {
        m_pieceTimer.stop();
        if (m_closeWhenSent)
            close();
    }
}

void SimClientSession::close()
{
    if (m_closing)
        return;
    // Set before disconnecting, because the disconnected signal can arrive during that call. Data
    // already written to the socket is still sent before it closes.
    m_closing = true;
    m_pieceTimer.stop();
    m_socket->disconnectFromHost();
}

void SimClientSession::onReadyRead()
{
    QVector<UnitBlock> blocks;
    while (m_socket->bytesAvailable() > 0 && !m_closing) {
        const QByteArray bytes = m_socket->read(4096);
        m_reader.feed(bytes.constData(), bytes.size(), blocks);
    }
    for (const UnitBlock &block : blocks) {
        // Handling a block can close the session, for example through dropAtBlock; the blocks read
        // after it are then discarded.
        if (m_closing)
            break;
        handleBlock(block);
    }
}

void SimClientSession::handleBlock(const UnitBlock &block)
{
    // Acknowledgements from the client get no answer and are not counted, so the block numbers
    // used by the faults cover only the other blocks.
    if (block.type == Patchora::Protocol::AckBlock || block.type == Patchora::Protocol::NakBlock)
        return;
    ++m_blocksSeen;
    const QString header = QString::fromUtf8(block.header);
    if (m_faults.dropAtBlock > 0 && m_blocksSeen == m_faults.dropAtBlock) {
        m_unit->log(
            QString("connection %1: block \"%2\" dropped with the link (injected)").arg(m_clientId).arg(header));
        emit m_unit->blockIgnored(m_clientId, block.header);
        close();
        return;
    }
    // With 2, blocks 1 and 2 are answered and everything from block 3 on is ignored without
    // touching the state; 0 ignores all, a negative value none.
    if (m_faults.noAckAfterBlocks >= 0 && m_blocksSeen > m_faults.noAckAfterBlocks) {
        m_unit->log(QString("connection %1: block \"%2\" not answered (injected)").arg(m_clientId).arg(header));
        emit m_unit->blockIgnored(m_clientId, block.header);
        return;
    }
    // With nakEvery at 3, blocks 3, 6 and 9 are refused. Decided now, because the counter may have
    // moved on when a delayed answer is sent.
    const bool injectNak = m_faults.nakEvery > 0 && m_blocksSeen % m_faults.nakEvery == 0;
    if (m_faults.answerDelayMs > 0) {
        // The lambda holds its own copy of the block, and the timer is dropped if the session is
        // deleted first.
        QTimer::singleShot(m_faults.answerDelayMs, this, [this, block, injectNak] {
            if (!m_closing)
                answer(block, injectNak);
        });
        return;
    }
    answer(block, injectNak);
}

void SimClientSession::answer(const UnitBlock &block, bool injectNak)
{
    const QString header = QString::fromUtf8(block.header);
    // An injected refusal returns before apply(), so the unit's state does not change.
    if (injectNak) {
        m_unit->log(QString("connection %1: refused \"%2\": NAK injected").arg(m_clientId).arg(header));
        send(answerText(false));
        emit m_unit->blockAnswered(m_clientId, block.header, false);
        return;
    }
    const UnitAnswer a = m_unit->state().apply(block, m_clientId);
    if (!a.answer)
        return;
    if (a.accepted)
        m_unit->log(QString("connection %1: accepted \"%2\" (%3 lines)").arg(m_clientId).arg(header).arg(block.lines));
    else
        m_unit->log(QString("connection %1: refused \"%2\": %3").arg(m_clientId).arg(header, a.reason));
    QByteArray answerBytes = answerText(a.accepted);
    if (m_blocksSeen <= m_faults.doubleAnswers) {
        m_unit->log(QString("connection %1: \"%2\" answered twice (injected)").arg(m_clientId).arg(header));
        answerBytes += answerBytes;
    }
    // The answer goes out before the queried block and before any report of changes, so the client
    // sees its block settled first.
    send(answerBytes);
    if (a.queryType != 0)
        send(m_unit->state().blockText(a.queryType, m_clientId));
    if (a.changes.any()) {
        // The broadcast includes this session, and the new state is then saved at once.
        m_unit->broadcast(a.changes);
        m_unit->saveState();
    }
    emit m_unit->blockAnswered(m_clientId, block.header, a.accepted);
}

void SimClientSession::onDisconnected()
{
    // Makes sure the unit is told of the end just once.
    if (m_ended)
        return;
    m_ended = true;
    m_closing = true;
    m_pieceTimer.stop();
    m_unit->sessionEnded(this);
}

} // namespace Sim
