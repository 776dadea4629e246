// The update controller and its connection against a unit whose every line
// the test writes (real TCP on loopback), for the timing rules the emulator
// does not let a test steer: the keep-alive, deferral and time limits.

#include "updatefixture.h"
#include "updateprotocolcontroller.h"
#include "updateprotocolsignature.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

class RecordingDelegate : public IUpdateProtocolControllerDelegate {
public:
    QStringList calls;
    void deviceInfoReceived(const UpdateProtocolDeviceInfo &) override { calls << "deviceInfo"; }
    void connectionLost() override { calls << "lost"; }
    void sendProgress(uint32_t) override {}
    void verifyProgress(uint32_t p) override { calls << QString("verify %1").arg(p); }
    void uploadComplete() override { calls << "uploaded"; }
    void uploadFailed(UpdateProtocolFailure::Status status) override
    {
        calls << QString("uploadFailed %1").arg(status);
    }
    void eraseProgress(uint32_t) override {}
    void writeProgress(uint32_t) override {}
    void commitComplete() override { calls << "committed"; }
    void commitFailed(UpdateProtocolFailure::Status status) override
    {
        calls << QString("commitFailed %1").arg(status);
    }
    void finishComplete() override { calls << "finished"; }
    void textSent(QString) override {}
    void textReceived(QString) override {}
};

// A unit on the update port that says exactly what the test tells it.
class ScriptedUnit : public QObject {
public:
    explicit ScriptedUnit(const QString &address)
    {
        QVERIFY(m_server.listen(QHostAddress(address), 9994));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            ++connections;
            connect(m_peer, &QTcpSocket::readyRead, this, [this] { received += m_peer->readAll(); });
        });
    }
    void say(const QByteArray &line) { m_peer->write(line + "\r\n"); }
    void hangUp() { m_peer->abort(); }
    // Waits for a request line and takes everything up to it from `received`.
    bool waitForLine(const QByteArray &line, int ms = 6000)
    {
        const QByteArray wanted = line + "\r\n";
        QElapsedTimer clock;
        clock.start();
        while (!received.contains(wanted) && clock.elapsed() < ms)
            QTest::qWait(5);
        const int at = received.indexOf(wanted);
        if (at < 0)
            return false;
        received.remove(0, at + wanted.size());
        return true;
    }
    // The next request line, once it is complete.
    QByteArray takeLine()
    {
        QElapsedTimer clock;
        clock.start();
        while (!received.contains("\r\n") && clock.elapsed() < 5000)
            QTest::qWait(5);
        const int end = received.indexOf("\r\n");
        if (end < 0)
            return QByteArray();
        const QByteArray line = received.left(end);
        received.remove(0, end + 2);
        return line;
    }
    bool waitForBytes(int count)
    {
        QElapsedTimer clock;
        clock.start();
        while (received.size() < count && clock.elapsed() < 5000)
            QTest::qWait(5);
        const bool ok = received.size() >= count;
        received.remove(0, count);
        return ok;
    }
    QByteArray received;
    int connections = 0;

private:
    QTcpServer m_server;
    QTcpSocket *m_peer = nullptr;
};

// The challenge has to stay last: oneRequestAtATime() takes its 40 digits from the end of this
// text.
const QByteArray DeviceInfo = "ok: protocolVersion=1 productIdType=\"USB\" productId=1EDBBD9E uniqueId=\"u1\" "
                              "challenge=00112233445566778899AABBCCDDEEFF01234567";

// Connected, greeted and described: the controller is ready.
void bringUp(ScriptedUnit &unit, UpdateProtocolController &controller, RecordingDelegate &delegate, const char *address)
{
    const QHostAddress host{QString::fromLatin1(address)};
    const quint32 a = host.toIPv4Address();
    const uint8_t bytes[4] = {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)};
    QVERIFY(controller.connectToUnit(bytes));
    QTRY_COMPARE(unit.connections, 1);
    // The steps follow the protocol's order: greeting, the controller's deviceInfo request, then
    // the description that makes it ready.
    unit.say("Update Protocol Version: 1.0");
    QVERIFY(unit.waitForLine("deviceInfo"));
    unit.say(DeviceInfo);
    QTRY_COMPARE(delegate.calls, QStringList{"deviceInfo"});
    QVERIFY(controller.isReady());
}

} // namespace

class tst_UpdateProtocolController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UpdateTest::useBuildRuntime(); }
    void finishBeforeAnyConnectionSendsNothing();
    void oneRequestAtATime();
    void commitWaitsForTheOutstandingPing();
    void silentUnitIsConnectedAgain();
    void largeBlobArrivesWholeAndInOrder_data();
    void largeBlobArrivesWholeAndInOrder();
};

void tst_UpdateProtocolController::finishBeforeAnyConnectionSendsNothing()
{
    RecordingDelegate delegate;
    UpdateProtocolController controller(&delegate);
    QCOMPARE(controller.state(), int(UpdateProtocolController::Created));
    // With no connection there is nothing to finish, which counts as success, whereas commit and
    // upload are refused.
    QVERIFY(controller.finish());
    QVERIFY(!controller.commit());
    QVERIFY(!controller.uploadBlob("x", 1, 0, 0)); // "wrong state: 0"
    QVERIFY(delegate.calls.isEmpty());
}

void tst_UpdateProtocolController::oneRequestAtATime()
{
    ScriptedUnit unit("127.0.20.1");
    RecordingDelegate delegate;
    UpdateProtocolController controller(&delegate);
    bringUp(unit, controller, delegate, "127.0.20.1");

    const QByteArray blob(3000, 'b');
    QVERIFY(controller.uploadBlob(blob.constData(), uint32_t(blob.size()), 0, 4096));
    // The expected signature is computed from the blob, the unit's 20 challenge bytes and the
    // shared signing key, so this checks what the controller signs, not the algorithm. The decoded
    // challenge is a temporary that lives until the end of this expression; a pointer to it kept
    // in a variable would dangle.
    QVERIFY(unit.waitForLine("prepare: chipId=0 address=4096 size=3000 signature="
                             + UpdateProtocolSignature::sign(blob.constData(), 3000,
                                                             reinterpret_cast<const uint8_t *>(
                                                                 QByteArray::fromHex(DeviceInfo.right(40)).constData()),
                                                             TessaryKeyStore::shared().uploadSigningKey())
                                   .toHex()
                                   .toUpper()));
    // While the prepare is outstanding nothing else goes out.
    QVERIFY(!controller.uploadBlob(blob.constData(), 10, 0, 0));
    QVERIFY(!controller.commit());
    QVERIFY(!controller.finish());
    // The connection refuses by itself too, not just the controller above it.
    QVERIFY(!controller.connection().requestFinish());
    // This answer to the prepare releases the raw blob.
    unit.say("ok");
    QVERIFY(unit.waitForBytes(3000));
    // Having sent all the bytes is not the end of the upload; the state changes only with the
    // unit's "ok" for the data.
    QCOMPARE(controller.state(), int(UpdateProtocolController::Sending));
    QVERIFY(!controller.uploadBlob(blob.constData(), 10, 0, 0)); // "wrong state: 5"
    unit.say("status: verify=50");
    unit.say("ok");
    QTRY_COMPARE(delegate.calls, (QStringList{"deviceInfo", "verify 50", "uploaded"}));
    // A refused commit leaves the controller ready for another try.
    QVERIFY(controller.commit());
    QVERIFY(unit.waitForLine("commit"));
    unit.say("error: commit failed");
    // The delegate's status has its own numbering: the decoder reports the same reason as code 9.
    QTRY_COMPARE(delegate.calls.last(), QStringLiteral("commitFailed 6"));
    QVERIFY(controller.isReady());
}

void tst_UpdateProtocolController::commitWaitsForTheOutstandingPing()
{
    ScriptedUnit unit("127.0.20.2");
    RecordingDelegate delegate;
    UpdateProtocolController controller(&delegate);
    bringUp(unit, controller, delegate, "127.0.20.2");
    const QByteArray blob(100, 'b');
    QVERIFY(controller.uploadBlob(blob.constData(), 100, 0, 0));
    QVERIFY(unit.takeLine().startsWith("prepare: chipId=0 address=0 size=100 signature="));
    unit.say("ok");
    QVERIFY(unit.waitForBytes(100));
    unit.say("ok");
    // An upload must be complete before the commit below can be accepted.
    QTRY_COMPARE(controller.state(), int(UpdateProtocolController::Uploaded));

    // Idle for 4 s: the keep-alive asks "ping". A commit now waits for its answer.
    QVERIFY(unit.waitForLine("ping", 6000));
    // Accepted at once although it cannot be sent yet: the controller already counts as committing
    // while the connection holds the request back.
    QVERIFY(controller.commit());
    QCOMPARE(controller.state(), int(UpdateProtocolController::Committing));
    QCOMPARE(controller.connection().deferredRequest(), int(UpdateProtocolRequest::Commit));
    // Gives a commit sent too early time to arrive; without running the event loop the next check
    // would pass simply because nothing had been read.
    QTest::qWait(50);
    QVERIFY(!unit.received.contains("commit"));
    // Even a refusal answers a ping; then the commit goes out.
    unit.say("error: syntax");
    QVERIFY(unit.waitForLine("commit"));
    unit.say("status: erase=100 write=100");
    unit.say("ok");
    QTRY_COMPARE(delegate.calls.last(), QStringLiteral("committed"));
    // The refused ping must not have been taken for a broken link.
    QVERIFY(!delegate.calls.contains("lost"));
}

// A blob of several write pieces, with an uneven tail: the unit gets every
// byte once, in order, and "ok" after the last completes the upload. A unit
// that hangs up half way ends it as lost, with no byte read after.
void tst_UpdateProtocolController::largeBlobArrivesWholeAndInOrder_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("hangUpHalfWay");
    QTest::newRow("5 MiB and 7 bytes") << (5 << 20) + 7 << false;
    QTest::newRow("exactly two pieces") << (2 << 20) << false;
    QTest::newRow("unit hangs up half way") << (12 << 20) << true;
}

void tst_UpdateProtocolController::largeBlobArrivesWholeAndInOrder()
{
    QFETCH(int, size);
    QFETCH(bool, hangUpHalfWay);
    ScriptedUnit unit("127.0.20.4");
    RecordingDelegate delegate;
    UpdateProtocolController controller(&delegate);
    bringUp(unit, controller, delegate, "127.0.20.4");

    auto blob = std::make_unique<QByteArray>(size, '\0');
    for (int i = 0; i < size; ++i)
        (*blob)[i] = char(i * 131 + (i >> 16));
    QVERIFY(controller.uploadBlob(blob->constData(), uint32_t(size), 0, 0));
    QVERIFY(unit.takeLine().startsWith("prepare: chipId=0 address=0 size=" + QByteArray::number(size)));
    unit.say("ok");
    if (hangUpHalfWay) {
        QTRY_VERIFY_WITH_TIMEOUT(unit.received.size() >= size / 2, 10000);
        unit.hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(delegate.calls.contains("lost"), 10000);
        // The data may go now: nothing reads it any more.
        blob.reset();
        QTest::qWait(100);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(unit.received.size() >= size, 10000);
    QCOMPARE(unit.received.size(), size);
    QVERIFY(unit.received == *blob);
    unit.received.clear();
    unit.say("ok");
    QTRY_COMPARE(delegate.calls, (QStringList{"deviceInfo", "uploaded"}));
}

void tst_UpdateProtocolController::silentUnitIsConnectedAgain()
{
    ScriptedUnit unit("127.0.20.3");
    RecordingDelegate delegate;
    UpdateProtocolController controller(&delegate);
    const uint8_t address[4] = {127, 0, 20, 3};
    QVERIFY(controller.connectToUnit(address));
    QTRY_COMPARE(unit.connections, 1);
    // No greeting within 5000 ms: the link is closed and opened again at once.
    QTRY_COMPARE_WITH_TIMEOUT(unit.connections, 2, 8000);
    // The second link is at the same point as the first, still waiting for a greeting.
    QCOMPARE(controller.state(), int(UpdateProtocolController::Connected));
    QVERIFY(delegate.calls.isEmpty()); // nothing was lost past the connection
}

// The sockets and timers need the event loop of the QCoreApplication created here.
QTEST_GUILESS_MAIN(tst_UpdateProtocolController)
#include "tst_updateprotocolcontroller.moc"
