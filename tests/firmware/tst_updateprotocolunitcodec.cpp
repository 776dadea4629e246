// The unit's side of the update protocol: requests as a unit reads them, and
// the unit's replies read back by the program's own client decoder.

#include "updateprotocolclientdecoder.h"
#include "updateprotocolclientencoder.h"
#include "updateprotocolunitdecoder.h"
#include "updateprotocolunitencoder.h"

#include <QtTest>

#include <cstring>

namespace {

// Turns each decoder callback into one string, so a whole run is checked with a single list
// compare. A missing, extra or misordered callback changes the list and fails the test.
class RecordingUnitSink : public IUpdateProtocolUnitRxTextSink {
public:
    QStringList events;
    void onRequestLine(const char *text, unsigned length) override
    {
        // The length handed to the sink counts the closing zero byte, so the last counted byte has
        // to be that zero. A correct line leaves no trace. A breach adds an event that no expected
        // list holds, which makes the compare in requests() fail.
        if (length == 0 || text[length - 1] != '\0')
            events << "line not terminated";
    }
    void onPing() override { events << "ping"; }
    void onDeviceInfoRequest() override { events << "deviceInfo"; }
    void onPrepare(const UpdateProtocolPrepare &r) override
    {
        // Fields are printed in a fixed order whatever order the request gave them in, so
        // reordered requests compare equal. The 20 raw signature bytes become 40 hex digits, and
        // toHex() writes them in lower case.
        events << QString("prepare chip=%1 address=%2 size=%3 signature=%4")
                      .arg(r.chipId)
                      .arg(r.address)
                      .arg(r.size)
                      .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(r.signature), 20).toHex()));
    }
    void onCommit() override { events << "commit"; }
    void onFinish() override { events << "finish"; }
    void onReset() override { events << "reset"; }
    void onBadRequest(UpdateProtocolErrorCodeId reason) override { events << QString("bad %1").arg(int(reason)); }
};

// Collects what an encoder hands over.
class Collector : public IUpdateProtocolSender {
public:
    // Grows with each send and is not reset here, so several messages form one stream. A test that
    // wants only the next message has to clear it first.
    QByteArray text;
    bool send(const char *data, unsigned length) override
    {
        // The bytes are copied, so the encoder's buffer may go after the call. Sending succeeds
        // unconditionally, so when an encoder returns false in these tests the refusal is its own
        // and not a transport failure.
        text.append(data, int(length));
        return true;
    }
};

// The client-side counterpart of RecordingUnitSink. Reasons, keywords and percentages are kept as
// numbers inside the event strings, so the expected lists also pin their numeric values.
class ReplySink : public IUpdateProtocolClientRxTextSink {
public:
    QStringList events;
    UpdateProtocolDeviceInfo info;
    void onLine(const char *, unsigned) override {}
    void onVersion(int major, int minor) override { events << QString("version %1.%2").arg(major).arg(minor); }
    void onAck() override { events << "ack"; }
    void onNak(UpdateProtocolErrorCodeId reason) override { events << QString("nak %1").arg(int(reason)); }
    void onDeviceInfo(const UpdateProtocolDeviceInfo &i) override
    {
        // Keeps a copy of the last record, because the event says only that one arrived. The
        // field-by-field content is checked from this copy after decoding.
        info = i;
        events << "info";
    }
    void onUnrecognisedLine() override { events << "unrecognised"; }
    void onUnexpectedReply(int keyword) override { events << QString("unexpected %1").arg(keyword); }
    void onIncompleteDeviceInfo() override { events << "incomplete"; }
    void onVerifyProgress(int p) override { events << QString("verify %1").arg(p); }
    void onEraseProgress(int p) override { events << QString("erase %1").arg(p); }
    void onWriteProgress(int p) override { events << QString("write %1").arg(p); }
};

// 40 digits for 20 bytes. The letters are upper case while the recorded events are lower case, so
// a match shows that the digits were converted to bytes and not passed along as text.
const QByteArray Signature40 = "00112233445566778899AABBCCDDEEFF01234567";

} // namespace

// Qt Test runs a slot ending in _data before the slot of the same name and then calls that slot
// once per row. The slots without such a partner run once.
class tst_UpdateProtocolUnitCodec : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void clientRequestsReadBack();
    void repliesReadBack_data();
    void repliesReadBack();
    void deviceInfoReadBack();
    void deviceInfoTextThatCannotBeQuotedIsRefused();
};

void tst_UpdateProtocolUnitCodec::requests_data()
{
    // Column names and types must match the QFETCH lines in requests(), since Qt looks them up by
    // name at run time.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("events");

    // Shared by the two rows that must decode to the same request although they are written
    // differently.
    const QString prepared =
        "prepare chip=0 address=62652416 size=72 signature=00112233445566778899aabbccddeeff01234567";
    QTest::newRow("ping") << QByteArray("ping\r\n") << QStringList{"ping"};
    QTest::newRow("words in any case") << QByteArray("PING\r\nDeviceInfo\r\nCOMMIT\nfinish\nReset\n")
                                       << QStringList{"ping", "deviceInfo", "commit", "finish", "reset"};
    // Covers a known word as a mere prefix and as the first of two words. Each bad line gives its
    // own event, so decoding carries on after the first one.
    QTest::newRow("a word is the whole line") << QByteArray("pings\r\nping now\r\n") << QStringList{"bad 3", "bad 3"};
    QTest::newRow("empty and blank lines are ignored") << QByteArray("\r\n   \t\r\n") << QStringList{};
    QTest::newRow("prepare as the client writes it")
        << QByteArray("prepare: chipId=0 address=62652416 size=72 signature=" + Signature40 + "\r\n")
        << QStringList{prepared};
    // Also covers no blank after the colon, several blanks between pairs and lower-case digits.
    // The result must equal the row above.
    QTest::newRow("prepare keys in another order and case")
        << QByteArray("PREPARE:size=72   SIGNATURE=" + Signature40.toLower() + " address=62652416 chipid=0\n")
        << QStringList{prepared};
    QTest::newRow("prepare without a signature")
        << QByteArray("prepare: chipId=0 address=0 size=72\n") << QStringList{"bad 1"};
    // A repeated key is refused with the same reason as a missing one; neither the first nor the
    // last value wins.
    QTest::newRow("prepare with a key twice")
        << QByteArray("prepare: chipId=0 chipId=1 address=0 size=72 signature=" + Signature40 + "\n")
        << QStringList{"bad 1"};
    QTest::newRow("prepare with text that is no pair")
        << QByteArray("prepare: chipId=0 address=0 size=72 signature=" + Signature40 + " extra\n")
        << QStringList{"bad 1"};
    // All four required keys are present, so the extra one alone causes the refusal. It has its
    // own reason, 4, apart from the 1 given for a malformed set of pairs.
    QTest::newRow("prepare with an unknown key")
        << QByteArray("prepare: chipId=0 address=0 size=72 colour=1 signature=" + Signature40 + "\n")
        << QStringList{"bad 4"};
    // 4294967296 is 2^32, one more than 32 bits hold. Plain truncation would turn it into 0 and
    // accept it, so the range has to be checked before narrowing.
    QTest::newRow("size beyond 32 bits") << QByteArray(
        "prepare: chipId=0 address=0 size=4294967296 signature=" + Signature40 + "\n")
                                         << QStringList{"bad 2"};
    QTest::newRow("negative address") << QByteArray("prepare: chipId=0 address=-1 size=72 signature=" + Signature40
                                                    + "\n")
                                      << QStringList{"bad 2"};
    QTest::newRow("number with a tail") << QByteArray("prepare: chipId=0 address=0 size=72k signature=" + Signature40
                                                      + "\n")
                                        << QStringList{"bad 2"};
    // 38 digits make 19 bytes, an even count that is one byte short, so a check for odd length
    // would not catch it.
    QTest::newRow("short signature") << QByteArray(
        "prepare: chipId=0 address=0 size=72 signature=" + Signature40.left(38) + "\n")
                                     << QStringList{"bad 2"};
    // 39 good digits and a G keep the length at 40, so only the digit check can refuse this one.
    QTest::newRow("signature not hexadecimal")
        << QByteArray("prepare: chipId=0 address=0 size=72 signature=" + Signature40.left(39) + "G\n")
        << QStringList{"bad 2"};
    QTest::newRow("prepare with nothing") << QByteArray("prepare:\n") << QStringList{"bad 1"};
    QTest::newRow("unknown request") << QByteArray("update now\n") << QStringList{"bad 3"};
    // The explicit length 6 keeps the zero and what follows it in the array. Without it the text
    // would end after "pi" and the row would test something else.
    QTest::newRow("embedded zero byte") << QByteArray("pi\0ng\n", 6) << QStringList{"bad 3"};
}

void tst_UpdateProtocolUnitCodec::requests()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, events);
    RecordingUnitSink sink;
    UpdateProtocolUnitDecoder decoder(&sink);
    // The decoder works on a copy, so the fetched text stays as the reference for the expected
    // count.
    QByteArray buffer = text;
    // Each row ends in a line end, so the whole input must be consumed, including lines that were
    // answered with a bad request.
    QCOMPARE(decoder.consume(buffer.data(), unsigned(buffer.size())), unsigned(text.size()));
    QCOMPARE(sink.events, events);
}

void tst_UpdateProtocolUnitCodec::clientRequestsReadBack()
{
    // Whatever the client encoder writes, the unit decoder reads as meant.
    Collector wire;
    UpdateProtocolClientEncoder client(&wire);
    UpdateProtocolPrepare prepare;
    prepare.chipId = 1;
    // The largest 32-bit value, 4294967295, must pass. It is the neighbour of the 2^32 that
    // requests_data() expects to be refused.
    prepare.address = 0xFFFFFFFF;
    prepare.size = 16 * 1024 * 1024;
    // The cast wraps: i = 15 gives FF, i = 16 gives 00 and i = 19 gives 03. The signature thus
    // holds high bytes as well as a zero byte.
    for (int i = 0; i < 20; ++i)
        prepare.signature[i] = uint8_t(0xF0 + i);
    // The && chain runs from left to right, which fixes the order on the wire and stops at the
    // first refusal. All six requests gather in one buffer.
    QVERIFY(client.ping() && client.deviceInfo() && client.prepare(prepare) && client.commit() && client.finish()
            && client.reset());
    RecordingUnitSink sink;
    UpdateProtocolUnitDecoder decoder(&sink);
    // The six requests go in with one call, so the decoder must find the line ends itself.
    QCOMPARE(decoder.consume(wire.text.data(), unsigned(wire.text.size())), unsigned(wire.text.size()));
    QCOMPARE(sink.events, (QStringList{"ping", "deviceInfo",
                                       "prepare chip=1 address=4294967295 size=16777216 "
                                       "signature=f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff00010203",
                                       "commit", "finish", "reset"}));
    // The unit encoder speaks no client request.
    UpdateProtocolUnitEncoder unit(&wire);
    // The collector would accept any bytes, so these three false results come from the encoder.
    QVERIFY(!unit.ping() && !unit.prepare(prepare) && !unit.commit());
}

void tst_UpdateProtocolUnitCodec::repliesReadBack_data()
{
    // The request the client decoder is told it is waiting for when the reply arrives.
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("events");
    using namespace UpdateProtocolRequest;
    QTest::newRow("greeting") << int(Greeting) << "greeting" << QStringList{"version 1.0"};
    QTest::newRow("ok") << int(Prepare) << "ok" << QStringList{"ack"};
    QTest::newRow("verify") << int(Data) << "verify" << QStringList{"verify 40"};
    QTest::newRow("erase and write") << int(Commit) << "erase+write" << QStringList{"erase 40", "write 40"};
    // Indexed by reason number and used only to label rows. The loop below runs from 0 to 10, so
    // the 11 entries and that bound must change together, or the index runs past the end.
    const char *reasons[] = {
        "ok",          "syntax",       "invalid value", "unsupported request", "unsupported parameter",
        "no resource", "invalid size", "invalid state", "checksum mismatch",   "commit failed",
        "rejected"};
    for (int r = 0; r <= 10; ++r)
        QTest::newRow(qPrintable(QString("error: %1").arg(reasons[r])))
            << int(Commit) << QString("error %1").arg(r) << QStringList{QString("nak %1").arg(r)};
    // 12 lies beyond the named reasons and must still come through with its number unchanged.
    QTest::newRow("error: any other reason") << int(Commit) << "error 12" << QStringList{"nak 12"};
}

void tst_UpdateProtocolUnitCodec::repliesReadBack()
{
    QFETCH(int, pending);
    QFETCH(QString, reply);
    QFETCH(QStringList, events);
    Collector wire;
    UpdateProtocolUnitEncoder unit(&wire);
    // The word in the row picks the encoder call. Anything unmatched is taken as an error, whose
    // number follows the blank: "error 7" yields 7.
    if (reply == "greeting")
        QVERIFY(unit.greeting(1, 0));
    else if (reply == "ok")
        QVERIFY(unit.ok());
    else if (reply == "verify")
        QVERIFY(unit.verifyProgress(40));
    else if (reply == "erase+write")
        QVERIFY(unit.eraseProgress(40) && unit.writeProgress(40));
    else
        QVERIFY(unit.error(UpdateProtocolErrorCodeId(reply.section(' ', 1).toInt())));
    // Replies must end in CR LF, although the unit's own decoder also takes a bare LF in requests.
    QVERIFY(wire.text.endsWith("\r\n"));
    ReplySink sink;
    UpdateProtocolClientDecoder decoder(&sink);
    // Has to come before consume(), so the decoder knows what was asked when it meets the reply.
    decoder.setPendingRequest(pending);
    decoder.consume(wire.text.data(), unsigned(wire.text.size()));
    QCOMPARE(sink.events, events);
}

void tst_UpdateProtocolUnitCodec::deviceInfoReadBack()
{
    UpdateProtocolDeviceInfo info;
    info.protocolVersion = 3;
    info.productIdType = UpdateProtocolProductIdUsb;
    const uint8_t product[4] = {0x1E, 0xDB, 0xBD, 0xD2};
    std::memcpy(info.productId, product, 4);
    // The last byte is not written, so the terminator comes from the zeros the struct starts with.
    // The same holds for internalVersions below.
    std::memset(info.uniqueId, 'u', sizeof info.uniqueId - 1); // the longest a unique id can be
    std::memset(info.internalVersions, 'v', sizeof info.internalVersions - 1);
    // The values run from 0 to 19 * 13 = 247, so they fit a byte without wrapping and all differ.
    for (int i = 0; i < 20; ++i)
        info.challenge[i] = uint8_t(i * 13);
    std::strcpy(info.releaseVersion, "10.20.30 beta");
    std::strcpy(info.maxBlobsAllowed, "5");

    Collector wire;
    UpdateProtocolUnitEncoder unit(&wire);
    QVERIFY(unit.okDeviceInfo(info));
    ReplySink sink;
    UpdateProtocolClientDecoder decoder(&sink);
    decoder.setPendingRequest(UpdateProtocolRequest::DeviceInfo);
    decoder.consume(wire.text.data(), unsigned(wire.text.size()));
    QCOMPARE(sink.events, QStringList{"info"});
    // Compares the raw memory of both structs, so bytes behind a text's terminator count too. A
    // field the decoder forgets, or leftovers it leaves behind, would show here.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&sink.info), sizeof sink.info),
             QByteArray(reinterpret_cast<const char *>(&info), sizeof info));

    // Optional texts left empty are left out, and the record is still complete.
    UpdateProtocolDeviceInfo minimal;
    std::strcpy(minimal.uniqueId, "7c2e0d");
    // The collector appends. Without this the first reply would be decoded again together with the
    // second.
    wire.text.clear();
    QVERIFY(unit.okDeviceInfo(minimal));
    QVERIFY(!wire.text.contains("internalVersions"));
    sink.events.clear();
    // The same decoder goes on with a second record, and the pending request set earlier is not
    // set again.
    decoder.consume(wire.text.data(), unsigned(wire.text.size()));
    QCOMPARE(sink.events, QStringList{"info"});
}

void tst_UpdateProtocolUnitCodec::deviceInfoTextThatCannotBeQuotedIsRefused()
{
    UpdateProtocolDeviceInfo info;
    std::strcpy(info.uniqueId, "a\"b");
    Collector wire;
    UpdateProtocolUnitEncoder unit(&wire);
    QVERIFY(!unit.okDeviceInfo(info));
    // The id is made valid again, so the line break in the release version is the only cause of
    // the second refusal.
    std::strcpy(info.uniqueId, "ab");
    std::strcpy(info.releaseVersion, "2.1\n1");
    QVERIFY(!unit.okDeviceInfo(info));
    // A refusal must come before the first byte is sent, or the client would be left with half a
    // reply.
    QVERIFY(wire.text.isEmpty());
}

QTEST_GUILESS_MAIN(tst_UpdateProtocolUnitCodec)
#include "tst_updateprotocolunitcodec.moc"
