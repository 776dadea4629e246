/*
 * Tests an emulated unit from the outside: a plain TCP client sends text blocks, each ended by a
 * blank line, and checks the ACK or NAK, the reports that follow and the state the unit then
 * holds. Except in the last test, the unit lives in the test's own thread, so it answers only
 * while a wait spins the event loop. A client has to read the prelude before its first request, or
 * it would take a prelude block for the answer. Command line parsing and state files are covered
 * too, and the last test runs the real program as a separate process.
 */
#include "loopbackaddress.h"
#include "simfixture.h"
#include "unitoptions.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace Sim;
using SimTest::startUnit;

namespace {

QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<0, 140>();
}

// A bare protocol client: whole blocks in, raw bytes out.
struct RawClient {
    QTcpSocket socket;
    // Holds bytes that have arrived but were not yet returned. Several blocks often come in one
    // read, and those after the first wait here for the next call.
    QByteArray received;

    // The unit may run in this very thread, so waiting always spins the event loop.
    bool connectTo(const QHostAddress &address, quint16 port)
    {
        socket.connectToHost(address, port);
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    // Returns the next block with its closing blank line, or an empty array when none is complete
    // in time. If "ACK\n\nPING:\n\n" is buffered, the first call gives "ACK\n\n" and the second
    // gives the rest without waiting. After a timeout the partial bytes stay buffered.
    QByteArray readBlock(int ms = 3000)
    {
        (void)QTest::qWaitFor(
            [&] {
                received += socket.readAll();
                return received.contains("\n\n");
            },
            ms);
        // The result of the wait is not used, as this search decides between a full block and a
        // timeout.
        const int end = received.indexOf("\n\n");
        if (end < 0)
            return QByteArray();
        const QByteArray block = received.left(end + 2);
        received.remove(0, end + 2);
        return block;
    }
    // Collects blocks up to and including the one that starts with "END PRELUDE:". It also stops
    // at a timeout or after 20 blocks and returns what it has, so a caller that needs the whole
    // prelude has to check the end of the result.
    QByteArray readPrelude()
    {
        QByteArray all;
        for (int i = 0; i < 20; ++i) {
            const QByteArray block = readBlock();
            all += block;
            if (block.isEmpty() || block.startsWith("END PRELUDE:"))
                break;
        }
        return all;
    }
    // Returns whatever block comes next, not one that is matched to the request. Reports left over
    // from an earlier change must be read first, or they would be taken for this answer.
    QByteArray exchange(const QByteArray &text)
    {
        socket.write(text);
        return readBlock();
    }
};

} // namespace

// The tests build on each other's ground: parsing first, then single answers, several clients,
// state files and finally the program itself. None keeps a member between slots; each one starts
// the unit it needs.
class tst_SimUnit : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void unitAnswers_data();
    void unitAnswers();
    void changesReachEveryClientWithTheirOwnLocks();
    void stateFileKeepsStateAcrossRuns();
    void unitRefusesWhatItDoesNotKeep_data();
    void unitRefusesWhatItDoesNotKeep();
    void unreadableStateFileIsNeverOverwritten_data();
    void unreadableStateFileIsNeverOverwritten();
    void programServesAndStopsOnSigterm();
};

void tst_SimUnit::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected"); // a summary of the units, or "error: <part of the message>"

    // Without a --unit option there is still one unit. The summary shows the input count, address
    // and port, then only what differs from the defaults.
    QTest::newRow("one default unit") << QStringList() << "16@127.0.0.2:9990";
    QTest::newRow("two units by order") << QStringList(
        {"--unit", "model=16,address=127.0.0.2,name=\"Rack A\"", "--unit", "model=4,address=127.0.0.3"})
                                        << "16@127.0.0.2:9990 Rack A|4@127.0.0.3:9990";
    // The comma inside the quotes belongs to the name, while those outside separate the keys.
    QTest::newRow("quoted comma, own port and id")
        << QStringList({"--unit", "name=\"Rack, B\",port=19990,id=abc123"}) << "16@127.0.0.2:19990 Rack, B abc123";
    // Global options are defaults for every unit, and a unit's own key wins for that unit alone.
    // So nak-every 3 is replaced by 5 in the first unit and still reaches the second.
    QTest::newRow("global port and fault, unit override")
        << QStringList({"--port", "9000", "--nak-every", "3", "--unit", "nak-every=5", "--unit", "model=4"})
        << "16@127.0.0.2:9000 nak5|4@127.0.0.3:9000 nak3";
    QTest::newRow("option=value form") << QStringList({"--delay-ms=40"}) << "16@127.0.0.2:9990 delay40";
    QTest::newRow("unknown model") << QStringList({"--unit", "model=8"}) << "error: must be 16 or 4";
    QTest::newRow("address off loopback") << QStringList({"--unit", "address=192.168.1.2"}) << "error: loopback";
    QTest::newRow("unknown key") << QStringList({"--unit", "colour=red"}) << "error: not a known key";
    QTest::newRow("bad fault value") << QStringList({"--no-ack-after", "many"}) << "error: whole number";
    // The port is not given, so both units fall back to the same default and collide on address
    // and port together.
    QTest::newRow("same address and port twice")
        << QStringList({"--unit", "address=127.0.0.5", "--unit", "address=127.0.0.5"}) << "error: Two units";
    QTest::newRow("unclosed quote") << QStringList({"--unit", "name=\"Rack"}) << "error: unclosed quote";
    QTest::newRow("unknown option") << QStringList({"--frobnicate", "1"}) << "error: Unknown option";
    QTest::newRow("missing value") << QStringList({"--unit"}) << "error: needs a value";
    // A flag given without a value is stored as "true". Each unit overrides one of the two keys
    // here and inherits the other from the global options.
    QTest::newRow("service keys, global and per unit")
        << QStringList(
               {"--test-flag", "--test-value", "x", "--unit", "test-value=y", "--unit", "model=4,test-flag=false"})
        << "16@127.0.0.2:9990 test-flag=true test-value=y|4@127.0.0.3:9990 test-flag=false test-value=x";
}

void tst_SimUnit::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    // The keys must be known before parsing, since the parser refuses unknown ones. This function
    // runs once for each row, so the same names are registered again and again.
    registerServiceKey("test-flag", false);
    registerServiceKey("test-value");
    SimOptions options;
    QString error;
    const bool ok = parseCommandLine(args, options, &error);
    // The prefix is seven characters long, and the text after it need only occur somewhere in the
    // message.
    if (expected.startsWith("error: ")) {
        QVERIFY(!ok);
        QVERIFY2(error.contains(expected.mid(7)), qPrintable(error));
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QStringList units;
    for (const UnitOptions &u : options.units) {
        QString text = QString("%1@%2:%3").arg(u.inputs).arg(u.address.toString()).arg(u.port);
        // Names and ids that begin like the generated defaults are left out to keep the table
        // short. A row that sets such a name itself would not see it in the summary.
        if (!u.name.startsWith("Tessary "))
            text += " " + QString::fromUtf8(u.name);
        if (!u.uniqueId.startsWith("7c2e0d"))
            text += " " + QString::fromUtf8(u.uniqueId);
        if (u.faults.nakEvery)
            text += QString(" nak%1").arg(u.faults.nakEvery);
        if (u.faults.answerDelayMs)
            text += QString(" delay%1").arg(u.faults.answerDelayMs);
        for (auto it = u.serviceKeys.cbegin(); it != u.serviceKeys.cend(); ++it)
            text += QString(" %1=%2").arg(it.key(), it.value());
        units << text;
    }
    QCOMPARE(units.join('|'), expected);
}

// The last two columns are the label of input 0 and the route of output 17 after the block was
// handled. A fresh unit has "Input 1" and 0 there, so a refused block must leave exactly these.
void tst_SimUnit::unitAnswers_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("input0");
    QTest::addColumn<int>("route17");

    QTest::newRow("input label") << QByteArray("INPUT LABELS:\n0 Cam\n\n") << QByteArray("ACK") << QByteArray("Cam")
                                 << 0;
    QTest::newRow("input index out of range")
        << QByteArray("INPUT LABELS:\n16 Cam\n\n") << QByteArray("NAK") << QByteArray("Input 1") << 0;
    // The first line is valid on its own, but a block is taken whole or not at all. Input 0 must
    // still read "Input 1" after the NAK.
    QTest::newRow("whole block refused with one bad index")
        << QByteArray("INPUT LABELS:\n0 A\n99 B\n\n") << QByteArray("NAK") << QByteArray("Input 1") << 0;
    QTest::newRow("malformed line") << QByteArray("INPUT LABELS:\n0 A\nbad\n\n") << QByteArray("NAK")
                                    << QByteArray("Input 1") << 0;
    // This model has 18 outputs, so 17 is the last valid index and 18 in the next row is the first
    // one refused. Sources end at 15 in the same way.
    QTest::newRow("route of the audio output")
        << QByteArray("VIDEO OUTPUT ROUTING:\n17 3\n\n") << QByteArray("ACK") << QByteArray("Input 1") << 3;
    QTest::newRow("route beyond the outputs")
        << QByteArray("VIDEO OUTPUT ROUTING:\n18 3\n\n") << QByteArray("NAK") << QByteArray("Input 1") << 0;
    QTest::newRow("route from a missing input")
        << QByteArray("VIDEO OUTPUT ROUTING:\n17 16\n\n") << QByteArray("NAK") << QByteArray("Input 1") << 0;
    QTest::newRow("configuration") << QByteArray("CONFIGURATION:\nLayout: 2x2\n\n") << QByteArray("ACK")
                                   << QByteArray("Input 1") << 0;
    QTest::newRow("fixed port counts") << QByteArray("PATCHORA DEVICE:\nVideo inputs: 8\n\n") << QByteArray("NAK")
                                       << QByteArray("Input 1") << 0;
    QTest::newRow("a block the unit does not take")
        << QByteArray("SERIAL PORT ROUTING:\n0 1\n\n") << QByteArray("NAK") << QByteArray("Input 1") << 0;
    QTest::newRow("unknown block") << QByteArray("FOO:\n1 2\n\n") << QByteArray("NAK") << QByteArray("Input 1") << 0;
    // L appears only in reports, where it tells a client that somebody else holds the lock. A
    // client asks for a lock with O.
    QTest::newRow("L is not a request") << QByteArray("VIDEO OUTPUT LOCKS:\n0 L\n\n") << QByteArray("NAK")
                                        << QByteArray("Input 1") << 0;
    QTest::newRow("ping") << QByteArray("PING:\n\n") << QByteArray("ACK") << QByteArray("Input 1") << 0;
    QTest::newRow("over-long line") << QByteArray("INPUT LABELS:\n0 " + QByteArray(3000, 'x') + "\n\n")
                                    << QByteArray("NAK") << QByteArray("Input 1") << 0;
}

void tst_SimUnit::unitAnswers()
{
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, input0);
    QFETCH(int, route17);
    auto unit = startUnit(nextAddress());
    RawClient client;
    QVERIFY(client.connectTo(unit->address(), unit->port()));
    QVERIFY(client.readPrelude().endsWith("END PRELUDE:\n\n"));
    QCOMPARE(client.exchange(block), answer + "\n\n");
    // The state can be read directly because the unit lives in this thread and has already handled
    // the block when its answer arrives.
    QCOMPARE(unit->state().label(Patchora::Input, 0), input0);
    QCOMPARE(unit->state().route(17), route17);
    // An empty state block asks for the current one (after the report of an accepted change).
    client.socket.write("INPUT LABELS:\n\n");
    QByteArray next;
    // An accepted change is followed by its report, which arrives before the ACK of this second
    // request; a refused one has no report. The loop skips up to two such blocks. For "0 Cam" the
    // order is the label report, ACK, then the full list.
    for (int i = 0; i < 3 && next != "ACK\n\n"; ++i)
        next = client.readBlock();
    QCOMPARE(next, QByteArray("ACK\n\n"));
    QVERIFY(client.readBlock().startsWith("INPUT LABELS:\n0 " + input0 + "\n1 Input 2\n"));
}

void tst_SimUnit::changesReachEveryClientWithTheirOwnLocks()
{
    auto unit = startUnit(nextAddress(), 4);
    RawClient a, b;
    // Both clients are connected and past their preludes before anything changes, so each block
    // they read later comes from the steps below.
    QVERIFY(a.connectTo(unit->address(), unit->port()));
    QVERIFY(a.readPrelude().contains("Model name: Corvantide Tessary 4\n"));
    QVERIFY(b.connectTo(unit->address(), unit->port()));
    QVERIFY(b.readPrelude().contains("Video outputs: 6\n"));

    // One lock gives two different reports: the holder reads O and the other client reads L. The
    // unit therefore has to write lock reports for each connection separately.
    QCOMPARE(a.exchange("VIDEO OUTPUT LOCKS:\n3 O\n\n"), QByteArray("ACK\n\n"));
    QCOMPARE(a.readBlock(), QByteArray("VIDEO OUTPUT LOCKS:\n3 O\n\n"));
    QCOMPARE(b.readBlock(), QByteArray("VIDEO OUTPUT LOCKS:\n3 L\n\n"));
    // The lock covers the label as well as the route: b is refused while a holds output 3.
    QCOMPARE(b.exchange("OUTPUT LABELS:\n3 Taken\n\n"), QByteArray("NAK\n\n"));

    QCOMPARE(a.exchange("VIDEO OUTPUT ROUTING:\n3 1\n\n"), QByteArray("ACK\n\n"));
    QCOMPARE(a.readBlock(), QByteArray("VIDEO OUTPUT ROUTING:\n3 1\n\n"));
    // The next block b gets is the route report, which shows that its refused label change sent
    // nothing further.
    QCOMPARE(b.readBlock(), QByteArray("VIDEO OUTPUT ROUTING:\n3 1\n\n"));

    // The holder goes away: its lock is released for the others.
    a.socket.disconnectFromHost();
    QCOMPARE(b.readBlock(), QByteArray("VIDEO OUTPUT LOCKS:\n3 U\n\n"));
    // Checked after the unlock report was read, as the wait for it gave the unit the chance to
    // handle the disconnect.
    QCOMPARE(unit->connectionCount(), 1);
}

void tst_SimUnit::stateFileKeepsStateAcrossRuns()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("unit.state");
    const QString address = nextAddress();
    {
        // The inner scope ends the first run: the unit is destroyed before the second one starts
        // from the same file. The client is declared after it and so closes first.
        auto unit = startUnit(address, 16, UnitFaults(), "state=" + file);
        RawClient client;
        QVERIFY(client.connectTo(unit->address(), unit->port()));
        client.readPrelude();
        QCOMPARE(client.exchange("PATCHORA DEVICE:\nFriendly name: Kept name\n\n"), QByteArray("ACK\n\n"));
        QCOMPARE(client.readBlock(), QByteArray("PATCHORA DEVICE:\nFriendly name: Kept name\n\n"));
        QCOMPARE(client.exchange("OUTPUT LABELS:\n2 Kept view\n\n"), QByteArray("ACK\n\n"));
        QCOMPARE(client.readBlock(), QByteArray("OUTPUT LABELS:\n2 Kept view\n\n"));
        QCOMPARE(client.exchange("CONFIGURATION:\nOutput format: 60p\n\n"), QByteArray("ACK\n\n"));
    }
    // Same model, address and file as before, but no client connects. The values checked next can
    // only have come from the file.
    auto unit = startUnit(address, 16, UnitFaults(), "state=" + file);
    QCOMPARE(unit->state().friendlyName(), QByteArray("Kept name"));
    QCOMPARE(unit->state().label(Patchora::Output, 2), QByteArray("Kept view"));
    QCOMPARE(unit->state().configuration().outputFormat, Patchora::Format60p);
    // Ends the second run before another unit is started on this file.
    unit.reset();

    // The state of one model does not load into the other.
    UnitOptions options;
    QString error;
    // Port 0 lets the system choose a free port. Only the model differs from the runs above, so it
    // is the reason for the refusal, and the message has to name the model the file belongs to.
    QVERIFY(parseUnitSpec("model=4,port=0,address=" + address + ",state=" + file, UnitOptions(), options, &error));
    SimUnit other(options);
    QVERIFY(!other.start(&error));
    QVERIFY2(error.contains("cannot be used") && error.contains("Tessary 16"), qPrintable(error));
}

void tst_SimUnit::unitRefusesWhatItDoesNotKeep_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("answer");
    // Label limits are tested on both sides: these 39 bytes are accepted, and one more character
    // is refused rather than cut off.
    const QByteArray x39(39, 'x');
    QTest::newRow("label of 39 bytes") << 16 << "INPUT LABELS:\n0 " + x39 + "\n\n" << QByteArray("ACK");
    QTest::newRow("label of 40 bytes") << 16 << "INPUT LABELS:\n0 " + x39 + "y\n\n" << QByteArray("NAK");
    QTest::newRow("view label of 200 bytes") << 16 << "OUTPUT LABELS:\n1 " + QByteArray(200, 'v') + "\n\n"
                                             << QByteArray("NAK");
    QTest::newRow("name of 63 bytes") << 16 << "PATCHORA DEVICE:\nFriendly name: " + QByteArray(63, 'n') + "\n\n"
                                      << QByteArray("ACK");
    QTest::newRow("name of 200 bytes") << 16 << "PATCHORA DEVICE:\nFriendly name: " + QByteArray(200, 'n') + "\n\n"
                                       << QByteArray("NAK");
    QTest::newRow("4-input format on the 16-input model")
        << 16 << QByteArray("CONFIGURATION:\nOutput format: 2160p25\n\n") << QByteArray("NAK");
    QTest::newRow("16-input format on the 4-input model")
        << 4 << QByteArray("CONFIGURATION:\nOutput format: 50i\n\n") << QByteArray("NAK");
    QTest::newRow("own format of the 4-input model")
        << 4 << QByteArray("CONFIGURATION:\nOutput format: 2160p25\n\n") << QByteArray("ACK");
    // The border line would be acceptable alone, but the layout is not. As the unchanged state is
    // checked after each NAK, the border must not be kept either.
    QTest::newRow("3x3 on the 4-input model")
        << 4 << QByteArray("CONFIGURATION:\nLayout: 3x3\nBorder: true\n\n") << QByteArray("NAK");
}

// The emulator refuses what a unit refuses, so that tests standing on it fail
// when the program sends what no unit would take.
void tst_SimUnit::unitRefusesWhatItDoesNotKeep()
{
    QFETCH(int, inputs);
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, answer);
    auto unit = startUnit(nextAddress(), inputs);
    // The text for the state file serves as a snapshot of the kept state, so one comparison covers
    // everything, and no file needs to be set up for it.
    const QByteArray before = unit->state().stateFileText();
    RawClient client;
    QVERIFY(client.connectTo(unit->address(), unit->port()));
    client.readPrelude();
    QCOMPARE(client.exchange(block), answer + "\n\n");
    // An accepted block has to change the snapshot, so each ACK row must send a value that differs
    // from the unit's default. Sending the default would be answered with ACK and still fail here.
    if (answer == "NAK")
        QCOMPARE(unit->state().stateFileText(), before); // and nothing of it is kept
    else
        QVERIFY(unit->state().stateFileText() != before);
}

void tst_SimUnit::unreadableStateFileIsNeverOverwritten_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a state file") << QByteArray("\x89PNG\r\n\x1a\n\0\0binary");
    QTest::newRow("text of no block") << QByteArray("hello\nworld\n");
    // Both blocks are well formed except that the last one lacks its closing blank line, so this
    // file could only be told from a complete one by its end.
    QTest::newRow("cut short") << QByteArray("PATCHORA DEVICE:\nModel name: Corvantide Tessary 16\nFriendly name: X\n\n"
                                             "INPUT LABELS:\n0 A\n");
}

void tst_SimUnit::unreadableStateFileIsNeverOverwritten()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString file = dir.filePath("unit.state");
    {
        // The braces around this close the file, which also writes out its buffer, before the unit
        // tries to read it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    UnitOptions options;
    QString error;
    QVERIFY(
        parseUnitSpec("model=16,port=0,address=" + nextAddress() + ",state=" + file, UnitOptions(), options, &error));
    SimUnit unit(options);
    QVERIFY(!unit.start(&error));
    QVERIFY2(error.contains("The state file") && error.contains("cannot be used"), qPrintable(error));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole content is compared, so adding to the file would be caught as well as replacing
    // it.
    QCOMPARE(f.readAll(), content);
}

void tst_SimUnit::programServesAndStopsOnSigterm()
{
    // The folder comes from the environment. If the program is not there, the test is skipped and
    // not failed, so the suite also runs where only the tests were built.
    const QString program = qEnvironmentVariable("TESSARY_RUNTIME_DIR") + "/tessary-unit-sim";
    if (!QFile::exists(program))
        QSKIP("tessary-unit-sim is not built beside the tests");
    QTemporaryDir dir;
    const QString address = nextAddress();
    QProcess process;
    // The port is left to the system, so the test cannot know it beforehand and has to read it
    // from the log below.
    process.start(program, {"--unit", QString("model=4,address=%1,port=0,name=\"Rack, C\"").arg(address), "--state",
                            dir.filePath("c.state")});
    QVERIFY(process.waitForStarted(5000));
    QByteArray log;
    QRegularExpressionMatch match;
    // The address is escaped because its dots would otherwise match any character. The one capture
    // group is the port that was really opened.
    const QRegularExpression listening(QRegularExpression::escape(address) + ":(\\d+) \"Rack, C\"\\] listening");
    // Waits up to about five seconds, in 100 rounds of 50 ms. The output is added up because the
    // line may arrive in pieces, and the pattern is tried on the whole text each time.
    for (int i = 0; i < 100 && !match.hasMatch(); ++i) {
        process.waitForReadyRead(50);
        log += process.readAllStandardError();
        match = listening.match(QString::fromUtf8(log));
    }
    QVERIFY2(match.hasMatch(), log.constData());

    RawClient client;
    QVERIFY(client.connectTo(QHostAddress(address), quint16(match.captured(1).toUInt())));
    const QByteArray prelude = client.readPrelude();
    QVERIFY(prelude.startsWith("PROTOCOL PREAMBLE:\nVersion: 2.7\n\nPATCHORA DEVICE:\nDevice present: true\n"));
    QVERIFY(prelude.contains("Friendly name: Rack, C\n"));
    QVERIFY(prelude.contains("Layout: 2x2\n"));
    QCOMPARE(client.exchange("INPUT LABELS:\n1 Logged\n\n"), QByteArray("ACK\n\n"));

    // On Unix this sends SIGTERM. A process killed by the signal would be reported as a crash, so
    // a normal exit with code 0 shows that the program handled it and shut down in order.
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Collects what was written since the port was found, including the last lines before the
    // exit. It has to come after the process has finished, or "stopping" could be missed.
    log += process.readAllStandardError();
    QVERIFY2(log.contains("connection 1 from 127.0.0.1:"), log.constData());
    QVERIFY2(log.contains("connection 1: accepted \"INPUT LABELS:\" (1 lines)"), log.constData());
    QVERIFY2(log.contains("stopping"), log.constData());
    QFile state(dir.filePath("c.state"));
    QVERIFY(state.open(QIODevice::ReadOnly));
    // The label was sent by the client and not given at the start, so finding it shows that
    // changes reach the file set with the global --state option.
    QVERIFY(state.readAll().contains("1 Logged\n"));
}

// Sockets and timed waits need an event loop, so a core application object is created, but no
// display is required.
QTEST_GUILESS_MAIN(tst_SimUnit)
#include "tst_simunit.moc"
