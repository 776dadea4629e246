/*
 * Feeds text to the decoder and compares the sink calls it makes, which RecordingSink keeps as
 * short strings such as "begin 3" or "label 0 A". Larger sets of cases are tables: a _data slot
 * lists inputs with their expected strings, and the slot of the same name checks one row at a
 * time. Text reaches acceptText either directly, where the returned byte count can be compared
 * too, or through Receiver, which keeps unconsumed bytes between calls. The sink is set before
 * text is accepted. The cursor checks at the end bypass acceptText and work on single lines given
 * to setLine.
 */
#include "patchoradecoder.h"
#include "preludes.h"
#include "recordingsink.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Patchora;
using namespace Patchora::Protocol;

namespace {

// Feeds a stream the way the network link does: through a fixed receive
// buffer, keeping the unconsumed tail and presenting it again with new bytes.
// Each chunk is at most `cut` bytes (0: everything at once).
struct Receiver {
    explicit Receiver(Decoder &d, int bufferSize = 2048) : decoder(d), capacity(bufferSize) {}

    // Held by reference, so an open block survives between feed calls and the decoder must outlive
    // this object. Resetting the decoder does not touch held; whoever resets one has to clear the
    // other.
    Decoder &decoder;
    // Starts at the byte where the decoder stopped. New bytes are appended behind it, so an
    // unfinished line is offered again from its beginning.
    QByteArray held;
    int capacity;
    // Set when more bytes are waiting but the decoder has left the buffer full. feed then gives
    // up, since without room the loop could make no progress.
    bool stuck = false;

    // A chunk is limited by the free room, the rest of the stream and cut. With 2034 of 2048 bytes
    // held and no cut, the next chunk is at most 14 bytes. What is still held at the end waits for
    // the next call.
    void feed(const QByteArray &stream, int cut = 0)
    {
        int pos = 0;
        while (pos < stream.size()) {
            const int room = capacity - int(held.size());
            if (room <= 0) {
                stuck = true;
                return;
            }
            int take = qMin(room, int(stream.size()) - pos);
            if (cut > 0)
                take = qMin(take, cut);
            held += stream.mid(pos, take);
            pos += take;
            const int used = decoder.acceptText(held.constData(), unsigned(held.size()));
            held.remove(0, used);
        }
    }
};

// Gives the reference result. The buffer of 1 << 20 bytes lets a stream up to that size reach
// acceptText in one call, so chunk borders play no part. An unfinished last line is lost with the
// temporary Receiver.
QStringList decodeWhole(const QByteArray &bytes)
{
    Decoder decoder;
    RecordingSink sink;
    decoder.setMessageSink(&sink);
    Receiver(decoder, 1 << 20).feed(bytes);
    return sink.calls;
}

} // namespace

// Qt Test pairs a slot with its _data slot by name, so both must be renamed together. Decoders and
// sinks are built inside the tests, so no open block carries over from one row to the next.
class tst_Decoder : public QObject {
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void keptTailCompletesLine();
    void fieldLines_data();
    void fieldLines();
    void splitDelivery_data();
    void splitDelivery();
    void overlongLine_data();
    void overlongLine();
    void fullReceiveBufferNeverSticks();
    void resetForgetsCutOffBlock();
    void resetFromInsideSinkStopsTheCall();
    void cursorOperations();
};

// For these short inputs, consumed counts the bytes up to and including the last line feed. A
// block is announced once its header line is complete, and "end empty" means that no field line
// came before the empty line.
void tst_Decoder::framing_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("consumed");

    QTest::newRow("ping block") << QByteArray("PING:\r\n\r\n") << QStringList{"begin 30", "end empty"} << 9;
    // The header and its line feed make 14 bytes. The 5 bytes of "0 Cam" stay with the caller and
    // no label is reported, because the name may still grow.
    QTest::newRow("unfinished label line kept") << QByteArray("INPUT LABELS:\n0 Cam") << QStringList{"begin 3"} << 14;
    QTest::newRow("trimmed, any case") << QByteArray("  ack  \n\n") << QStringList{"begin 31", "end empty"} << 9;
    QTest::newRow("nak") << QByteArray("NAK\n\n") << QStringList{"begin 32", "end empty"} << 5;
    // The line "1 2" produces no call, yet the block closes with "end": what counts is that a line
    // was seen, not that it was understood.
    QTest::newRow("unknown header opens a block")
        << QByteArray("FOO:\n1 2\n\n") << QStringList{"begin 33", "end"} << 10;
    QTest::newRow("empty lines outside a block") << QByteArray("\n\r\n \t\n") << QStringList{} << 6;
    QTest::newRow("header without colon is unknown")
        << QByteArray("PING\n\n") << QStringList{"begin 33", "end empty"} << 6;
    QTest::newRow("header with trailing text is unknown")
        << QByteArray("INPUT LABELS: x\n0 A\n\n") << QStringList{"begin 33", "end"} << 21;
    // Inside a block, header matching resumes after an empty line and not before. "OUTPUT LABELS:"
    // is therefore tried as a label, gives nothing for want of an index, and "1 B" lands in the
    // input labels block.
    QTest::newRow("missing empty line: next header is a field line")
        << QByteArray("INPUT LABELS:\n0 A\nOUTPUT LABELS:\n1 B\n\n")
        << QStringList{"begin 3", "label 0 A", "label 1 B", "end"} << 38;
    // The explicit length is needed because a QByteArray built from a plain literal stops at the
    // first NUL. Here the NUL is part of the line and spoils the match.
    QTest::newRow("NUL in a header never matches")
        << QByteArray("PING:\0\n\n", 8) << QStringList{"begin 33", "end empty"} << 8;
    // The second header is complete, so its block opens at once and is still open when the call
    // returns.
    QTest::newRow("only the last line feed counts")
        << QByteArray("ACK\n\nPING:\n") << QStringList{"begin 31", "end empty", "begin 30"} << 11;
}

void tst_Decoder::framing()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, calls);
    QFETCH(int, consumed);
    Decoder decoder;
    RecordingSink sink;
    decoder.setMessageSink(&sink);
    QCOMPARE(decoder.acceptText(input.constData(), unsigned(input.size())), consumed);
    QCOMPARE(sink.calls, calls);
}

// Plays the caller's part by hand. Between the calls the decoder remembers the open block but not
// the partial line, so the second call has to start with the 5 bytes left over from the first.
void tst_Decoder::keptTailCompletesLine()
{
    Decoder decoder;
    RecordingSink sink;
    QByteArray first("INPUT LABELS:\n0 Cam");
    decoder.setMessageSink(&sink);
    QCOMPARE(decoder.acceptText(first.constData(), unsigned(first.size())), 14);
    const QByteArray rest = first.mid(14) + " 1\n\n";
    QCOMPARE(decoder.acceptText(rest.constData(), unsigned(rest.size())), rest.size());
    QCOMPARE(sink.calls, (QStringList{"begin 3", "label 0 Cam 1", "end"}));
}

// Each row is one header with one field line; the calls column leaves out the begin and end
// strings. Rows with none hold lines that must pass without a report, such as bad values or keys
// of another block.
void tst_Decoder::fieldLines_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("calls");

    const QStringList none;
    QTest::newRow("version") << QByteArray("PROTOCOL PREAMBLE:") << QByteArray("Version: 2.7")
                             << QStringList{"version 2.7"};
    QTest::newRow("version, blanks round point")
        << QByteArray("PROTOCOL PREAMBLE:") << QByteArray("version:2 . 11") << QStringList{"version 2.11"};
    QTest::newRow("version without minor") << QByteArray("PROTOCOL PREAMBLE:") << QByteArray("Version: 2") << none;
    // 4294967298 is 2^32 + 2, so a number that wrapped at 32 bits would turn up as version 2.0.
    // The line must be refused instead.
    QTest::newRow("version beyond 32 bits")
        << QByteArray("PROTOCOL PREAMBLE:") << QByteArray("Version: 4294967298.0") << none;
    QTest::newRow("presence true") << QByteArray("PATCHORA DEVICE:") << QByteArray("Device present: true")
                                   << QStringList{"present 2"};
    QTest::newRow("presence needs update")
        << QByteArray("PATCHORA DEVICE:") << QByteArray("Device present: needs_update") << QStringList{"present 1"};
    QTest::newRow("presence unknown word")
        << QByteArray("PATCHORA DEVICE:") << QByteArray("Device present: maybe") << none;
    QTest::newRow("model name") << QByteArray("PATCHORA DEVICE:") << QByteArray("Model name: Corvantide Tessary 4")
                                << QStringList{"model Corvantide Tessary 4"};
    QTest::newRow("model name empty") << QByteArray("PATCHORA DEVICE:") << QByteArray("Model name:") << none;
    QTest::newRow("friendly name keeps inner blanks")
        << QByteArray("PATCHORA DEVICE:") << QByteArray("Friendly name:  Rack  3 ") << QStringList{"name Rack  3"};
    QTest::newRow("unique id") << QByteArray("PATCHORA DEVICE:") << QByteArray("Unique ID: 7C2E0D0A1B2C")
                               << QStringList{"uid 7C2E0D0A1B2C"};
    QTest::newRow("inputs") << QByteArray("PATCHORA DEVICE:") << QByteArray("Video inputs: 16")
                            << QStringList{"count 0 16"};
    // The first number in a count string is the port group: 0 for inputs, 1 outputs, 2 monitoring
    // outputs, 3 serial ports and 4 processing units.
    QTest::newRow("processing units") << QByteArray("PATCHORA DEVICE:") << QByteArray("Video processing units: 2")
                                      << QStringList{"count 4 2"};
    QTest::newRow("outputs") << QByteArray("PATCHORA DEVICE:") << QByteArray("Video outputs: 18")
                             << QStringList{"count 1 18"};
    QTest::newRow("monitoring outputs") << QByteArray("PATCHORA DEVICE:") << QByteArray("Video monitoring outputs: 1")
                                        << QStringList{"count 2 1"};
    QTest::newRow("serial ports") << QByteArray("PATCHORA DEVICE:") << QByteArray("Serial ports: 1")
                                  << QStringList{"count 3 1"};
    QTest::newRow("negative count") << QByteArray("PATCHORA DEVICE:") << QByteArray("Video inputs: -4") << none;
    // 4294967312 is 2^32 + 16 and would wrap to a believable count of 16.
    QTest::newRow("count beyond int32") << QByteArray("PATCHORA DEVICE:") << QByteArray("Video inputs: 4294967312")
                                        << none;
    QTest::newRow("ignored key") << QByteArray("PATCHORA DEVICE:") << QByteArray("Power: on") << none;
    QTest::newRow("key of another block") << QByteArray("PATCHORA DEVICE:") << QByteArray("Layout: 4x4") << none;
    QTest::newRow("label") << QByteArray("INPUT LABELS:") << QByteArray("7  Studio  B")
                           << QStringList{"label 7 Studio  B"};
    QTest::newRow("label without text") << QByteArray("OUTPUT LABELS:") << QByteArray("7") << none;
    QTest::newRow("label negative index") << QByteArray("INPUT LABELS:") << QByteArray("-1 Cam") << none;
    // 4294967296 is 2^32 and would wrap to index 0, giving the name to the wrong port. The next
    // two rows pin the border: 2147483648 is refused, 2147483647 is accepted.
    QTest::newRow("label index beyond int32") << QByteArray("INPUT LABELS:") << QByteArray("4294967296 Cam") << none;
    QTest::newRow("label index just past int32") << QByteArray("INPUT LABELS:") << QByteArray("2147483648 Cam") << none;
    QTest::newRow("label index largest int32")
        << QByteArray("INPUT LABELS:") << QByteArray("2147483647\tCam") << QStringList{"label 2147483647 Cam"};
    QTest::newRow("route index and source with a sign")
        << QByteArray("VIDEO OUTPUT ROUTING:") << QByteArray("+3 +2") << QStringList{"route 3 2"};
    // Label text is carried by length, so a NUL does not end it. The input needs its explicit
    // length, and the expected string is joined from pieces, to keep the "m" behind the NUL.
    QTest::newRow("label with NUL byte") << QByteArray("INPUT LABELS:") << QByteArray("2 Ca\0m", 6)
                                         << QStringList{QString("label 2 Ca") + QChar(0) + "m"};
    // The expected text is made by fromUtf8 from the same two bytes, so the row need not spell out
    // Qt's replacement characters.
    QTest::newRow("label with invalid UTF-8 kept as bytes")
        << QByteArray("SERIAL PORT LABELS:") << QByteArray("0 \xff\xfe")
        << QStringList{"label 0 " + QString::fromUtf8("\xff\xfe")};
    QTest::newRow("monitor and frame labels")
        << QByteArray("FRAME LABELS:") << QByteArray("1 Still") << QStringList{"label 1 Still"};
    QTest::newRow("route") << QByteArray("VIDEO OUTPUT ROUTING:") << QByteArray("5 3") << QStringList{"route 5 3"};
    QTest::newRow("route negative source kept")
        << QByteArray("VIDEO OUTPUT ROUTING:") << QByteArray("5 -2") << QStringList{"route 5 -2"};
    QTest::newRow("route negative index") << QByteArray("VIDEO OUTPUT ROUTING:") << QByteArray("-1 4") << none;
    QTest::newRow("route without source") << QByteArray("VIDEO MONITORING OUTPUT ROUTING:") << QByteArray("1") << none;
    // In this block the source -1 is replaced by the index, so the sink receives 3 3. In the video
    // output block a negative source is passed on unchanged.
    QTest::newRow("serial route -1 is the port itself")
        << QByteArray("SERIAL PORT ROUTING:") << QByteArray("3 -1") << QStringList{"route 3 3"};
    QTest::newRow("processing unit route")
        << QByteArray("PROCESSING UNIT ROUTING:") << QByteArray("0 2") << QStringList{"route 0 2"};
    QTest::newRow("frame buffer route") << QByteArray("FRAME BUFFER ROUTING:") << QByteArray("0 clip 1")
                                        << QStringList{"fb 0 clip 1"};
    // Reported as no text at all, which is recorded as <null>, and not as a route to something
    // named "-1".
    QTest::newRow("frame buffer no route")
        << QByteArray("FRAME BUFFER ROUTING:") << QByteArray("0 -1") << QStringList{"fb 0 <null>"};
    // One letter decides and its case does not matter: "Unlocked" gives 0, "O" gives 1 and "f"
    // gives 3, while "X" matches no word and drops the line.
    QTest::newRow("lock word by first letter")
        << QByteArray("VIDEO OUTPUT LOCKS:") << QByteArray("4 Unlocked") << QStringList{"lock 4 0"};
    QTest::newRow("lock owned") << QByteArray("MONITORING OUTPUT LOCKS:") << QByteArray("0 O")
                                << QStringList{"lock 0 1"};
    QTest::newRow("lock force") << QByteArray("SERIAL PORT LOCKS:") << QByteArray("1 f") << QStringList{"lock 1 3"};
    QTest::newRow("lock unknown word") << QByteArray("VIDEO OUTPUT LOCKS:") << QByteArray("4 X") << none;
    QTest::newRow("direction") << QByteArray("SERIAL PORT DIRECTIONS:") << QByteArray("0 slave")
                               << QStringList{"direction 0 1"};
    QTest::newRow("status") << QByteArray("VIDEO INPUT STATUS:") << QByteArray("2 Optical")
                            << QStringList{"status 2 2"};
    QTest::newRow("status rs422") << QByteArray("SERIAL PORT STATUS:") << QByteArray("0 RS422")
                                  << QStringList{"status 0 4"};
    QTest::newRow("alarm lines ignored") << QByteArray("ALARM STATUS:") << QByteArray("0 fan") << none;
    QTest::newRow("engineering whole line")
        << QByteArray("ENGINEERING:") << QByteArray("temp  41") << QStringList{"engineering temp  41"};
    QTest::newRow("layout") << QByteArray("CONFIGURATION:") << QByteArray("Layout: 4x4") << QStringList{"layout 3"};
    QTest::newRow("layout any case") << QByteArray("CONFIGURATION:") << QByteArray("layout: 4X4")
                                     << QStringList{"layout 3"};
    QTest::newRow("layout unknown") << QByteArray("CONFIGURATION:") << QByteArray("Layout: 5x5") << none;
    QTest::newRow("format 1080i5994") << QByteArray("CONFIGURATION:") << QByteArray("Output format: 1080i5994")
                                      << QStringList{"format 5"};
    QTest::newRow("format 1080i50") << QByteArray("CONFIGURATION:") << QByteArray("Output format: 1080i50")
                                    << QStringList{"format 4"};
    QTest::newRow("format 2160p2997") << QByteArray("CONFIGURATION:") << QByteArray("Output format: 2160p2997")
                                      << QStringList{"format 7"};
    QTest::newRow("solo") << QByteArray("CONFIGURATION:") << QByteArray("Solo enabled: true") << QStringList{"solo 1"};
    QTest::newRow("widescreen") << QByteArray("CONFIGURATION:") << QByteArray("Widescreen SD enabled: false")
                                << QStringList{"widescreen 0"};
    QTest::newRow("border") << QByteArray("CONFIGURATION:") << QByteArray("Display border: true")
                            << QStringList{"border 1"};
    QTest::newRow("labels") << QByteArray("CONFIGURATION:") << QByteArray("Display labels: TRUE")
                            << QStringList{"displayLabels 1"};
    QTest::newRow("meters") << QByteArray("CONFIGURATION:") << QByteArray("Display audio meters: true")
                            << QStringList{"audioMeters 1"};
    QTest::newRow("tally") << QByteArray("CONFIGURATION:") << QByteArray("Display SDI tally: true")
                           << QStringList{"tally 1"};
    QTest::newRow("take mode") << QByteArray("CONFIGURATION:") << QByteArray("Take Mode: true")
                               << QStringList{"takeMode 1"};
    QTest::newRow("boolean unknown word") << QByteArray("CONFIGURATION:") << QByteArray("Solo enabled: yes") << none;
    QTest::newRow("device key in configuration")
        << QByteArray("CONFIGURATION:") << QByteArray("Video inputs: 4") << none;
    QTest::newRow("mapping") << QByteArray("INPUT MAPPING:") << QByteArray("3 10.0.0.7 2")
                             << QStringList{"mapping 3 10.0.0.7 2"};
    QTest::newRow("mapping negative value") << QByteArray("OUTPUT MAPPING:") << QByteArray("3 10.0.0.7 -2") << none;
    QTest::newRow("mapping without value") << QByteArray("OUTPUT MAPPING:") << QByteArray("3 10.0.0.7") << none;
    QTest::newRow("session") << QByteArray("IPV TX SESSIONS:") << QByteArray("239.1.1.1 5 main feed")
                             << QStringList{"session 239.1.1.1 5 main feed"};
    QTest::newRow("session without detail") << QByteArray("IPV RX SESSIONS:") << QByteArray("239.1.1.1 5") << none;
    QTest::newRow("lines of a ping are ignored") << QByteArray("PING:") << QByteArray("0 A") << none;
}

void tst_Decoder::fieldLines()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, calls);
    const QStringList got = decodeWhole(header + "\n" + line + "\n\n");
    // Has to come before last(), which must not be called on an empty list; the message shows what
    // was decoded.
    QVERIFY2(got.size() >= 2, qPrintable(got.join('|')));
    // Strips the begin and end strings: a list of begin, label and end has 3 entries, and mid(1,
    // 1) leaves the label.
    QCOMPARE(got.mid(1, got.size() - 2), calls);
    QCOMPARE(got.last(), QString("end"));
}

void tst_Decoder::splitDelivery_data()
{
    QTest::addColumn<bool>("sixteenInputs");
    QTest::newRow("16 inputs") << true;
    QTest::newRow("4 inputs") << false;
}

// The undivided decode is the expected result, so the test states that chunk borders change
// nothing. Asking for more than 40 calls keeps it from passing on a prelude that hardly decodes.
void tst_Decoder::splitDelivery()
{
    QFETCH(bool, sixteenInputs);
    const QByteArray prelude = unitPrelude(sixteenInputs);
    const QStringList whole = decodeWhole(prelude);
    QVERIFY(whole.size() > 40);

    for (int cut : {1, 2, 3, 7}) {
        Decoder decoder;
        RecordingSink sink;
        decoder.setMessageSink(&sink);
        Receiver receiver(decoder);
        receiver.feed(prelude, cut);
        QCOMPARE(sink.calls, whole);
        QVERIFY(receiver.held.isEmpty());
    }

    // The fixed seed repeats the same chunk sizes in each run, so a failure can be reproduced.
    // bounded(1, 64) excludes its upper end, which gives chunks of 1 to 63 bytes.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 50; ++round) {
        Decoder decoder;
        RecordingSink sink;
        decoder.setMessageSink(&sink);
        QByteArray held;
        int pos = 0;
        while (pos < prelude.size()) {
            const int take = qMin(int(random.bounded(1, 64)), int(prelude.size()) - pos);
            held += prelude.mid(pos, take);
            pos += take;
            held.remove(0, decoder.acceptText(held.constData(), unsigned(held.size())));
        }
        QCOMPARE(sink.calls, whole);
    }
}

// A line may have 2048 bytes including its line feed. A longer one is dropped as a unit, and
// reading resumes behind its line feed.
void tst_Decoder::overlongLine_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("calls");

    const QByteArray longText(3000, 'x');
    QTest::newRow("inside a block: dropped, neighbours kept")
        << QByteArray("INPUT LABELS:\n0 A\n1 " + longText + "\n2 C\n\n")
        << QStringList{"begin 3", "label 0 A", "label 2 C", "end"};
    // The dropped line still makes the block non-empty, hence "end" and not "end empty".
    QTest::newRow("only line of a block still counts") << QByteArray("INPUT LABELS:\n1 " + longText + "\n\nPING:\n\n")
                                                       << QStringList{"begin 3", "end", "begin 30", "end empty"};
    // An over-long header must still open a block; otherwise "0 A" would itself be taken for a
    // header.
    QTest::newRow("as a header: an unknown block")
        << QByteArray(longText + "\n0 A\n\nACK\n\n") << QStringList{"begin 33", "end", "begin 31", "end empty"};
    // "0 " and 2045 letters are 2047 bytes, and the line feed brings the line to exactly 2048.
    QTest::newRow("longest line that fits is read") << QByteArray("INPUT LABELS:\n0 " + QByteArray(2045, 'y') + "\n\n")
                                                    << QStringList{"begin 3", "label 0 " + QString(2045, 'y'), "end"};
    QTest::newRow("one byte more is dropped")
        << QByteArray("INPUT LABELS:\n0 " + QByteArray(2046, 'y') + "\n\n") << QStringList{"begin 3", "end"};
}

void tst_Decoder::overlongLine()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, calls);
    // The same result whether the caller's buffer is large or the 2048 bytes of
    // the network link, and whatever the cuts.
    QCOMPARE(decodeWhole(stream), calls);
    // 0 fills the buffer as far as it goes, 1 shows the decoder a line growing byte by byte, and 5
    // and 700 put chunk borders inside the long lines.
    for (int cut : {0, 1, 5, 700}) {
        Decoder decoder;
        RecordingSink sink;
        decoder.setMessageSink(&sink);
        Receiver receiver(decoder);
        receiver.feed(stream, cut);
        QVERIFY(!receiver.stuck);
        QCOMPARE(sink.calls, calls);
    }
}

void tst_Decoder::fullReceiveBufferNeverSticks()
{
    Decoder decoder;
    RecordingSink sink;
    decoder.setMessageSink(&sink);
    const QByteArray first = "INPUT LABELS:\n" + QByteArray(2048 - 14, 'z');
    // The 2034 bytes behind the header are still within the limit and might yet end in a line
    // feed, so they are handed back to the caller.
    QCOMPARE(decoder.acceptText(first.constData(), unsigned(first.size())), 14);
    // The caller's buffer is full and holds no line feed: all of it is taken.
    const QByteArray full(2048, 'z');
    QCOMPARE(decoder.acceptText(full.constData(), unsigned(full.size())), full.size());
    // The first four letters still belong to the long line. Dropping carries on across calls until
    // the line feed, and the label behind it is read again.
    const QByteArray more = "zzzz\n0 After\n\n";
    QCOMPARE(decoder.acceptText(more.constData(), unsigned(more.size())), more.size());
    QCOMPARE(sink.calls, (QStringList{"begin 3", "label 0 After", "end"}));
}

void tst_Decoder::resetForgetsCutOffBlock()
{
    Decoder decoder;
    RecordingSink sink;
    decoder.setMessageSink(&sink);
    Receiver receiver(decoder);
    // The link drops in the middle of a label line of an open block.
    receiver.feed("INPUT LABELS:\n0 Camera 1\n1 Cam");
    QCOMPARE(receiver.held, QByteArray("1 Cam"));
    // The open block is forgotten without an endBlock call, so no end string follows "label 0
    // Camera 1" in the expected list. The bytes in held belong to the receiver and have to be
    // cleared separately.
    decoder.reset();
    receiver.held.clear();
    QCOMPARE(decoder.currentBlockType(), 0);
    // The next link's prelude starts clean: no label "CamPROTOCOL PREAMBLE:",
    // no lost preamble.
    receiver.feed("PROTOCOL PREAMBLE:\nVersion: 2.7\n\n");
    QCOMPARE(sink.calls, (QStringList{"begin 3", "label 0 Camera 1", "begin 1", "version 2.7", "end"}));

    // A reset also ends the dropping of an over-long line.
    sink.calls.clear();
    // With 3000 bytes the tail is past the limit, so it is consumed at once and the decoder is
    // left waiting for the line feed that ends the dropping.
    const QByteArray longTail = "INPUT LABELS:\n" + QByteArray(3000, 'q');
    QCOMPARE(decoder.acceptText(longTail.constData(), unsigned(longTail.size())), longTail.size());
    decoder.reset();
    // Without the reset, "ACK" would count as the rest of the long line and no block would open
    // for it.
    const QByteArray next = "ACK\n\n";
    decoder.acceptText(next.constData(), unsigned(next.size()));
    QCOMPARE(sink.calls, (QStringList{"begin 3", "begin 31", "end empty"}));
}

// Covers a sink that calls reset while acceptText is still working through the same text.
void tst_Decoder::resetFromInsideSinkStopsTheCall()
{
    struct ResettingSink : RecordingSink {
        Decoder *decoder = nullptr;
        void endBlock(bool empty) override
        {
            RecordingSink::endBlock(empty);
            decoder->reset(); // the link closes on this block
        }
    };
    Decoder decoder;
    ResettingSink sink;
    sink.decoder = &decoder;
    decoder.setMessageSink(&sink);
    const QByteArray bytes = "PROTOCOL PREAMBLE:\nVersion: 3.0\n\nPATCHORA DEVICE:\nDevice present: true\n";
    // The full size is returned although the device block is not read, so the caller keeps nothing
    // of the closed link. The missing "begin 2" shows that decoding stopped.
    QCOMPARE(decoder.acceptText(bytes.constData(), unsigned(bytes.size())), bytes.size());
    QCOMPARE(sink.calls, (QStringList{"begin 1", "version 3.0", "end"}));
}

// Works on the line cursor directly, with no sink and no block. The failed attempts below must
// leave the line text as it was, so that a caller can try another word or key from the same place.
void tst_Decoder::cursorOperations()
{
    Decoder d;
    d.setLine("Unlocked", 8);
    QVERIFY(d.consumeOneOf(lockWords, LockWordCount));
    QCOMPARE(d.matchedIndex(), 0);
    QCOMPARE(d.lineText(), QByteArray("nlocked"));

    int value = 0;
    // Covers both ends of the int range and the sign, which must touch its digits. Blanks after
    // the number are skipped, other characters stay: "+5 x" leaves "x" and "12ab" leaves "ab".
    const struct {
        const char *text;
        bool ok;
        int value;
        const char *rest;
    } integers[] = {
        {"+5 x", true, 5, "x"},
        {"-2147483648", true, INT_MIN, ""},
        {"2147483648", false, 0, "2147483648"},
        {"- 3", false, 0, "- 3"},
        {"12ab", true, 12, "ab"},
        {"x1", false, 0, "x1"},
        {"99999999999999999999", false, 0, "99999999999999999999"},
    };
    for (const auto &row : integers) {
        d.setLine(row.text, int(strlen(row.text)));
        // Clears the previous row's result, so the 0 expected of a failing row shows that nothing
        // was stored.
        value = 0;
        QCOMPARE(d.consumeInteger(value), row.ok);
        QCOMPARE(value, row.value);
        QCOMPARE(d.lineText(), QByteArray(row.rest));
    }

    d.setLine("Display border: true", 20);
    // Both keys begin with "Display ", so a failed attempt that moved past the shared part would
    // spoil the next one. A match also takes the colon and the blank, leaving just the value.
    QVERIFY(!d.consumeKeyword(fieldKeys, DisplayLabelsKey));
    QVERIFY(d.consumeKeyword(fieldKeys, DisplayBorderKey));
    QCOMPARE(d.lineText(), QByteArray("true"));
    d.setLine("ac", 2);
    QVERIFY(!d.matchWhole(blockHeaders, BlockHeaderCount));
    QCOMPARE(d.lineText(), QByteArray("ac"));
}

// Runs without a QCoreApplication. The .moc include must follow the class, because a Q_OBJECT
// class defined in a source file needs its generated code there.
QTEST_APPLESS_MAIN(tst_Decoder)
#include "tst_decoder.moc"
