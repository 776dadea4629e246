#pragma once
// One client's connection to an emulated unit: sends the prelude, reads the
// client's blocks, answers each with "ACK" or "NAK" and injects the unit's faults.

#include "unitblock.h"
#include "unitstate.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace Sim {

class SimUnit;

class SimClientSession : public QObject {
    Q_OBJECT
public:
    SimClientSession(SimUnit *unit, QTcpSocket *socket, int clientId, bool faulty);
    ~SimClientSession() override;

    int clientId() const { return m_clientId; }
    QString peerText() const { return m_peer; }
    void start();
    void send(const QByteArray &bytes);
    void close();

private:
    void onReadyRead();
    void onDisconnected();
    void handleBlock(const UnitBlock &block);
    void answer(const UnitBlock &block, bool injectNak);
    void sendPiece();

    SimUnit *m_unit;
    QTcpSocket *m_socket;
    int m_clientId;
    QString m_peer;
    UnitFaults m_faults; // the faults in force for this connection
    UnitBlockReader m_reader;
    int m_blocksSeen = 0;
    QByteArray m_queue; // bytes waiting to go out in pieces
    QTimer m_pieceTimer;
    bool m_closeWhenSent = false;
    bool m_closing = false;
    bool m_ended = false;
};

} // namespace Sim
