// The emulator's update port is at least as strict as a unit: every request
// a unit refuses is refused here, with the unit's reason. A plain TCP client
// writes the requests, so nothing of the program's own client is trusted.

#include "../firmware/updatefixture.h"
#include "loopbackaddress.h"
#include "updateprotocolsignature.h"

#include <QTcpSocket>
#include <QtTest>

using UpdateTest::startUnit;

namespace {

// LineClient dials a fixed port, 9994, so two units can be told apart only by address; each test
// takes a new one.
QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<22>();
}

// A client that writes lines and raw bytes and reads the unit's lines.
class LineClient {
public:
    // A failed connection isn't reported here; it shows later, when line() times out and open()
    // returns false.
    explicit LineClient(const QString &address)
    {
        m_socket.connectToHost(QHostAddress(address), 9994);
        m_socket.waitForConnected(3000);
    }
    // Waits with QTest::qWait(), which runs the event loop, so a unit served by this same thread
    // can read and reply meanwhile. A timeout gives an empty array, and so does a blank line.
    // Bytes after the first line end stay in m_received for the next call.
    QByteArray line(int ms = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_received.contains('\n') && clock.elapsed() < ms) {
            QTest::qWait(2);
            m_received += m_socket.readAll();
        }
        const int end = m_received.indexOf('\n');
        if (end < 0)
            return QByteArray();
        // The cut is made at '\n', so trimming takes off the '\r' before it.
        const QByteArray text = m_received.left(end).trimmed();
        m_received.remove(0, end + 1);
        return text;
    }
    // The first line that is not a "status:" line.
    QByteArray answer()
    {
        QByteArray text;
        // Ends on a timeout too, as an empty array doesn't start with "status:". Each status line
        // skipped starts a new 3-second wait.
        do
            text = line();
        while (text.startsWith("status:"));
        return text;
    }
    // Returns the next unread line, so the answer to the previous request must have been read
    // first or it is taken for this one.
    QByteArray ask(const QByteArray &request)
    {
        m_socket.write(request + "\r\n");
        return answer();
    }
    void write(const QByteArray &bytes) { m_socket.write(bytes); }
    // Holds 20 bytes from the start, because prepare() hands its buffer to sign() even when open()
    // was never called, as in prepareBeforeDeviceInfoIsRefused().
    QByteArray challenge = QByteArray(20, '\0');

    // Greeted and described; remembers the challenge.
    bool open()
    {
        // The greeting has to be read before asking, or ask() would return it as the answer to
        // deviceInfo.
        if (line() != "Update Protocol Version: 1.0")
            return false;
        const QByteArray info = ask("deviceInfo");
        const int at = info.indexOf("challenge=");
        if (!info.startsWith("ok: ") || at < 0)
            return false;
        // "challenge=" is 10 characters long, and the 40 hex digits after it give 20 bytes.
        challenge = QByteArray::fromHex(info.mid(at + 10, 40));
        return true;
    }
    QByteArray prepare(uint32_t chip, uint32_t address, const QByteArray &data, bool goodSignature = true)
    {
        QByteArray signature = UpdateProtocolSignature::sign(data.constData(), uint32_t(data.size()),
                                                             reinterpret_cast<const uint8_t *>(challenge.constData()),
                                                             TessaryKeyStore::shared().uploadSigningKey());
        // Flipping one bit keeps the signature's length and form, so the request still parses and
        // only the comparison can fail.
        if (!goodSignature)
            signature[0] = char(signature[0] ^ 1);
        return ask(QString("prepare: chipId=%1 address=%2 size=%3 signature=%4")
                       .arg(chip)
                       .arg(address)
                       .arg(data.size())
                       .arg(QString::fromLatin1(signature.toHex().toUpper()))
                       .toLatin1());
    }
    // Prepare, bytes, and the unit's answer to them.
    QByteArray upload(uint32_t chip, uint32_t address, const QByteArray &data, bool goodSignature = true)
    {
        // The "prepare: " prefix tells the two stages apart: "prepare: error: invalid size" was
        // refused before any data, "error: checksum mismatch" after it. Data goes out only after
        // "ok", since the unit would otherwise read it as request lines.
        const QByteArray prepared = prepare(chip, address, data, goodSignature);
        if (prepared != "ok")
            return "prepare: " + prepared;
        write(data);
        return answer();
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

} // namespace

class tst_UnitUpdateService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UpdateTest::useBuildRuntime(); }
    void refusesWhatAUnitRefuses_data();
    void refusesWhatAUnitRefuses();
    void prepareBeforeDeviceInfoIsRefused();
    void atMostFiveBlobsAndNoOverlap();
    void finishGivesUpStagedBlobs();
    void fourInputUnitHasNoUpdatePort();
    void aLongLineIsDroppedAndTheLinkGoesOn();
};

void tst_UnitUpdateService::refusesWhatAUnitRefuses_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<uint>("chip");
    QTest::addColumn<uint>("address");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("goodSignature");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("a blob it takes") << 16 << 0u << 0x100u << 1000 << true << QByteArray("ok");
    // The end is exclusive: 0x4000000 - 16 plus 16 bytes reaches exactly 0x4000000. The last row
    // sends 17 bytes from the same address and is one too many.
    QTest::newRow("the last bytes of the memory") << 16 << 0u << 0x4000000u - 16 << 16 << true << QByteArray("ok");
    // No "prepare: " in the expected answer: the signature can be judged only once all 1000 bytes
    // have arrived.
    QTest::newRow("wrong signature") << 16 << 0u << 0u << 1000 << false << QByteArray("error: checksum mismatch");
    QTest::newRow("chip it does not have")
        << 16 << 1u << 0u << 1000 << true << QByteArray("prepare: error: invalid value");
    QTest::newRow("nothing to send") << 16 << 0u << 0u << 0 << true << QByteArray("prepare: error: invalid size");
    QTest::newRow("past the end of the memory")
        << 16 << 0u << 0x4000000u - 16 << 17 << true << QByteArray("prepare: error: invalid size");
}

void tst_UnitUpdateService::fourInputUnitHasNoUpdatePort()
{
    // The 4-input model is updated over USB only: as a unit, nothing listens.
    const QString at = nextAddress();
    const UpdateTest::Unit unit = startUnit(at, QString(), 4);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(at), 9994);
    QVERIFY(!socket.waitForConnected(2000));
    // A refusal, unlike a timeout, shows that the port is closed and not merely slow.
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    QCOMPARE(unit.update->connectionsAccepted(), 0);
}

void tst_UnitUpdateService::refusesWhatAUnitRefuses()
{
    QFETCH(int, inputs);
    QFETCH(uint, chip);
    QFETCH(uint, address);
    QFETCH(int, size);
    QFETCH(bool, goodSignature);
    QFETCH(QByteArray, answer);
    const QString at = nextAddress();
    const UpdateTest::Unit unit = startUnit(at, QString(), inputs);
    LineClient client(at);
    QVERIFY(client.open());
    QCOMPARE(client.upload(chip, address, QByteArray(size, 'z'), goodSignature), answer);
    QCOMPARE(unit.update->receivedBlobs().size(), answer == "ok" ? 1 : 0);
    // Whatever was refused, the link goes on.
    QCOMPARE(client.ask("ping"), QByteArray("ok"));
    // Only an accepted blob leaves something to commit, so the same request must succeed in the
    // "ok" rows and fail in the others.
    QCOMPARE(client.ask("commit"), QByteArray(answer == "ok" ? "ok" : "error: invalid state"));
    QCOMPARE(unit.update->commits(), answer == "ok" ? 1 : 0);
}

void tst_UnitUpdateService::prepareBeforeDeviceInfoIsRefused()
{
    const QString at = nextAddress();
    const UpdateTest::Unit unit = startUnit(at);
    LineClient client(at);
    // Read by hand, because open() would go on to send deviceInfo, the very step this test leaves
    // out.
    QCOMPARE(client.line(), QByteArray("Update Protocol Version: 1.0"));
    QCOMPARE(client.prepare(0, 0, QByteArray(10, 'x')), QByteArray("error: invalid state"));
    QCOMPARE(client.ask("commit"), QByteArray("error: invalid state"));
    QCOMPARE(client.ask("hello"), QByteArray("error: unsupported request"));
    // Incomplete requests give "syntax" even in this state, while the complete prepare above gave
    // "invalid state": the form is checked first.
    QCOMPARE(client.ask("prepare: chipId=0"), QByteArray("error: syntax"));
}

void tst_UnitUpdateService::atMostFiveBlobsAndNoOverlap()
{
    const QString at = nextAddress();
    const UpdateTest::Unit unit = startUnit(at);
    LineClient client(at);
    QVERIFY(client.open());
    QCOMPARE(client.upload(0, 0, QByteArray(100, 'a')), QByteArray("ok"));
    // The first blob covers bytes 0 to 99, so address 99 overlaps it by a single byte. The refused
    // prepare must not use up one of the five places.
    QCOMPARE(client.prepare(0, 99, QByteArray(10, 'b')), QByteArray("error: invalid value"));
    // Adds four blobs at 1000, 2000, 3000 and 4000, filled with 'b' to 'e', which makes five.
    for (uint32_t i = 1; i < 5; ++i)
        QCOMPARE(client.upload(0, i * 1000, QByteArray(100, char('a' + i))), QByteArray("ok"));
    // Address 9000 is free, so only the count can be the reason for this refusal.
    QCOMPARE(client.prepare(0, 9000, QByteArray(10, 'f')), QByteArray("error: no resource"));
    QCOMPARE(client.ask("commit"), QByteArray("ok"));
    // Address 3000 was written with i = 3, hence 'a' + 3 = 'd'.
    QCOMPARE(unit.update->memory(0, 3000), QByteArray(100, 'd'));
}

void tst_UnitUpdateService::finishGivesUpStagedBlobs()
{
    const QString at = nextAddress();
    const UpdateTest::Unit unit = startUnit(at);
    LineClient client(at);
    QVERIFY(client.open());
    QCOMPARE(client.upload(0, 0, QByteArray(100, 'a')), QByteArray("ok"));
    QCOMPARE(client.ask("finish"), QByteArray("ok"));
    // The connection still answers after finish, but the staged blob is gone, so there is nothing
    // to commit.
    QCOMPARE(client.ask("commit"), QByteArray("error: invalid state"));
    QCOMPARE(unit.update->commits(), 0);
    QCOMPARE(unit.update->restarts(), 0);
}

void tst_UnitUpdateService::aLongLineIsDroppedAndTheLinkGoesOn()
{
    const QString at = nextAddress();
    const UpdateTest::Unit unit = startUnit(at);
    LineClient client(at);
    QVERIFY(client.open());
    // Longer than the 512-byte line buffer: dropped whole, without an answer.
    client.write(QByteArray(5000, 'p') + "ing\r\n");
    // The long line ends in "ping". A unit that dropped only the start of it would answer that
    // tail as well, and one answer too many would be waiting.
    QCOMPARE(client.ask("ping"), QByteArray("ok"));
    // Looks 100 ms for such a second answer; the empty array means that none came.
    QCOMPARE(client.line(100), QByteArray());
}

QTEST_GUILESS_MAIN(tst_UnitUpdateService)
#include "tst_unitupdateservice.moc"
