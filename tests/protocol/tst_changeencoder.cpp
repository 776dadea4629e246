/*
 * Checks how changes to the state become the text blocks sent to a unit. A change made through the
 * state reaches the encoder as a listener call, which marks what changed and tells the handshake;
 * encodeNextBlock later writes one block for one category, with the values the state holds by
 * then. Link joins these parts, and drain repeats the call until nothing is pending. Some tests
 * call the encoder's listener methods directly, to mark things without a change in the state. The
 * encoder has to be a listener before a change is made, or that change is not seen.
 */
#include "changeencoder.h"
#include "commandassembler.h"
#include "patchorastate.h"
#include "preludes.h"
#include "recordingsink.h"

#include <QtTest>

using namespace Patchora;
using namespace Patchora::Protocol;

namespace {

// Counts notifications, not blocks, so a test can tell that nothing was marked without encoding
// anything.
class CountingHandshake : public IPatchoraOutputHandshake {
public:
    int pending = 0;
    void dataPending() override { ++pending; }
};

// The assembler needs a handshake before it applies any text, so this one exists only to be
// non-null; its calls are ignored.
class NullInputHandshake : public IPatchoraInputHandshake {
public:
    void ackReceived() override {}
    void incompatibleVersion(bool) override {}
    void preludeDone() override {}
};

// A 16-input unit (with a monitoring output and a serial port added so every
// category can be sent) whose change encoder listens as the link's would.
struct Link {
    PatchoraState state;
    CountingHandshake handshake;
    CollectingTextSink out;
    // Declared last because it is built from the addresses of the three members above. It is also
    // destroyed first, while they still exist.
    ChangeEncoder encoder{&state, &handshake, &out};

    Link()
    {
        DeviceInfo info;
        info.modelId = 13;
        info.inputCount = 16;
        info.outputCount = 18;
        info.monitoringOutputCount = 1;
        info.serialPortCount = 2;
        state.setPresent(info);
        // Added after setPresent, so the unit's first appearance leaves nothing pending and each
        // test starts with a handshake count of 0.
        state.addListener(&encoder);
    }
    // The encoder is destroyed before the state, so it is taken off the listener list while both
    // are still alive.
    ~Link() { state.removeListener(&encoder); }

    // Every block the encoder writes until nothing is pending.
    QList<QByteArray> drain()
    {
        QList<QByteArray> blocks;
        // The bound ends the loop even if the encoder kept reporting blocks. It is well above the
        // 15 categories that the fullest test expects.
        for (int guard = 0; guard < 50; ++guard) {
            // The sink appends, so without this each entry would also contain the blocks before
            // it.
            out.bytes.clear();
            if (!encoder.encodeNextBlock())
                break;
            blocks << out.bytes;
        }
        return blocks;
    }
};

QByteArray header(const QByteArray &block)
{
    return block.left(block.indexOf('\n'));
}

} // namespace

class tst_ChangeEncoder : public QObject {
    Q_OBJECT

private slots:
    void labelThenRouteOfOneOutput();
    void coalescesToLatestValue();
    void configurationAlwaysWhole();
    void fixedOrderOfCategories();
    void deviceBlock();
    void unlistedGroupsNeverSent();
    void notificationsThatMarkNothing();
    void noEchoWhileDisabled();
    void ping();
};

void tst_ChangeEncoder::labelThenRouteOfOneOutput()
{
    Link l;
    l.state.setLabels(Output, {{3, "Wide"}});
    l.state.setRoutes(Output, {{3, 7}});
    // One notification for the label and one for the route.
    QCOMPARE(l.handshake.pending, 2);
    QVERIFY(l.encoder.encodeNextBlock());
    QCOMPARE(l.out.bytes, QByteArray("OUTPUT LABELS:\n3 Wide\n\n"));
    // The whole block must arrive in a single write, not line by line.
    QCOMPARE(l.out.writes.size(), 1);
    l.out.bytes.clear();
    QVERIFY(l.encoder.encodeNextBlock());
    QCOMPARE(l.out.bytes, QByteArray("VIDEO OUTPUT ROUTING:\n3 7\n\n"));
    QVERIFY(!l.encoder.encodeNextBlock());
    QVERIFY(!l.encoder.hasPendingChanges());
}

void tst_ChangeEncoder::coalescesToLatestValue()
{
    Link l;
    l.state.setLabels(Input, {{2, "First"}});
    // Only the port is remembered, not the value: input 2 goes from First to Second to Latest
    // before anything is encoded, and only Latest is sent, on one line.
    l.state.setLabels(Input, {{5, "Other"}, {2, "Second"}});
    l.state.setLabels(Input, {{2, "Latest"}});
    l.state.setRoutes(Output, {{16, 4}}); // the solo source
    l.state.setRoutes(Output, {{16, 9}});
    l.state.setLocks(Output, {{0, Owned}});
    // Output 0 is unlocked again before sending, yet its line still goes out as "0 U", because a
    // marked port is sent with whatever it holds now.
    l.state.setLocks(Output, {{0, Unlocked}, {1, Owned}});
    const QList<QByteArray> blocks = l.drain();
    QCOMPARE(blocks, (QList<QByteArray>{"INPUT LABELS:\n2 Latest\n5 Other\n\n", "VIDEO OUTPUT ROUTING:\n16 9\n\n",
                                        "VIDEO OUTPUT LOCKS:\n0 U\n1 O\n\n"}));
}

void tst_ChangeEncoder::configurationAlwaysWhole()
{
    Link l;
    Configuration c;
    c.displayBorder = true;
    l.state.setConfiguration(c, BorderFlag);
    c.layout = Layout3x3;
    c.soloEnabled = true;
    // Only the border, layout and solo flags are passed over two calls, but the result is one
    // block with all eight settings, at their current values.
    l.state.setConfiguration(c, LayoutFlag | SoloFlag);
    QCOMPARE(l.drain(), (QList<QByteArray>{"CONFIGURATION:\nLayout: 3x3\nOutput format: 50p\nSolo enabled: true\n"
                                           "Widescreen SD enabled: false\nDisplay border: true\n"
                                           "Display labels: false\nDisplay audio meters: false\n"
                                           "Display SDI tally: false\n\n"}));
}

void tst_ChangeEncoder::fixedOrderOfCategories()
{
    Link l;
    // Marked in reverse of the sending order.
    l.state.setFriendlyName("Booth 2");
    l.state.setMappings(Output, {{1, Mapping("10.0.0.2", 3)}});
    l.state.setMappings(Input, {{0, Mapping("10.0.0.1", 1)}});
    l.state.setConfiguration(Configuration(), SdiTallyFlag);
    l.state.setSerialDirections({{1, Slave}});
    l.state.setLocks(SerialPort, {{0, Owned}});
    l.state.setLocks(MonitoringOutput, {{0, Owned}});
    l.state.setLocks(Output, {{0, Owned}});
    l.state.setRoutes(SerialPort, {{0, 1}});
    l.state.setRoutes(MonitoringOutput, {{0, 2}});
    l.state.setRoutes(Output, {{0, 2}});
    l.state.setLabels(SerialPort, {{0, "Desk"}});
    l.state.setLabels(MonitoringOutput, {{0, "Mon"}});
    l.state.setLabels(Output, {{0, "View"}});
    l.state.setLabels(Input, {{0, "Cam"}});
    QStringList headers;
    const QList<QByteArray> blocks = l.drain();
    for (const QByteArray &b : blocks)
        headers << QString::fromUtf8(header(b));
    QCOMPARE(headers, (QStringList{"INPUT LABELS:", "OUTPUT LABELS:", "MONITORING OUTPUT LABELS:",
                                   "SERIAL PORT LABELS:", "VIDEO OUTPUT ROUTING:", "VIDEO MONITORING OUTPUT ROUTING:",
                                   "SERIAL PORT ROUTING:", "VIDEO OUTPUT LOCKS:", "MONITORING OUTPUT LOCKS:",
                                   "SERIAL PORT LOCKS:", "SERIAL PORT DIRECTIONS:", "CONFIGURATION:", "INPUT MAPPING:",
                                   "OUTPUT MAPPING:", "PATCHORA DEVICE:"}));
    // Three of the fifteen bodies are checked as well, since the headers alone would not show a
    // block filled from the wrong group.
    QCOMPARE(blocks[6], QByteArray("SERIAL PORT ROUTING:\n0 1\n\n"));
    QCOMPARE(blocks[12], QByteArray("INPUT MAPPING:\n0 10.0.0.1 1\n\n"));
    QCOMPARE(blocks[14], QByteArray("PATCHORA DEVICE:\nFriendly name: Booth 2\n\n"));
}

void tst_ChangeEncoder::deviceBlock()
{
    Link l;
    // The counts in the state do not change here; the call only marks them. The block then takes
    // 16 and 18 from the state and shares one device block with the name.
    l.encoder.ioCountsChanged(); // as the state announces new counts of a dynamic router
    l.state.setFriendlyName("Rack");
    QCOMPARE(l.drain(), (QList<QByteArray>{"PATCHORA DEVICE:\nFriendly name: Rack\nVideo inputs: 16\n"
                                           "Video outputs: 18\n\n"}));
    // A name that became empty again (the unit went away) is not sent.
    l.encoder.friendlyNameChanged();
    // The name is marked first and emptied afterwards. With nothing else marked for the device,
    // the whole block is left out rather than sent with an empty name.
    l.state.setAbsent();
    QVERIFY(l.drain().isEmpty());
}

void tst_ChangeEncoder::unlistedGroupsNeverSent()
{
    Link l;
    // Called on the encoder itself, since these pairs of group and kind have no block to be sent
    // in. They must not leave the encoder waiting or writing a header without lines.
    l.encoder.labelsChanged(ProcessingUnit, {0});
    l.encoder.routesChanged(FrameBuffer, {0});
    l.encoder.locksChanged(Alarm, {0});
    l.encoder.mappingsChanged(MonitoringOutput, {0});
    QVERIFY(!l.encoder.encodeNextBlock());
    QVERIFY(l.out.bytes.isEmpty());
}

void tst_ChangeEncoder::notificationsThatMarkNothing()
{
    Link l;
    l.state.setSessions(0, {Session("1.2.3.4", 1, "x")});
    l.encoder.presenceChanged();
    l.encoder.portStatusChanged(Input, {0});
    // Sessions, presence and port status must not even raise the handshake, or the link would be
    // woken with nothing to write.
    QCOMPARE(l.handshake.pending, 0);
    QVERIFY(!l.encoder.encodeNextBlock());
}

void tst_ChangeEncoder::noEchoWhileDisabled()
{
    Link l;
    NullInputHandshake input;
    CommandAssembler assembler(&l.state, &input);
    auto read = [&](const QByteArray &bytes) {
        // The guard lasts as long as this call, so changes applied by acceptText are not marked
        // for sending. It ends on return, and later edits are marked again.
        const UnitReport fromUnit(l.encoder); // as the link does around every read
        assembler.acceptText(bytes.constData(), unsigned(bytes.size()));
    };
    read(unitPrelude(true));
    read("INPUT LABELS:\n0 From unit\n\nCONFIGURATION:\nDisplay border: true\n\n"
         "PATCHORA DEVICE:\nFriendly name: Unit name\n\n");
    // The state did take the unit's label, so the silence checked below comes from the guard and
    // not from text that was ignored.
    QCOMPARE(l.state.label(Input, 0), QByteArray("From unit"));
    QCOMPARE(l.handshake.pending, 0);
    QVERIFY(!l.encoder.encodeNextBlock());
    QVERIFY(l.out.bytes.isEmpty());

    // A user's edit after the read goes out; the unit's earlier report does not.
    l.state.setLabels(Input, {{1, "From user"}});
    QCOMPARE(l.drain(), (QList<QByteArray>{"INPUT LABELS:\n1 From user\n\n"}));
}

void tst_ChangeEncoder::ping()
{
    Link l;
    // A ping is written at once, with nothing marked and no call to encodeNextBlock.
    l.encoder.encodePing();
    QCOMPARE(l.out.bytes, QByteArray("PING:\n\n"));
    QCOMPARE(l.out.writes.size(), 1);
}

// No application object is created, so these tests cannot rely on an event loop.
QTEST_APPLESS_MAIN(tst_ChangeEncoder)
#include "tst_changeencoder.moc"
