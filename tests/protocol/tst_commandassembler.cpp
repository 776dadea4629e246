/*
 * Checks how text received from a unit is split into blocks and turned into calls on the state and
 * the handshake. Text goes in through acceptText, which returns how many bytes it used; the caller
 * must keep the rest and offer it again with the next bytes. Some tests put a real state behind
 * the assembler and compare snapshots, others put a recorder there to see the exact setter calls.
 * The later tests feed damaged, oversized or cut-off input, where good lines must still count and
 * bad ones must leave no trace. Between two connections reset has to be called, or what was half
 * read would carry over.
 */
#include "commandassembler.h"
#include "functionaldescription.h"
#include "patchorastate.h"
#include "preludes.h"
#include "recordinglistener.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Patchora;
using namespace Patchora::Protocol;

namespace {

// Keeps the calls in order as words, so one comparison shows both which were made and that there
// were no others.
class RecordingHandshake : public IPatchoraInputHandshake {
public:
    QStringList calls;
    void ackReceived() override { calls << "ack"; }
    void incompatibleVersion(bool older) override { calls << (older ? "older" : "newer"); }
    void preludeDone() override { calls << "prelude"; }
};

// Records which setter the assembler calls, and with what.
class RecordingModify : public IPatchoraModify {
public:
    // Group setters record the group's number and how many entries came, not the entries: "labels
    // 0 x3" is three input labels in one call. In these texts 0 is Input, 1 Output, 2
    // MonitoringOutput and 3 SerialPort.
    QStringList calls;
    // Holds the counts that the recorded "present" text leaves out, such as serial ports and
    // processing units.
    DeviceInfo lastInfo;
    void setPresent(const DeviceInfo &i) override
    {
        lastInfo = i;
        calls << QString("present %1 %2/%3").arg(i.modelId).arg(i.inputCount).arg(i.outputCount);
    }
    void setAbsent() override { calls << "absent"; }
    void setNeedsUpdate() override { calls << "needsUpdate"; }
    void setIoCounts(int, int) override { calls << "ioCounts"; }
    void setFriendlyName(const QByteArray &n) override { calls << "name " + QString::fromUtf8(n); }
    void setRoutes(PortGroup g, const RouteChanges &c) override
    {
        calls << QString("routes %1 x%2").arg(g).arg(c.size());
    }
    void setLocks(PortGroup g, const LockChanges &c) override { calls << QString("locks %1 x%2").arg(g).arg(c.size()); }
    void setLabels(PortGroup g, const LabelChanges &c) override
    {
        calls << QString("labels %1 x%2").arg(g).arg(c.size());
    }
    void setPortStatus(PortGroup g, const StatusChanges &c) override
    {
        calls << QString("status %1 x%2").arg(g).arg(c.size());
    }
    void setSerialDirections(const DirectionChanges &c) override { calls << QString("directions x%1").arg(c.size()); }
    void setFrameBufferRoute(const QByteArray &t) override { calls << "fb " + QString::fromUtf8(t); }
    void setConfiguration(const Configuration &, ConfigurationFlags f) override
    {
        // Written in hexadecimal so that single flags can be read off: 0x1 for the layout, 0x100
        // for the SDI tally.
        calls << QString("configuration 0x%1").arg(f, 0, 16);
    }
    void setMappings(PortGroup g, const MappingChanges &c) override
    {
        calls << QString("mappings %1 x%2").arg(g).arg(c.size());
    }
    void setSessions(int which, const Sessions &s) override
    {
        calls << QString("sessions %1 x%2").arg(which).arg(s.size());
    }
};

// Ignores the number of bytes used, so it suits only text that ends with a complete line. The
// start of an unfinished line would be lost here; tests that cut text at other places keep the
// remainder themselves.
void feed(CommandAssembler &a, const QByteArray &bytes)
{
    a.acceptText(bytes.constData(), unsigned(bytes.size()));
}

// Everything a user could see of a state, for comparing two states.
QStringList snapshot(const PatchoraState &s)
{
    // Labels and names pass through fromUtf8, which replaces invalid bytes. Two labels with
    // different invalid bytes can therefore look alike here, and a test that cares has to compare
    // the raw bytes too.
    QStringList out;
    out << QString("presence %1 model %2 name %3 uid %4")
               .arg(s.presence())
               .arg(s.modelId())
               .arg(QString::fromUtf8(s.friendlyName()), QString::fromUtf8(s.uniqueId()));
    out << QString("config %1 %2 %3%4%5%6%7%8")
               .arg(s.layout())
               .arg(s.outputFormat())
               .arg(s.soloEnabled())
               .arg(s.widescreenSD())
               .arg(s.displayBorder())
               .arg(s.displayLabels())
               .arg(s.displayAudioMeters())
               .arg(s.displaySdiTally());
    // Relies on the PortGroup values from Input to Alarm being consecutive. The serial direction
    // is read by index alone, so it is repeated in the lines of every group.
    for (int g = Input; g <= Alarm; ++g) {
        for (int i = 0; i < s.portCount(PortGroup(g)); ++i)
            out << QString("%1/%2 %3 r%4 l%5 d%6")
                       .arg(g)
                       .arg(i)
                       .arg(QString::fromUtf8(s.label(PortGroup(g), unsigned(i))))
                       .arg(s.route(PortGroup(g), unsigned(i)))
                       .arg(s.lock(PortGroup(g), unsigned(i)))
                       .arg(s.serialDirection(unsigned(i)));
    }
    return out;
}

struct Unit {
    PatchoraState state;
    RecordingHandshake handshake;
    // Declared after the state and the handshake because it takes their addresses.
    CommandAssembler assembler{&state, &handshake};
};

} // namespace

class tst_CommandAssembler : public QObject {
    Q_OBJECT

private slots:
    void preludeAppliesState_data();
    void preludeAppliesState();
    void oneSetterCallPerBlock();
    void splitDeliveryGivesSameState_data();
    void splitDeliveryGivesSameState();
    void blocksToSetters_data();
    void blocksToSetters();
    void versionCheck_data();
    void versionCheck();
    void absurdPortCountsAreDropped();
    void endlessBlockStaysBounded();
    void malformedLinesNeverCorruptNeighbours_data();
    void malformedLinesNeverCorruptNeighbours();
    void cutOffDeviceBlockIsNeverApplied();
    void shrunkDeviceBlockLeavesNoRoutePastItsPorts();
    void nothingAppliedWithoutTargetOrHandshake();
};

void tst_CommandAssembler::preludeAppliesState_data()
{
    QTest::addColumn<bool>("sixteenInputs");
    QTest::newRow("16 inputs") << true;
    QTest::newRow("4 inputs") << false;
}

void tst_CommandAssembler::preludeAppliesState()
{
    QFETCH(bool, sixteenInputs);
    Unit u;
    feed(u.assembler, unitPrelude(sixteenInputs));
    const int inputs = sixteenInputs ? 16 : 4;
    // Exactly one call: the end of the prelude is reported once, and its version raises no
    // complaint.
    QCOMPARE(u.handshake.calls, QStringList{"prelude"});
    QCOMPARE(u.state.presence(), Present);
    QCOMPARE(u.state.modelId(), sixteenInputs ? ModelTessary16 : ModelTessary4);
    QCOMPARE(u.state.portCount(Input), inputs);
    // Two outputs follow the views: solo at index 16 and audio at 17 on the larger model, 4 and 5
    // on the smaller.
    QCOMPARE(u.state.portCount(Output), inputs + 2);
    QCOMPARE(u.state.friendlyName(), QByteArray("Studio A Multiview"));
    QCOMPARE(u.state.uniqueId(), QByteArray("7C2E0D0A1B2C"));
    QCOMPARE(u.state.label(Input, unsigned(inputs - 1)), "Camera " + QByteArray::number(inputs));
    QCOMPARE(u.state.label(Output, unsigned(inputs)), QByteArray("Solo"));
    QCOMPARE(u.state.label(Output, unsigned(inputs + 1)), QByteArray("Audio"));
    // The audio output follows input 1 on both models, as 1 % 16 and 1 % 4 are both 1.
    QCOMPARE(u.state.route(Output, unsigned(inputs + 1)), 1 % inputs);
    QCOMPARE(u.state.layout(), sixteenInputs ? Layout4x4 : Layout2x2);
    QCOMPARE(u.state.outputFormat(), Format1080i50);
    QVERIFY(u.state.widescreenSD() && u.state.displayAudioMeters() && !u.state.displaySdiTally());
}

void tst_CommandAssembler::oneSetterCallPerBlock()
{
    Unit u;
    feed(u.assembler, unitPrelude(true));
    // Attached after the prelude, so only the three blocks below are recorded.
    RecordingListener listener;
    u.state.addListener(&listener);
    feed(u.assembler, "INPUT LABELS:\n0 Desk\n3 Jib\n5 Wide\n\nVIDEO OUTPUT LOCKS:\n1 O\n2 L\n\n"
                      "CONFIGURATION:\nSolo enabled: true\nDisplay border: false\n\n");
    // Three label lines arrive as one call with three indexes, and the locks likewise. The
    // configuration is reported per setting, so its two lines give "solo" and "border".
    QCOMPARE(listener.calls, (QStringList{"labels 0 {0,3,5}", "locks 1 {1,2}", "solo", "border"}));
    u.state.removeListener(&listener);
}

void tst_CommandAssembler::splitDeliveryGivesSameState_data()
{
    // Uses the same two rows, so both preludes are also tried in pieces.
    preludeAppliesState_data();
}

void tst_CommandAssembler::splitDeliveryGivesSameState()
{
    QFETCH(bool, sixteenInputs);
    const QByteArray prelude = unitPrelude(sixteenInputs);
    Unit whole;
    feed(whole.assembler, prelude);
    const QStringList expected = snapshot(whole.state);

    // Feeds a fresh unit the prelude in pieces whose lengths come from nextCut, the way a link
    // would: unused bytes stay in held and the next piece is added behind them.
    auto deliver = [&](const std::function<int()> &nextCut) -> QStringList {
        Unit u;
        QByteArray held;
        for (int pos = 0; pos < prelude.size();) {
            // The last piece is cut to what is left, so the loop ends exactly at the end of the
            // prelude.
            const int take = qMin(nextCut(), int(prelude.size()) - pos);
            held += prelude.mid(pos, take);
            pos += take;
            held.remove(0, u.assembler.acceptText(held.constData(), unsigned(held.size())));
        }
        // A wrong handshake returns a single line that cannot equal a snapshot, so the comparison
        // fails and shows the calls that were made.
        if (u.handshake.calls != QStringList{"prelude"})
            return {"handshake: " + u.handshake.calls.join(',')};
        return snapshot(u.state);
    };
    // One byte at a time puts a cut at every possible place, including inside headers and between
    // the two line ends that close a block.
    QCOMPARE(deliver([] { return 1; }), expected);
    // The seed is fixed, so a failing round fails again on the next run. Pieces are 1 to 299 bytes
    // long, as the upper bound is not included.
    QRandomGenerator random(7);
    for (int round = 0; round < 20; ++round)
        QCOMPARE(deliver([&] { return int(random.bounded(1, 300)); }), expected);
}

void tst_CommandAssembler::blocksToSetters_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("calls");

    // The model, the inputs and the name in the same block are dropped, so the unit does not also
    // appear as present.
    QTest::newRow("needs update: only that")
        << QByteArray("PATCHORA DEVICE:\nDevice present: needs_update\nModel name: Corvantide Tessary 16\n"
                      "Video inputs: 16\nFriendly name: X\n\n")
        << QStringList{"needsUpdate"};
    QTest::newRow("present without information applies nothing")
        << QByteArray("PATCHORA DEVICE:\nDevice present: true\n\n") << QStringList{};
    // Presence is remembered from one block to the next. The first block gives no model and no
    // outputs, hence "present 0 4/0"; the second then needs only the name setter.
    QTest::newRow("rename after an earlier present")
        << QByteArray("PATCHORA DEVICE:\nDevice present: true\nVideo inputs: 4\n\n"
                      "PATCHORA DEVICE:\nFriendly name: Booth\n\n")
        << QStringList{"present 0 4/0", "name Booth"};
    // The same rename with no presence read before it ends as absent, and the name is not passed
    // on.
    QTest::newRow("name only before any presence: absent")
        << QByteArray("PATCHORA DEVICE:\nFriendly name: Booth\n\n") << QStringList{"absent"};
    // The name alone stands for model 8; the input count, known only at the end of the block,
    // makes it 9.
    QTest::newRow("model 8 with 72 inputs is 9")
        << QByteArray("PATCHORA DEVICE:\nDevice present: true\nModel name: Corvantide Optical Router\n"
                      "Video inputs: 72\nVideo outputs: 72\n\n")
        << QStringList{"present 9 72/72"};
    // The model line comes first on purpose: it must not turn the block into a present unit once
    // the false is read.
    QTest::newRow("absent clears the model read before")
        << QByteArray("PATCHORA DEVICE:\nModel name: Corvantide Tessary 4\nDevice present: false\n\n")
        << QStringList{"absent"};
    // The setter is still called, but with no flag set, so the target has nothing to change.
    QTest::newRow("take mode changes nothing")
        << QByteArray("CONFIGURATION:\nTake Mode: true\n\n") << QStringList{"configuration 0x0"};
    // Flags start again at zero with each block. If they were kept, the second call would be 0x101
    // instead of 0x100.
    QTest::newRow("configuration flags of one block only")
        << QByteArray("CONFIGURATION:\nLayout: 2x2\n\nCONFIGURATION:\nDisplay SDI tally: true\n\n")
        << QStringList{"configuration 0x1", "configuration 0x100"};
    // An index of -1 as a route still counts as a change, so the two routing lines give x2. The
    // empty receive block also calls its setter, with zero sessions.
    QTest::newRow("each kind to its group")
        << QByteArray("MONITORING OUTPUT LABELS:\n0 M\n\nSERIAL PORT ROUTING:\n0 -1\n1 0\n\n"
                      "SERIAL PORT LOCKS:\n0 U\n\nSERIAL PORT DIRECTIONS:\n0 auto\n\nVIDEO OUTPUT STATUS:\n0 BNC\n\n"
                      "OUTPUT MAPPING:\n0 1.2.3.4 5\n\nIPV TX SESSIONS:\n1.1.1.1 2 a\n\nIPV RX SESSIONS:\n\n")
        << QStringList{"labels 2 x1", "routes 3 x2",   "locks 3 x1",    "directions x1",
                       "status 1 x1", "mappings 1 x1", "sessions 0 x1", "sessions 1 x0"};
    // The setter is called once for each line with index 0, not once per block. The line for index
    // 1 is skipped, and -1 arrives as an empty text.
    QTest::newRow("frame buffer route at once, index 0 only")
        << QByteArray("FRAME BUFFER ROUTING:\n1 other\n0 clip\n0 -1\n\n") << QStringList{"fb clip", "fb "};
    // A NAK is reported to the handshake just like an ACK. The other blocks, alarm status
    // included, reach no setter.
    QTest::newRow("acknowledgements and unknown blocks")
        << QByteArray("ACK\n\nNAK\n\nFOO:\n0 A\n\nALARM STATUS:\n0 x\n\nPING:\n\n") << QStringList{};
}

void tst_CommandAssembler::blocksToSetters()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, calls);
    RecordingModify target;
    RecordingHandshake handshake;
    CommandAssembler assembler(&target, &handshake);
    feed(assembler, stream);
    QCOMPARE(target.calls, calls);
    // The expected number is counted from the row's own text, so a row without answers also checks
    // that none is reported.
    QCOMPARE(handshake.calls.count("ack"), stream.count("ACK\n") + stream.count("NAK\n"));
}

void tst_CommandAssembler::versionCheck_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("2.7") << QByteArray("Version: 2.7") << QStringList{};
    QTest::newRow("3.0") << QByteArray("Version: 3.0") << QStringList{"newer"};
    QTest::newRow("1.9") << QByteArray("Version: 1.9") << QStringList{"older"};
    QTest::newRow("no version line") << QByteArray("Other: 1") << QStringList{};
    // 65538 is 65536 + 2, so a major version kept in 16 bits would look like the accepted 2.
    QTest::newRow("65538 does not wrap to 2") << QByteArray("Version: 65538.0") << QStringList{"newer"};
    // 4294967298 is 2 to the power of 32, plus 2, and would become 2 in 32 bits. A number too
    // large to hold, in either part, counts as newer, and so does text that is no number.
    QTest::newRow("past 32 bits is not taken for 2") << QByteArray("Version: 4294967298.1") << QStringList{"newer"};
    QTest::newRow("minor past 32 bits") << QByteArray("Version: 2.4294967296") << QStringList{"newer"};
    QTest::newRow("not a number") << QByteArray("Version: two") << QStringList{"newer"};
}

void tst_CommandAssembler::versionCheck()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, calls);
    Unit u;
    feed(u.assembler, "PROTOCOL PREAMBLE:\n" + line + "\n\n");
    // An accepted version makes no call at all, and the preamble block alone does not end the
    // prelude.
    QCOMPARE(u.handshake.calls, calls);
}

void tst_CommandAssembler::absurdPortCountsAreDropped()
{
    RecordingModify target;
    RecordingHandshake handshake;
    CommandAssembler assembler(&target, &handshake);
    feed(assembler, "PATCHORA DEVICE:\nDevice present: true\nModel name: Corvantide Tessary 16\n"
                    "Video inputs: 2000000000\nVideo outputs: 1024\nSerial ports: 1025\n"
                    "Video processing units: 99999\nVideo monitoring outputs: 2147483647\n\n");
    // 1024 is the largest count accepted here and 1025 is already dropped. A dropped count stays
    // 0, while the model, the presence and the good count of the same block are still applied.
    QCOMPARE(target.calls, QStringList{"present 13 0/1024"});
    QCOMPARE(target.lastInfo.serialPortCount, 0);
    QCOMPARE(target.lastInfo.processingUnitCount, 0);
    QCOMPARE(target.lastInfo.monitoringOutputCount, 0);
}

void tst_CommandAssembler::endlessBlockStaysBounded()
{
    RecordingModify target;
    RecordingHandshake handshake;
    CommandAssembler assembler(&target, &handshake);
    feed(assembler, "INPUT LABELS:\n");
    const QByteArray line = "0 Camera\n";
    QByteArray chunk;
    for (int i = 0; i < 1000; ++i)
        chunk += line;
    for (int i = 0; i < 20; ++i) // 20000 lines in one block
        feed(assembler, chunk);
    feed(assembler, "\n");
    // All 20000 lines name input 0, and each kept line counts as an entry of its own, so the
    // number shows the limit itself. A block over the limit is still applied, in one call, once it
    // ends.
    QCOMPARE(target.calls, QStringList{QString("labels 0 x%1").arg(CommandAssembler::MaximumLinesPerBlock)});
}

void tst_CommandAssembler::malformedLinesNeverCorruptNeighbours_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("negative index") << QByteArray("-3 Evil");
    // This is 2 to the power of 32, plus 2. Cut to 32 bits it would rename input 2, which exists
    // on this unit.
    QTest::newRow("index that wraps to 2") << QByteArray("4294967298 Evil");
    QTest::newRow("no index") << QByteArray("Evil");
    // Without a text the line is malformed and leaves the old label, rather than setting an empty
    // one.
    QTest::newRow("index only") << QByteArray("2");
    // Longer than the 2048 bytes the test may hold, so the assembler has to use up parts of the
    // line before its end arrives.
    QTest::newRow("over-long") << QByteArray("2 " + QByteArray(5000, 'E'));
    // The good line after it must still set an input label, so a header counts only at the start
    // of a block.
    QTest::newRow("header inside the block") << QByteArray("OUTPUT LABELS:");
    // The length is given because the constructor would otherwise stop at the first zero byte and
    // make an empty array.
    QTest::newRow("NUL bytes") << QByteArray("\0\0\0", 3);
    QTest::newRow("stray carriage returns") << QByteArray("\r\r\rX\r");
}

void tst_CommandAssembler::malformedLinesNeverCorruptNeighbours()
{
    QFETCH(QByteArray, line);
    Unit u;
    feed(u.assembler, unitPrelude(false));
    // Taken before the damaged block, so that everything except the two good lines can be required
    // to stay the same.
    const QStringList before = snapshot(u.state);
    QByteArray held;
    const QByteArray stream = "INPUT LABELS:\n1 Left\n" + line + "\n3 \xff\xfeRight\n\n";
    // Through the network link's 2048-byte buffer, in 100-byte reads.
    for (int pos = 0; pos < stream.size();) {
        const int take = qMin(qMin(100, 2048 - int(held.size())), int(stream.size()) - pos);
        // A take of 0 would mean that the buffer is full and nothing was used, and the loop would
        // then run forever.
        QVERIFY(take > 0);
        held += stream.mid(pos, take);
        pos += take;
        held.remove(0, u.assembler.acceptText(held.constData(), unsigned(held.size())));
    }
    QStringList after = snapshot(u.state);
    QStringList expected = before;
    // Ports count from 0 and camera names from 1, so input 1 is "Camera 2". The rest of each line,
    // with its route and lock, stays as it was.
    expected.replaceInStrings("0/1 Camera 2 ", "0/1 Left ");
    expected.replaceInStrings("0/3 Camera 4 ", "0/3 " + QString::fromUtf8("\xff\xfeRight") + " ");
    QCOMPARE(after, expected);
    // Checked apart from the snapshot, where the two invalid bytes have already been replaced.
    QCOMPARE(u.state.label(Input, 3), QByteArray("\xff\xfeRight")); // bytes kept as sent
}

void tst_CommandAssembler::cutOffDeviceBlockIsNeverApplied()
{
    RecordingModify target;
    RecordingHandshake handshake;
    CommandAssembler assembler(&target, &handshake);
    // The link ends after half a device block and half a line.
    const QByteArray partial = "PATCHORA DEVICE:\nDevice present: true\nModel name: Corvantide Tessary 16\nVideo in";
    const int used = assembler.acceptText(partial.constData(), unsigned(partial.size()));
    // The two complete lines are used, but "Video in" has no line end and is left for the caller
    // to offer again.
    QCOMPARE(used, partial.indexOf("Video in"));
    assembler.reset(); // the link closed; the caller drops its held bytes too
    feed(assembler, "PROTOCOL PREAMBLE:\nVersion: 2.7\n\nPATCHORA DEVICE:\nDevice present: true\n"
                    "Model name: Corvantide Tessary 4\nVideo inputs: 4\nVideo outputs: 6\n\n");
    // Only one call, with the second unit's model 16: the presence and model read before the reset
    // left nothing behind, and the half block was not applied.
    QCOMPARE(target.calls, QStringList{"present 16 4/6"});
    QVERIFY(handshake.calls.isEmpty());

    // Presence read on the old link does not carry over: a rename alone on the
    // next link is taken as a unit that has not said it is present.
    assembler.reset();
    feed(assembler, "PATCHORA DEVICE:\nFriendly name: Booth\n\n");
    QCOMPARE(target.calls.last(), QString("absent"));
}

void tst_CommandAssembler::shrunkDeviceBlockLeavesNoRoutePastItsPorts()
{
    // A unit that reports 2 serial ports with port 0 connected to port 1, then only 1 port.
    PatchoraState s;
    RecordingHandshake h;
    CommandAssembler a(&s, &h);
    feed(a, "PATCHORA DEVICE:\nDevice present: true\nSerial ports: 2\n\n"
            "SERIAL PORT ROUTING:\n0 1\n\n");
    // Shows that the route was really set to 1, so the 0 below can only come from the smaller port
    // count.
    QCOMPARE(s.route(SerialPort, 0), 1);
    // No presence line is needed, as the unit already said it is present. Port 1 goes away, and
    // with it the target of port 0's route.
    feed(a, "PATCHORA DEVICE:\nSerial ports: 1\n\n");
    QCOMPARE(s.portCount(SerialPort), 1);
    // The route falls back to port 0, the one port left, so no reader of the state gets an index
    // past the end.
    QCOMPARE(s.route(SerialPort, 0), 0);
}

void tst_CommandAssembler::nothingAppliedWithoutTargetOrHandshake()
{
    RecordingModify target;
    // With either side null the assembler makes no call on the other one. A missing handshake
    // therefore also keeps the whole prelude from the state.
    CommandAssembler noHandshake(&target, nullptr);
    feed(noHandshake, unitPrelude(true));
    QVERIFY(target.calls.isEmpty());
    RecordingHandshake handshake;
    CommandAssembler noTarget(nullptr, &handshake);
    // The added ACK would reach the handshake without any state being involved, yet it must stay
    // silent as well.
    feed(noTarget, unitPrelude(true) + "ACK\n\n");
    QVERIFY(handshake.calls.isEmpty());
}

QTEST_APPLESS_MAIN(tst_CommandAssembler)
#include "tst_commandassembler.moc"
