/*
 * Feeds reply text to an UpdateProtocolClientDecoder and compares the callbacks it makes with a
 * list of expected words. The sink given to the decoder collects those words in call order, so a
 * missing, extra or misplaced callback fails one list comparison. The pending request has to be
 * set before the text is consumed, because the same line decodes differently depending on it. The
 * table-driven test covers complete lines; the other two hand over text in pieces and check how
 * many bytes the decoder reports as used.
 */
#include "updateprotocolclientdecoder.h"

#include <QtTest>

namespace {

// Writes every callback as one short word so that a row can list them.
class RecordingSink : public IUpdateProtocolClientRxTextSink {
public:
    QStringList events;
    // Kept apart from the events so that the rows need not repeat the text of each line.
    QList<QByteArray> lines;

    void onLine(const char *text, unsigned length) override
    {
        // The length counts the terminating zero byte.
        lines.append(QByteArray(text, int(length) - 1));
        // No row expects this word, so a missing terminator fails the comparison of events.
        if (text[length - 1] != '\0')
            events.append(QStringLiteral("line not terminated"));
    }
    void onVersion(int major, int minor) override
    {
        events.append(QStringLiteral("version %1.%2").arg(major).arg(minor));
    }
    void onAck() override { events.append(QStringLiteral("ack")); }
    void onNak(UpdateProtocolErrorCodeId reason) override { events.append(QStringLiteral("nak %1").arg(int(reason))); }
    void onDeviceInfo(const UpdateProtocolDeviceInfo &i) override
    {
        // The last five values go into one arg() call, which replaces its placeholders in a single
        // pass; chained calls would treat a "%1" inside a received value as a placeholder. The
        // product id is padded to four hex digits, and toHex() writes lower case.
        events.append(
            QStringLiteral("info pv=%1 type=%2 pid=%3 id=%4 iv=%5 rel=%6 max=%7 ch=%8")
                .arg(i.protocolVersion)
                .arg(int(i.productIdType))
                .arg(i.productId16(), 4, 16, QLatin1Char('0'))
                .arg(QString::fromLatin1(i.uniqueId), QString::fromLatin1(i.internalVersions),
                     QString::fromLatin1(i.releaseVersion), QString::fromLatin1(i.maxBlobsAllowed),
                     QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(i.challenge), 20).toHex())));
    }
    void onUnrecognisedLine() override { events.append(QStringLiteral("unrecognised")); }
    void onUnexpectedReply(int keyword) override { events.append(QStringLiteral("unexpected %1").arg(keyword)); }
    void onIncompleteDeviceInfo() override { events.append(QStringLiteral("incomplete")); }
    void onVerifyProgress(int p) override { events.append(QStringLiteral("verify %1").arg(p)); }
    void onEraseProgress(int p) override { events.append(QStringLiteral("erase %1").arg(p)); }
    void onWriteProgress(int p) override { events.append(QStringLiteral("write %1").arg(p)); }
};

// Forty hex digits for the 20 challenge bytes, in the capitals sent on the wire; ChallengeHex is
// the same value as the sink prints it.
const char Challenge[] = "00112233445566778899AABBCCDDEEFF01234567";
const QString ChallengeHex = QStringLiteral("00112233445566778899aabbccddeeff01234567");
const QString NoChallenge = QStringLiteral("0000000000000000000000000000000000000000");

} // namespace

class tst_UpdateProtocolClientDecoder : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the two by name: this fills the table, then replies() runs once for each row.
    void replies_data();
    void replies();
    void consumeKeepsIncompleteRest();
    void lineLongerThanReceiveBuffer();
};

void tst_UpdateProtocolClientDecoder::replies_data()
{
    // A value streamed into a row must have exactly its column's type, hence the int() casts on
    // the request constants and the explicit QByteArray and QStringList below.
    QTest::addColumn<int>("pending");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("events");

    using namespace UpdateProtocolRequest;
    // Rows that leave out or spoil the challenge, the product id, its type or the unique id expect
    // "incomplete" instead of an info event.
    const QByteArray minimal =
        QByteArray("ok: protocolVersion=1 productIdType=\"USB\" productId=0000BD9E uniqueId=\"A1B2\" challenge=")
        + Challenge + "\n";

    QTest::newRow("greeting 1.2") << int(Greeting) << QByteArray("Update Protocol Version: 1.2\r\n")
                                  << QStringList{"version 1.2"};
    // Missing numbers read as 0; the line still counts as a greeting.
    QTest::newRow("greeting without numbers")
        << int(Greeting) << QByteArray("Update Protocol Version:\n") << QStringList{"version 0.0"};
    // The number after "unexpected" is the keyword found: 0 for the greeting, 1 for "ok:", 2 for a
    // bare "ok", 3 for "error:", 4 for "status:" and 5 for "unknown request".
    QTest::newRow("greeting while a ping is pending")
        << int(Ping) << QByteArray("Update Protocol Version: 1.0\n") << QStringList{"unexpected 0"};

    // Keywords and keys match in either case, a quoted value may hold spaces, and an unknown key
    // is skipped. Only the low 16 bits of the product id are printed: 1edbbdd2 gives bdd2.
    QTest::newRow("device information, every key")
        << int(DeviceInfo)
        << (QByteArray("OK:  ProtocolVersion=3 productIdType=\"REV\" PRODUCTID=1edbbdd2 uniqueId=\"unit 7\" "
                       "internalVersions=\"01:00:00000000:00030004-02:00:00400000:00020101\" challenge=")
            + Challenge + " releaseVersion=\"2.1.1\" maxBlobsAllowed=\"4\" unknown=\"x y\"\n")
        << QStringList{"info pv=3 type=2 pid=bdd2 id=unit 7 iv=01:00:00000000:00030004-02:00:00400000:00020101 "
                       "rel=2.1.1 max=4 ch="
                       + ChallengeHex};
    // Optional keys that never came are reported as empty text.
    QTest::newRow("device information, required keys only")
        << int(DeviceInfo) << minimal
        << QStringList{"info pv=1 type=1 pid=bd9e id=A1B2 iv= rel= max= ch=" + ChallengeHex};
    // While the greeting is pending, a description is accepted as well as the greeting itself.
    QTest::newRow("device information right after the greeting")
        << int(Greeting) << minimal
        << QStringList{"info pv=1 type=1 pid=bd9e id=A1B2 iv= rel= max= ch=" + ChallengeHex};
    // At least one known key was read, so this is "incomplete"; an "ok:" line without a single
    // known key is "unexpected 1" instead.
    QTest::newRow("device information without challenge")
        << int(DeviceInfo)
        << QByteArray("ok: protocolVersion=1 productIdType=\"USB\" productId=0000BD9E uniqueId=\"A1B2\"\n")
        << QStringList{"incomplete"};
    QTest::newRow("product id of four digits is not stored")
        << int(DeviceInfo)
        << (QByteArray("ok: protocolVersion=1 productIdType=\"USB\" productId=BD9E uniqueId=\"A1B2\" challenge=")
            + Challenge + "\n")
        << QStringList{"incomplete"};
    // The type has to match as a whole word; starting with "USB" is not enough.
    QTest::newRow("unknown product id type is not stored")
        << int(DeviceInfo)
        << (QByteArray("ok: protocolVersion=1 productIdType=\"USBX\" productId=0000BD9E uniqueId=\"A1B2\" challenge=")
            + Challenge + "\n")
        << QStringList{"incomplete"};
    QTest::newRow("empty quotes leave the unique id unstored")
        << int(DeviceInfo)
        << (QByteArray("ok: protocolVersion=1 productIdType=\"USB\" productId=0000BD9E uniqueId=\"\" challenge=")
            + Challenge + "\n")
        << QStringList{"incomplete"};
    // Text is cut to what its field holds, here 23 characters for the id (A to W) and 15 of the 19
    // for the release version. The oversized number stops at 2147483647, the largest 32-bit int,
    // instead of wrapping round.
    QTest::newRow("unique id of 30 characters keeps 23, overflowing numbers saturate")
        << int(DeviceInfo)
        << (QByteArray("ok: protocolVersion=99999999999999 productIdType=\"PCI\" productId=0000BD9E "
                       "uniqueId=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\" releaseVersion=\"1234567890abcdefXYZ\" challenge=")
            + Challenge + "\n")
        << QStringList{"info pv=2147483647 type=0 pid=bd9e id=ABCDEFGHIJKLMNOPQRSTUVW iv= rel=1234567890abcde max= ch="
                       + ChallengeHex};
    // The open quote swallows the challenge too. The protocol version before it was already
    // stored, which makes the result "incomplete" and not "unexpected 1".
    QTest::newRow("unclosed quote ends the pairs")
        << int(DeviceInfo) << (QByteArray("ok: protocolVersion=1 uniqueId=\"A1B2 challenge=") + Challenge + "\n")
        << QStringList{"incomplete"};
    QTest::newRow("ok: with nothing after it") << int(DeviceInfo) << QByteArray("ok:\n") << QStringList{"unexpected 1"};
    QTest::newRow("ok: without a known key")
        << int(DeviceInfo) << QByteArray("ok: colour=\"blue\"\n") << QStringList{"unexpected 1"};
    // Forty unknown pairs use up the limit, so protocolVersion is the forty-first. If it were
    // still read, one known key would be stored and the row would give "incomplete".
    QByteArray manyPairs("ok:");
    for (int i = 0; i < 40; ++i)
        manyPairs += " unknown=1";
    manyPairs += " protocolVersion=1\n";
    QTest::newRow("pairs after the fortieth are dropped")
        << int(DeviceInfo) << manyPairs << QStringList{"unexpected 1"};
    QTest::newRow("plain ok while device information is pending")
        << int(DeviceInfo) << QByteArray("ok\n") << QStringList{"unexpected 2"};

    QTest::newRow("ok in capitals answers a ping") << int(Ping) << QByteArray("OK\r\n") << QStringList{"ack"};
    QTest::newRow("ok answers a prepare") << int(Prepare) << QByteArray("ok\n") << QStringList{"ack"};
    QTest::newRow("ok answers the data") << int(Data) << QByteArray("  ok  \n") << QStringList{"ack"};
    QTest::newRow("ok with nothing pending") << int(None) << QByteArray("ok\n") << QStringList{"unexpected 2"};
    // The description is valid, yet no info event comes, because a ping is answered by a bare
    // "ok".
    QTest::newRow("ok: answering a ping") << int(Ping) << minimal << QStringList{"unexpected 1"};

    // The position in this list is the reason code expected in the nak event, so the order
    // matters: "syntax" is 1 and "rejected" is 10.
    const char *const reasons[] = {
        "ok",          "syntax",       "invalid value", "unsupported request", "unsupported parameter",
        "no resource", "invalid size", "invalid state", "checksum mismatch",   "commit failed",
        "rejected"};
    // Capitals and trailing details must not hide the reason: "error: CHECKSUM MISMATCH (details)"
    // still gives "nak 8". The bound has to grow with the list.
    for (int i = 0; i < 11; ++i)
        QTest::newRow(qPrintable(QStringLiteral("error: %1").arg(reasons[i])))
            << int(Data) << QByteArray("error: ") + QByteArray(reasons[i]).toUpper() + " (details)\n"
            << QStringList{QStringLiteral("nak %1").arg(i)};
    // Code 12 stands for a reason that is not in the list, and also for no reason at all.
    QTest::newRow("error: unknown reason")
        << int(Commit) << QByteArray("error: flash on fire\n") << QStringList{"nak 12"};
    QTest::newRow("error: with no reason") << int(Finish) << QByteArray("error:\n") << QStringList{"nak 12"};
    QTest::newRow("error while device information is pending")
        << int(DeviceInfo) << QByteArray("error: syntax\n") << QStringList{"unexpected 3"};

    // One status line can make several callbacks, in the order of its pairs.
    QTest::newRow("erase and write progress during commit")
        << int(Commit) << QByteArray("status: erase=40 write=5\n") << QStringList{"erase 40", "write 5"};
    // Neither pair belongs to the data phase, and the line is reported once, not once per pair.
    QTest::newRow("erase progress while data is pending")
        << int(Data) << QByteArray("status: erase=40 write=5\n") << QStringList{"unexpected 4"};
    // Reading the number stops at the percent sign.
    QTest::newRow("verify progress while data is pending")
        << int(Data) << QByteArray("Status: VERIFY=75%\n") << QStringList{"verify 75"};
    QTest::newRow("verify progress during commit")
        << int(Commit) << QByteArray("status: verify=75\n") << QStringList{"unexpected 4"};
    // A value without digits is not taken as 0 percent.
    QTest::newRow("progress without digits")
        << int(Commit) << QByteArray("status: erase=abc\n") << QStringList{"unexpected 4"};
    QTest::newRow("status while a ping is pending")
        << int(Ping) << QByteArray("status: verify=1\n") << QStringList{"unexpected 4"};

    QTest::newRow("unknown keyword is always unexpected")
        << int(Ping) << QByteArray("unknown request\n") << QStringList{"unexpected 5"};
    QTest::newRow("line without a keyword") << int(Ping) << QByteArray("hello there\n") << QStringList{"unrecognised"};
    QTest::newRow("white space only") << int(Ping) << QByteArray(" \t \r\n") << QStringList{"unrecognised"};
    QTest::newRow("empty line") << int(Ping) << QByteArray("\n") << QStringList{"unrecognised"};
    // The explicit length keeps the constructor from stopping at the zero byte. The decoder must
    // not stop there either: replies() expects all four bytes used and one line recorded.
    QTest::newRow("embedded zero byte") << int(Ping) << QByteArray("o\0k\n", 4) << QStringList{"unrecognised"};
    QTest::newRow("two lines in one buffer")
        << int(Data) << QByteArray("status: verify=10\nok\n") << QStringList{"verify 10", "ack"};
}

void tst_UpdateProtocolClientDecoder::replies()
{
    QFETCH(int, pending);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, events);

    RecordingSink sink;
    UpdateProtocolClientDecoder decoder(&sink);
    decoder.setPendingRequest(pending);
    // data() detaches this copy from the row's text, so whatever happens to the buffer, the checks
    // below still compare against the original.
    QByteArray buffer = text;
    // Each row ends in a line feed, so nothing may be left over.
    QCOMPARE(decoder.consume(buffer.data(), unsigned(buffer.size())), unsigned(text.size()));
    QCOMPARE(sink.events, events);
    // Blank and unrecognised lines reach onLine as well, one call per line feed.
    QCOMPARE(sink.lines.size(), text.count('\n'));
    // The decoder never changes what it expects by itself.
    QCOMPARE(decoder.pendingRequest(), pending);
}

void tst_UpdateProtocolClientDecoder::consumeKeepsIncompleteRest()
{
    RecordingSink sink;
    UpdateProtocolClientDecoder decoder(&sink);
    decoder.setPendingRequest(UpdateProtocolRequest::Commit);
    QByteArray buffer("  status: write=50 \r\nok\r\nstatus: wri");
    // The first line takes 21 bytes with its blanks and line end, the second 4. The 11 bytes of
    // "status: wri" are not counted as used, so the caller has to keep them and offer them again
    // with what follows.
    QCOMPARE(decoder.consume(buffer.data(), unsigned(buffer.size())), 25u);
    QCOMPARE(sink.events, (QStringList{"write 50", "ack"}));
    // Lines arrive without the surrounding white space and without CR LF.
    QCOMPARE(sink.lines, (QList<QByteArray>{"status: write=50", "ok"}));
    QCOMPARE(decoder.consume(buffer.data() + 25, 0), 0u);
}

void tst_UpdateProtocolClientDecoder::lineLongerThanReceiveBuffer()
{
    // A full 512-byte receive buffer without a line end would block the
    // connection for good: the decoder takes it whole and drops the rest of
    // that line as it comes; the line after it is read as usual.
    RecordingSink sink;
    UpdateProtocolClientDecoder decoder(&sink);
    decoder.setPendingRequest(UpdateProtocolRequest::DeviceInfo);
    // 843 bytes in all, so the cut at 512 falls inside the run of v. The three calls below pass on
    // 512 bytes, 100 bytes, and the last 231 with the line end and a short line.
    QByteArray line = QByteArray("ok: protocolVersion=1 productIdType=\"USB\" productId=0000BD9E challenge=")
                      + Challenge + " uniqueId=\"" + QByteArray(300, 'u') + "\" internalVersions=\""
                      + QByteArray(400, 'v') + "\"";
    QVERIFY(line.size() > 512);
    QByteArray buffer = line.left(512);
    QCOMPARE(decoder.consume(buffer.data(), 512), 512u);
    QByteArray tail = line.mid(512, 100);
    // While a line is being dropped, bytes without a line end are used up too, unlike the ordinary
    // unfinished line further down.
    QCOMPARE(decoder.consume(tail.data(), unsigned(tail.size())), unsigned(tail.size()));
    QByteArray rest = line.mid(612) + "\nok:\n";
    QCOMPARE(decoder.consume(rest.data(), unsigned(rest.size())), unsigned(rest.size()));
    // The dropped line leaves no event and never reaches onLine; just the "ok:" after it does.
    QCOMPARE(sink.events, QStringList{"unexpected 1"});
    QCOMPARE(sink.lines, QList<QByteArray>{"ok:"});

    // Less than a full buffer is an unfinished line and waits for its end.
    UpdateProtocolClientDecoder waiting(&sink);
    // The sink is shared by the three decoders, so its events are cleared before each new part.
    sink.events.clear();
    waiting.setPendingRequest(UpdateProtocolRequest::Ping);
    QByteArray part("o");
    QCOMPARE(waiting.consume(part.data(), 1), 0u);
    // Nothing was used from the first call, so the text is offered again from its start, not just
    // the missing part.
    QByteArray whole("ok\n");
    QCOMPARE(waiting.consume(whole.data(), 3), 3u);
    QCOMPARE(sink.events, QStringList{"ack"});

    // A caller with a larger buffer still gets the whole line, values cut to size.
    UpdateProtocolClientDecoder large(&sink);
    sink.events.clear();
    large.setPendingRequest(UpdateProtocolRequest::DeviceInfo);
    buffer = line + "\n";
    QCOMPARE(large.consume(buffer.data(), unsigned(buffer.size())), unsigned(buffer.size()));
    QCOMPARE(sink.events.size(), 1);
    // The 300 u are cut to 23 and the 400 v to 255.
    QCOMPARE(sink.events[0], QStringLiteral("info pv=1 type=1 pid=bd9e id=%1 iv=%2 rel= max= ch=%3")
                                 .arg(QString(23, 'u'), QString(255, 'v'), ChallengeHex));
}

// Starts with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_UpdateProtocolClientDecoder)
#include "tst_updateprotocolclientdecoder.moc"
