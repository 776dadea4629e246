/*
 * Drives the encoder through the sink interface that the decoder also reports to. A Script is a
 * sequence of sink calls; it runs against the encoder in Writer, and the collected bytes are
 * compared with literal text, or decoded and compared with the calls a RecordingSink got from the
 * same script. The other tests call the encoder by hand to check how text is cut and when the
 * buffer is written out. A block is made of beginBlock, its line calls and endBlock, in that
 * order.
 */
#include "patchoradecoder.h"
#include "patchoraencoder.h"
#include "recordingsink.h"

#include <QtTest>
#include <functional>

using namespace Patchora;
using namespace Patchora::Protocol;

namespace {

using Script = std::function<void(IPatchoraMessageSink &)>;

// An encoder with the change encoder's 2048-byte buffer writing to a collector.
struct Writer {
    // Lent to the encoder by pointer, as is out, so a Writer should stay where it was built and
    // not be copied. Both are declared before encoder and are therefore destroyed after it.
    char buffer[2048];
    CollectingTextSink out;
    Encoder encoder;
    // A smaller capacity forces early writes; a value above 2048 would exceed the array.
    explicit Writer(int capacity = 2048)
    {
        encoder.setBuffer(buffer, capacity);
        encoder.setOutput(&out);
    }
};

// Makes one call and ignores the returned count, so an unfinished last line would be missing from
// the result. The text passed in has to end with a line feed.
QStringList decode(const QByteArray &bytes)
{
    Decoder decoder;
    RecordingSink sink;
    decoder.setMessageSink(&sink);
    decoder.acceptText(bytes.constData(), unsigned(bytes.size()));
    return sink.calls;
}

} // namespace

// addColumn and QFETCH need the type known to Qt's meta-type system. The macro has to stand
// outside the namespaces.
Q_DECLARE_METATYPE(Script)

class tst_Encoder : public QObject {
    Q_OBJECT

private slots:
    void writtenText_data();
    void writtenText();
    void roundTrip_data();
    void roundTrip();
    void oneWritePerBlock();
    void lineLongerThanBuffer();
    void lineBreaksInTextCannotSplitALine();
    void bufferRunsLowMidBlock();
};

// Pins the exact bytes, which a round trip cannot do: a mistake shared by encoder and decoder
// would cancel out there.
void tst_Encoder::writtenText_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("solo line") << Script([](IPatchoraMessageSink &s) {
        s.beginBlock(ConfigurationBlock);
        s.soloLine(true);
        s.endBlock(false);
    }) << QByteArray("CONFIGURATION:\nSolo enabled: true\n\n");
    QTest::newRow("ping, ack, nak headers") << Script([](IPatchoraMessageSink &s) {
        s.beginBlock(PingBlock);
        s.endBlock(true);
        s.beginBlock(AckBlock);
        s.endBlock(true);
        s.beginBlock(NakBlock);
        s.endBlock(true);
    }) << QByteArray("PING:\n\nACK\n\nNAK\n\n");
    // A source equal to the index, or below zero, is written as -1: both 3 3 and 2 -5 are, while 1
    // 0 stays.
    QTest::newRow("serial route to itself is -1") << Script([](IPatchoraMessageSink &s) {
        s.beginBlock(SerialPortRoutingBlock);
        s.routeLine(3, 3);
        s.routeLine(2, -5);
        s.routeLine(1, 0);
        s.endBlock(false);
    }) << QByteArray("SERIAL PORT ROUTING:\n3 -1\n2 -1\n1 0\n\n");
    QTest::newRow("other routes keep their sign") << Script([](IPatchoraMessageSink &s) {
        s.beginBlock(VideoOutputRoutingBlock);
        s.routeLine(3, 3);
        s.routeLine(5, -2);
        s.endBlock(false);
    }) << QByteArray("VIDEO OUTPUT ROUTING:\n3 3\n5 -2\n\n");
    QTest::newRow("device block of a unit")
        << Script([](IPatchoraMessageSink &s) {
               // Length -1 means that the text runs to its NUL, while 6 takes "Rack 3" out of
               // "Rack 3xyz". Counts of 0 are written, but FrameBuffer has no line in this block
               // and its call leaves no trace.
               s.beginBlock(DeviceBlock);
               s.devicePresent(Present);
               s.modelName("Corvantide Tessary 16", -1);
               s.friendlyName("Rack 3xyz", 6);
               s.uniqueIdText("7C2E", -1);
               s.portCountLine(Input, 16);
               s.portCountLine(ProcessingUnit, 0);
               s.portCountLine(Output, 18);
               s.portCountLine(MonitoringOutput, 0);
               s.portCountLine(SerialPort, 1);
               s.portCountLine(FrameBuffer, 2);
               s.endBlock(false);
           })
        << QByteArray("PATCHORA DEVICE:\nDevice present: true\nModel name: Corvantide Tessary 16\n"
                      "Friendly name: Rack 3\nUnique ID: 7C2E\nVideo inputs: 16\nVideo processing units: 0\n"
                      "Video outputs: 18\nVideo monitoring outputs: 0\nSerial ports: 1\n\n");
    QTest::newRow("preamble and end of prelude") << Script([](IPatchoraMessageSink &s) {
        s.beginBlock(PreambleBlock);
        s.version(2, 7);
        s.endBlock(false);
        s.beginBlock(EndPreludeBlock);
        s.endBlock(true);
    }) << QByteArray("PROTOCOL PREAMBLE:\nVersion: 2.7\n\nEND PRELUDE:\n\n");
    QTest::newRow("words of every table")
        << Script([](IPatchoraMessageSink &s) {
               s.beginBlock(VideoOutputLocksBlock);
               s.lockLine(0, Owned);
               s.lockLine(1, 9); // no such word: nothing
               s.endBlock(false);
               s.beginBlock(VideoInputStatusBlock);
               s.statusLine(2, Thunderbolt);
               s.endBlock(false);
               s.beginBlock(SerialPortDirectionsBlock);
               s.directionLine(0, Control);
               s.endBlock(false);
               s.beginBlock(ConfigurationBlock);
               s.layoutLine(Layout3x3);
               s.outputFormatLine(Format2160p2997);
               s.takeModeLine(false);
               s.endBlock(false);
           })
        << QByteArray("VIDEO OUTPUT LOCKS:\n0 O\n\nVIDEO INPUT STATUS:\n2 Thunderbolt\n\n"
                      "SERIAL PORT DIRECTIONS:\n0 control\n\nCONFIGURATION:\nLayout: 3x3\n"
                      "Output format: 2160p2997\nTake Mode: false\n\n");
    QTest::newRow("frame buffer, mapping, session, engineering")
        << Script([](IPatchoraMessageSink &s) {
               // A null text is written as -1, the form the decoder reads back as no text.
               // engineeringLine writes nothing, so its block is just a header and an empty line.
               s.beginBlock(FrameBufferRoutingBlock);
               s.frameBufferRouteLine(0, nullptr, 0);
               s.frameBufferRouteLine(1, "clip", 4);
               s.endBlock(false);
               s.beginBlock(InputMappingBlock);
               s.mappingLine(3, "10.0.0.7", 2);
               s.endBlock(false);
               s.beginBlock(IpvRxSessionsBlock);
               s.sessionLine("239.1.1.1", 5, "main feed");
               s.endBlock(false);
               s.beginBlock(EngineeringBlock);
               s.engineeringLine("x", 1);
               s.endBlock(true);
           })
        << QByteArray("FRAME BUFFER ROUTING:\n0 -1\n1 clip\n\nINPUT MAPPING:\n3 10.0.0.7 2\n\n"
                      "IPV RX SESSIONS:\n239.1.1.1 5 main feed\n\nENGINEERING:\n\n");
    // The decoder keeps a NUL inside a label, so this text would not survive a round trip
    // unchanged.
    QTest::newRow("text stops at a NUL, as printed text does") << Script([](IPatchoraMessageSink &s) {
        s.beginBlock(InputLabelsBlock);
        s.labelLine(4, "Cam\0X", 5);
        s.endBlock(false);
    }) << QByteArray("INPUT LABELS:\n4 Cam\n\n");
    // An empty header line would look like the empty line that closes a block, so the header is
    // left out altogether.
    QTest::newRow("no header text: nothing that would end a block") << Script([](IPatchoraMessageSink &s) {
        s.beginBlock(UnknownBlock);
        s.labelLine(0, "A", 1);
        s.endBlock(false);
    }) << QByteArray("0 A\n\n");
}

void tst_Encoder::writtenText()
{
    QFETCH(Script, script);
    QFETCH(QByteArray, text);
    Writer w;
    script(w.encoder);
    QCOMPARE(w.out.bytes, text);
    // After endBlock the encoder must be back at 0, with no block open.
    QCOMPARE(w.encoder.currentBlockType(), 0);
    QVERIFY(!w.out.bytes.contains('\r'));
}

void tst_Encoder::roundTrip_data()
{
    QTest::addColumn<Script>("script");
    // Wraps the given lines in one non-empty block. type and lines are captured by value, because
    // the script runs after this function has returned.
    auto block = [](int type, std::function<void(IPatchoraMessageSink &)> lines) {
        return Script([type, lines](IPatchoraMessageSink &s) {
            s.beginBlock(type);
            lines(s);
            s.endBlock(false);
        });
    };
    QTest::newRow("preamble") << block(PreambleBlock, [](IPatchoraMessageSink &s) { s.version(2, 7); });
    QTest::newRow("device") << block(DeviceBlock, [](IPatchoraMessageSink &s) {
        s.devicePresent(NeedsUpdate);
        s.modelName("Corvantide Tessary 4", -1);
        s.friendlyName("Gallery  \xc3\xa9 2", -1);
        s.uniqueIdText("7C2E0D0A1B2C", -1);
        // Gives each group a different count, such as 3 for Input and 7 for ProcessingUnit, so
        // swapped groups would show.
        for (PortGroup g : {Input, ProcessingUnit, Output, MonitoringOutput, SerialPort})
            s.portCountLine(g, 3 + g);
    });
    // Steps through the block numbers, so the constants from the first to the last label block
    // must stay contiguous. The loops over routes, locks and status blocks rely on the same.
    for (int type = InputLabelsBlock; type <= FrameLabelsBlock; ++type)
        QTest::newRow(qPrintable(QString("labels %1").arg(type))) << block(type, [](IPatchoraMessageSink &s) {
            s.labelLine(0, "Camera 1", -1);
            s.labelLine(17, "Solo", -1);
            s.labelLine(65535, "last", -1);
        });
    // The sources are not negative, because the serial port block would not return them: 2 -5 is
    // written as 2 -1 and read as 2 2.
    for (int type = VideoOutputRoutingBlock; type <= ProcessingUnitRoutingBlock; ++type)
        QTest::newRow(qPrintable(QString("routes %1").arg(type))) << block(type, [](IPatchoraMessageSink &s) {
            s.routeLine(0, 15);
            s.routeLine(17, 2);
            s.routeLine(4, INT_MAX);
        });
    QTest::newRow("frame buffer routes") << block(
        FrameBufferRoutingBlock, [](IPatchoraMessageSink &s) { s.frameBufferRouteLine(0, "clip one", -1); });
    for (int type = VideoOutputLocksBlock; type <= FrameBufferLocksBlock; ++type)
        QTest::newRow(qPrintable(QString("locks %1").arg(type))) << block(type, [](IPatchoraMessageSink &s) {
            for (int lock = Unlocked; lock <= ForceUnlock; ++lock)
                s.lockLine(unsigned(lock), lock);
        });
    QTest::newRow("directions") << block(SerialPortDirectionsBlock, [](IPatchoraMessageSink &s) {
        for (int d = Control; d <= Auto; ++d)
            s.directionLine(unsigned(d), d);
    });
    for (int type = VideoInputStatusBlock; type <= SerialPortStatusBlock; ++type)
        QTest::newRow(qPrintable(QString("status %1").arg(type))) << block(type, [](IPatchoraMessageSink &s) {
            for (int t = NoInterface; t <= Rs422; ++t)
                s.statusLine(unsigned(t), t);
        });
    QTest::newRow("configuration") << block(ConfigurationBlock, [](IPatchoraMessageSink &s) {
        s.layoutLine(Layout2x2);
        s.outputFormatLine(Format1080i5994);
        s.soloLine(true);
        s.widescreenLine(false);
        s.borderLine(true);
        s.labelsDisplayLine(false);
        s.audioMetersLine(true);
        s.sdiTallyLine(false);
        s.takeModeLine(true);
    });
    QTest::newRow("every layout and format") << block(ConfigurationBlock, [](IPatchoraMessageSink &s) {
        for (int l = Layout1x1; l <= Layout4x4; ++l)
            s.layoutLine(LayoutId(l));
        for (int f = 0; f < OutputFormatCount; ++f)
            s.outputFormatLine(OutputFormat(f));
    });
    for (int type : {int(InputMappingBlock), int(OutputMappingBlock)})
        QTest::newRow(qPrintable(QString("mappings %1").arg(type)))
            << block(type, [](IPatchoraMessageSink &s) { s.mappingLine(1, "192.168.0.20", 7); });
    for (int type : {int(IpvTxSessionsBlock), int(IpvRxSessionsBlock)})
        QTest::newRow(qPrintable(QString("sessions %1").arg(type)))
            << block(type, [](IPatchoraMessageSink &s) { s.sessionLine("239.0.0.1", 2, "program out"); });
    // Not built with block, which passes false to endBlock. A block without lines decodes as "end
    // empty", and the recorded script has to say the same.
    for (int type : {int(AlarmStatusBlock), int(EndPreludeBlock), int(PingBlock), int(AckBlock), int(NakBlock)})
        QTest::newRow(qPrintable(QString("empty block %1").arg(type))) << Script([type](IPatchoraMessageSink &s) {
            s.beginBlock(type);
            s.endBlock(true);
        });
}

void tst_Encoder::roundTrip()
{
    QFETCH(Script, script);
    RecordingSink direct;
    script(direct);
    Writer w;
    script(w.encoder);
    QCOMPARE(decode(w.out.bytes), direct.calls);
}

void tst_Encoder::oneWritePerBlock()
{
    Writer w;
    w.encoder.beginBlock(OutputLabelsBlock);
    for (unsigned i = 0; i < 18; ++i)
        w.encoder.labelLine(i, "A label of thirty-two bytes ....", -1);
    QVERIFY(w.out.writes.isEmpty()); // nothing leaves before the block ends
    w.encoder.endBlock(false);
    QCOMPARE(w.out.writes.size(), 1);
    QVERIFY(w.out.bytes.endsWith("\n\n"));
}

void tst_Encoder::lineLongerThanBuffer()
{
    // A label longer than the whole buffer is cut so its line still ends, and not
    // inside a UTF-8 sequence; the following lines are intact.
    Writer w;
    QByteArray longLabel;
    while (longLabel.size() < 3000)
        longLabel += "\xc3\xa9"; // two-byte characters
    w.encoder.beginBlock(InputLabelsBlock);
    w.encoder.labelLine(0, longLabel.constData(), int(longLabel.size()));
    w.encoder.labelLine(1, "Next", -1);
    w.encoder.endBlock(false);
    QVERIFY(!w.out.bytes.contains('\0'));
    const QList<QByteArray> lines = w.out.bytes.split('\n');
    QCOMPARE(lines.size(), 5); // header, long, next, the empty line, and after it
    QCOMPARE(lines[0], QByteArray("INPUT LABELS:"));
    // Counting the line feed keeps the line within the decoder's own limit as well, so it can
    // still be read.
    QVERIFY(lines[1].size() + 1 <= 2048);
    QVERIFY(lines[1].startsWith("0 \xc3\xa9"));
    QVERIFY(longLabel.startsWith(lines[1].mid(2)));
    // An odd size would mean half a character. At most 2045 bytes are left after "0 ", so the cut
    // text has no more than 2044.
    QCOMPARE(lines[1].mid(2).size() % 2, 0);
    QCOMPARE(lines[2], QByteArray("1 Next"));
    const QStringList calls = decode(w.out.bytes);
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls[2], QString("label 1 Next"));
}

void tst_Encoder::lineBreaksInTextCannotSplitALine()
{
    Writer w;
    w.encoder.beginBlock(DeviceBlock);
    w.encoder.friendlyName("Evil\n\nINPUT LABELS:\r\n0 X", -1);
    w.encoder.endBlock(false);
    // Each break character becomes one blank, so both the double line feed and the CR LF turn into
    // two. Left in place, the first pair would close the device block and the rest would be read
    // as input labels.
    QCOMPARE(w.out.bytes, QByteArray("PATCHORA DEVICE:\nFriendly name: Evil  INPUT LABELS:  0 X\n\n"));
    QCOMPARE(decode(w.out.bytes), (QStringList{"begin 2", "name Evil  INPUT LABELS:  0 X", "end"}));
}

void tst_Encoder::bufferRunsLowMidBlock()
{
    // A block bigger than the buffer leaves in several writes, never mid-line.
    Writer w(128);
    w.encoder.beginBlock(InputLabelsBlock);
    // With 14 bytes of header, ten lines of 9, thirty of 10 and the closing line feed, the block
    // has 405 bytes, more than three times the buffer.
    for (unsigned i = 0; i < 40; ++i)
        w.encoder.labelLine(i, "Camera", -1);
    w.encoder.endBlock(false);
    QVERIFY(w.out.writes.size() > 1);
    for (const QByteArray &write : w.out.writes)
        QVERIFY(write.endsWith('\n'));
    const QStringList calls = decode(w.out.bytes);
    // One begin, 40 labels and one end. The begin string has index 0, so the last label is at 40.
    QCOMPARE(calls.size(), 42);
    QCOMPARE(calls[40], QString("label 39 Camera"));
}

// Nothing here needs an event loop, so no application object is created.
QTEST_APPLESS_MAIN(tst_Encoder)
#include "tst_encoder.moc"
