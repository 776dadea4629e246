/*
 * Runs NetworkConnection against an emulated unit over TCP on loopback addresses. An edit made on
 * a client's PatchoraState leaves through the connection as a text block; the unit answers it, and
 * the tests then compare both ends. Link bundles the client state, its connection and a log of
 * events in order. Faults set on the unit refuse, delay or cut the traffic, and faultyConnections
 * = 1 limits them to the first connection so that the retry meets a sound unit. Spies must exist
 * before the step that fires their signal, because they record nothing from earlier.
 */
#include "loopbackaddress.h"
#include "networkconnection.h"
#include "patchorastate.h"
#include "simfixture.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace Patchora;
using SimTest::startUnit;
using SimTest::stateDifference;

namespace {

// Each test gets its own loopback address; the ports are chosen by the system.
QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<0, 40>();
}

// A client state and its link to one emulated unit, with short time-outs.
struct Link {
    // Declared before the connection, whose initialiser takes its address. Members are destroyed
    // in reverse order, so the state also outlives the connection that points to it.
    PatchoraState state;
    NetworkConnection connection{&state};
    QStringList events; // sends, acknowledgements and link changes in order

    explicit Link(Sim::SimUnit &unit, int ackMs = 2000, int keepAliveMs = 60000)
    {
        // With loopback left on, the address set below would not be used, as
        // loopbackOverridesAddress shows.
        connection.setUseLoopback(false);
        const quint32 a = unit.address().toIPv4Address();
        const uint8_t bytes[4] = {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)};
        connection.setAddress(bytes);
        connection.setPort(unit.port());
        // The second value is the reconnect delay, the third the wait for an acknowledgement and
        // the fourth the ping interval. At the default of 60000 ms no ping gets into the event log
        // of a short test.
        connection.setTimeoutsForTesting(2000, 20, ackMs, keepAliveMs);
        // Only the first line of the block is logged, so "INPUT LABELS:\n2 Cam 3\n\n" becomes
        // "send INPUT LABELS:".
        QObject::connect(&connection, &NetworkConnection::sendingText,
                         [this](const QString &t) { events << "send " + t.section('\n', 0, 0); });
        QObject::connect(&connection, &NetworkConnection::receivedAck, [this] { events << "ack"; });
        QObject::connect(&connection, &NetworkConnection::disconnected, [this] { events << "disconnected"; });
        // The presence is read while the signal is being emitted, so "reconnected absent" shows
        // that the state was already cleared at that moment.
        QObject::connect(&connection, &NetworkConnection::reconnected, [this] {
            events << QString("reconnected %1").arg(state.presence() == Absent ? "absent" : "not absent");
        });
        QObject::connect(&connection, &NetworkConnection::missedAck, [this] { events << "missedAck"; });
    }

    // Opens the link and waits for the prelude. The spy is made before open() so that no signal is
    // missed. A count of zero or less returns true without opening.
    bool waitForPrelude(int count = 1)
    {
        QSignalSpy spy(&connection, &NetworkConnection::preludeReceived);
        if (count <= 0)
            return true;
        connection.open();
        return waitFor(spy, count);
    }
    // The count runs from the creation of the spy, so signals that came before the call are
    // included. spy.wait() returns at the first new signal, hence the loop: three signals can take
    // three passes, each with only the time that is left.
    static bool waitFor(QSignalSpy &spy, int count, int ms = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (spy.count() < count && clock.elapsed() < ms)
            spy.wait(ms - int(clock.elapsed()));
        return spy.count() >= count;
    }
};

// A Tessary 16 of its own address with one fault set.
std::unique_ptr<Sim::SimUnit> startFaultyUnit(int Sim::UnitFaults::*fault, int value)
{
    // The pointer to member picks which fault gets the value: &UnitFaults::nakEvery with 2 makes
    // the unit refuse every second block.
    return startUnit(nextAddress(), 16, SimTest::withFault(fault, value));
}

// Renders the prelude from the unit's own state, so a test can look for a byte position in it or
// compare it with the text received.
QByteArray preludeOf(Sim::SimUnit &unit)
{
    return unit.state().preludeText(1, 2, 0);
}

} // namespace

namespace {
// Notes the presence at each notification. The callback carries no value and reads it through the
// state pointer, so that pointer must be set before the log is added as a listener.
struct PresenceLog : IPatchoraChanges {
    PatchoraState *state;
    QList<int> seen;
    void presenceChanged() override { seen << state->presence(); }
    void ioCountsChanged() override {}
    void friendlyNameChanged() override {}
    void labelsChanged(PortGroup, const ChangeSet &) override {}
    void routesChanged(PortGroup, const ChangeSet &) override {}
    void locksChanged(PortGroup, const ChangeSet &) override {}
    void portStatusChanged(PortGroup, const ChangeSet &) override {}
    void serialDirectionsChanged(const ChangeSet &) override {}
};

// Every name and label the state took, as it took them.
struct ValueLog : PresenceLog {
    QList<QByteArray> names;
    QList<QPair<uint32_t, QByteArray>> labels;
    void friendlyNameChanged() override { names << state->friendlyName(); }
    // The set holds the indices that changed. Each label is read during the notification, so a
    // wrong value is caught even if a later one replaces it. Output labels are passed over.
    void labelsChanged(PortGroup group, const ChangeSet &set) override
    {
        if (group == Input)
            for (uint32_t i : set)
                labels << qMakePair(i, state->label(Input, i));
    }
};
} // namespace

class tst_NetworkConnection : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, ahead of any QSignalSpy, which can record only argument
    // types known to the meta-object system.
    void initTestCase() { Patchora::registerMetaTypes(); }
    void preludeArrivesInState_data();
    void preludeArrivesInState();
    void receivedTextReachesAListener();
    void editLeavesAsExactBlockAndWaitsForAck();
    void editsLeaveOneAtATime();
    void refusedBlockDoesNotStallTheLink();
    void refusalNamesTheRefusedBlockOnly();
    void lockSeenAsOwnedHereAndLockedElsewhere();
    void dropDuringPrelude_data();
    void dropDuringPrelude();
    void unacknowledgedEditReachesUnitAfterReconnection_data();
    void unacknowledgedEditReachesUnitAfterReconnection();
    void editWhileLinkDownReachesUnit();
    void stopWithHeldEditsReportsThem();
    void editNeverAcknowledgedIsGivenUpAndReported();
    void missedAckClosesAndReconnects();
    void incompatibleVersionClosesAndRetries_data();
    void incompatibleVersionClosesAndRetries();
    void stopWhileAwaitingAckDoesNotReconnect();
    void loopbackOverridesAddress();
    void editAfterStopIsReportedDiscarded();
    void editBeforeOpenReachesUnit();
    void editNeverSentIsReportedWhenLinkIsDestroyed();
    void secondAnswerReadWithFirstAcknowledgesNothing();
    void keptEditsGoOnTopOfWhatChangedOnTheUnit();
    void blockStaysUnsentWhileClosingAfterMissedAck();
};

void tst_NetworkConnection::preludeArrivesInState_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("longLine");

    // The umlaut takes two bytes in UTF-8, so this label has more bytes than characters. One of
    // the output labels is left empty.
    const QString custom = "input-labels=Cam 1|Cam 2|Graphics|Über Kamera,output-labels=Studio A||Solo out,"
                           "layout=3x3,format=1080i5994,solo=true,border=true,sdi-tally=true";
    QTest::newRow("16 inputs") << 16 << QString() << 0 << 0;
    QTest::newRow("4 inputs") << 4 << QString() << 0 << 0;
    QTest::newRow("16 inputs, own labels and configuration") << 16 << custom << 0 << 0;
    QTest::newRow("4 inputs, own labels and configuration") << 4 << custom << 0 << 0;
    // Split this small, nearly every line is spread over several pieces and has to be put together
    // again.
    QTest::newRow("prelude in 3-byte pieces") << 16 << custom << 3 << 0;
    QTest::newRow("over-long line in the prelude") << 16 << custom << 0 << 5000;
}

void tst_NetworkConnection::preludeArrivesInState()
{
    QFETCH(int, inputs);
    QFETCH(QString, spec);
    QFETCH(int, pieces);
    QFETCH(int, longLine);
    Sim::UnitFaults faults;
    faults.preludePieceBytes = pieces;
    faults.longLineBytes = longLine;
    auto unit = startUnit(nextAddress(), inputs, faults, spec);
    Link link(*unit);
    QVERIFY(link.waitForPrelude());
    // An empty string means that no difference was found. The last argument is 1 where the link is
    // the unit's first connection; the tests that reconnect pass 2.
    QCOMPARE(stateDifference(link.state, unit->state(), 1), QString());
    QCOMPARE(link.state.portCount(Output), inputs + 2);

    // The link is still sound afterwards.
    QSignalSpy acks(&link.connection, &NetworkConnection::receivedAck);
    // An edit after the prelude shows that neither the small pieces nor the over-long line left
    // the reader out of step: the answer is still recognised.
    link.state.setLabels(Input, {{0, "After"}});
    QVERIFY(Link::waitFor(acks, 1));
    QCOMPARE(unit->state().label(Input, 0), QByteArray("After"));
}

// The text of every read is made only for a listener: one that connects gets
// all of it, as it came.
void tst_NetworkConnection::receivedTextReachesAListener()
{
    auto unit = startUnit(nextAddress(), 16);
    Link link(*unit);
    QString received;
    // Connected before open(), so the first bytes are included. The reads are joined without
    // separators, which makes the checks independent of where TCP splits the text.
    QObject::connect(&link.connection, &NetworkConnection::textReceived,
                     [&received](const QString &text) { received += text; });
    QVERIFY(link.waitForPrelude());
    QVERIFY(received.startsWith("PROTOCOL PREAMBLE:"));
    QVERIFY(received.contains(QString::fromUtf8(preludeOf(*unit))));
}

void tst_NetworkConnection::editLeavesAsExactBlockAndWaitsForAck()
{
    auto unit = startFaultyUnit(&Sim::UnitFaults::answerDelayMs, 100);
    Link link(*unit);
    QVERIFY(link.waitForPrelude());
    QVERIFY(link.connection.allSent());

    QSignalSpy sent(&link.connection, &NetworkConnection::sendingText);
    QSignalSpy acks(&link.connection, &NetworkConnection::receivedAck);
    // Two labels changed in one call make one block: a header, a line for each changed index and
    // an empty line as the end. Labels that did not change are not sent.
    link.state.setLabels(Input, {{2, "Cam 3"}, {7, "Replay"}});
    // No event loop has run since the edit, so the block must have been sent inside setLabels()
    // itself.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toString(), QString("INPUT LABELS:\n2 Cam 3\n7 Replay\n\n"));
    QVERIFY(!link.connection.allSent());
    QVERIFY(Link::waitFor(acks, 1));
    QVERIFY(link.connection.allSent());
    QVERIFY(acks.at(0).at(0).toInt() >= 0);
    QCOMPARE(unit->state().label(Input, 2), QByteArray("Cam 3"));
    QCOMPARE(unit->state().label(Input, 7), QByteArray("Replay"));
}

void tst_NetworkConnection::editsLeaveOneAtATime()
{
    auto unit = startFaultyUnit(&Sim::UnitFaults::answerDelayMs, 50);
    Link link(*unit);
    QVERIFY(link.waitForPrelude());
    // Drops the entries made while opening, so the list compared below begins with the first edit.
    link.events.clear();

    QSignalSpy acks(&link.connection, &NetworkConnection::receivedAck);
    // All three edits are made before any answer can be read. The first goes out at once and the
    // others queue up; each leaves on the acknowledgement of the one before, so sends and answers
    // alternate in the log.
    link.state.setLabels(Output, {{3, "Studio"}});
    link.state.setRoutes(Output, {{3, 9}});
    Configuration c;
    c.displayBorder = true;
    // The flag limits the edit to the border; the other fields of c are not part of it.
    link.state.setConfiguration(c, BorderFlag);
    QVERIFY(Link::waitFor(acks, 3));
    QCOMPARE(link.events, QStringList({"send OUTPUT LABELS:", "ack", "send VIDEO OUTPUT ROUTING:", "ack",
                                       "send CONFIGURATION:", "ack"}));
    QVERIFY(link.connection.allSent());
    QCOMPARE(unit->state().label(Output, 3), QByteArray("Studio"));
    QCOMPARE(unit->state().route(3), 9);
    QVERIFY(unit->state().configuration().displayBorder);
    // The unit's reports of the changes agree with what was sent.
    QTRY_COMPARE_WITH_TIMEOUT(stateDifference(link.state, unit->state(), 1), QString(), 2000);
}

void tst_NetworkConnection::refusedBlockDoesNotStallTheLink()
{
    Sim::UnitFaults faults;
    // With 1, every block on the first connection is refused.
    faults.nakEvery = 1;
    faults.faultyConnections = 1;
    auto unit = startUnit(nextAddress(), 16, faults);
    Link link(*unit);
    QVERIFY(link.waitForPrelude());
    QSignalSpy answered(unit.get(), &Sim::SimUnit::blockAnswered);
    QSignalSpy acks(&link.connection, &NetworkConnection::receivedAck);
    link.state.setLabels(Input, {{1, "Refused"}});
    link.state.setLabels(Input, {{2, "Also refused"}});
    // receivedAck also fires for a refusal, since that is an answer too. Two refused blocks
    // therefore count as 2 here, and the queue moves on.
    QVERIFY(Link::waitFor(acks, 2));
    QVERIFY(link.connection.allSent());
    QCOMPARE(answered.count(), 2);
    QCOMPARE(answered.at(0).at(2).toBool(), false);
    // Indices start at 0 but the default labels at 1, so the untouched label of index 1 is "Input
    // 2".
    QCOMPARE(unit->state().label(Input, 1), QByteArray("Input 2"));
}

void tst_NetworkConnection::refusalNamesTheRefusedBlockOnly()
{
    // Every second block is refused: the labels are taken, the configuration is not.
    auto unit = startFaultyUnit(&Sim::UnitFaults::nakEvery, 2);
    Link link(*unit);
    QVERIFY(link.waitForPrelude());
    QSignalSpy refused(&link.connection, &NetworkConnection::blockRefused);
    QSignalSpy acks(&link.connection, &NetworkConnection::receivedAck);
    link.state.setLabels(Input, {{0, "Taken"}});
    Configuration c;
    c.displayBorder = true;
    link.state.setConfiguration(c, BorderFlag);
    QVERIFY(Link::waitFor(acks, 2));
    QCOMPARE(refused.count(), 1);
    // The refusal is reported with the header line of the refused block, not with that of the
    // labels taken before it.
    QCOMPARE(refused.at(0).at(0).toString(), QString("CONFIGURATION:"));
    QCOMPARE(unit->state().label(Input, 0), QByteArray("Taken"));
    QVERIFY(!unit->state().configuration().displayBorder);
    QVERIFY(link.connection.allSent());
}

void tst_NetworkConnection::lockSeenAsOwnedHereAndLockedElsewhere()
{
    auto unit = startUnit(nextAddress());
    Link first(*unit);
    QVERIFY(first.waitForPrelude());
    Link second(*unit);
    QVERIFY(second.waitForPrelude());

    QSignalSpy acks(&first.connection, &NetworkConnection::receivedAck);
    first.state.setLocks(Output, {{5, Owned}});
    QVERIFY(Link::waitFor(acks, 1));
    // One lock looks different from each end: Owned for the client that set it, Locked for the
    // other. The second client learns of it from the unit in its own time, so the value is polled.
    QTRY_COMPARE_WITH_TIMEOUT(second.state.lock(Output, 5), Locked, 2000);
    QCOMPARE(first.state.lock(Output, 5), Owned);

    // A route change to a view locked by another client is refused.
    QSignalSpy answered(unit.get(), &Sim::SimUnit::blockAnswered);
    second.state.setRoutes(Output, {{5, 0}});
    QVERIFY(Link::waitFor(answered, 1));
    QCOMPARE(answered.at(0).at(2).toBool(), false);
    // Output 5 was routed to input 5 at the start, and the refused change to input 0 leaves it
    // there.
    QCOMPARE(unit->state().route(5), 5);

    // "F" clears another client's lock.
    second.state.setLocks(Output, {{5, ForceUnlock}});
    QTRY_COMPARE_WITH_TIMEOUT(first.state.lock(Output, 5), Unlocked, 2000);
    // An owner of 0 means that nobody holds the lock.
    QCOMPARE(unit->state().lockOwner(5), 0);
}

void tst_NetworkConnection::dropDuringPrelude_data()
{
    // The text is looked up in the prelude and the offset is added to where it starts. "Version:
    // 2.7" with 10 cuts after "Version: 2", and "Friendly name: Rack A" with 19 cuts after
    // "Friendly name: Rack".
    QTest::addColumn<QByteArray>("cutBefore");
    QTest::addColumn<int>("offset");
    QTest::newRow("before anything") << QByteArray("PROTOCOL") << 0;
    QTest::newRow("inside the version") << QByteArray("Version: 2.7") << 10;
    QTest::newRow("inside the friendly name") << QByteArray("Friendly name: Rack A") << 19;
    QTest::newRow("after the device block") << QByteArray("INPUT LABELS:") << 0;
    QTest::newRow("inside a label") << QByteArray("5 Input 6") << 5;
    QTest::newRow("inside the locks") << QByteArray("VIDEO OUTPUT LOCKS:\n0 U") << 21;
    QTest::newRow("before the end of the prelude") << QByteArray("END PRELUDE:") << 0;
}

void tst_NetworkConnection::dropDuringPrelude()
{
    QFETCH(QByteArray, cutBefore);
    QFETCH(int, offset);
    Sim::UnitFaults faults;
    faults.faultyConnections = 1;
    // The unit is started without the cut, because the position is found in its own prelude. The
    // cut is then set before the client connects.
    auto unit = startUnit(nextAddress(), 16, faults);
    const int at = preludeOf(*unit).indexOf(cutBefore);
    // indexOf() gives -1 for a text that is not there, and the offset would then lead to a
    // meaningless position.
    QVERIFY(at >= 0);
    faults.closeAfterPreludeBytes = at + offset;
    unit->setFaults(faults);

    Link link(*unit);
    ValueLog log;
    log.state = &link.state;
    // Listening starts before open(), so values taken from the connection that is cut are recorded
    // as well.
    link.state.addListener(&log);
    QVERIFY(link.waitForPrelude());
    link.state.removeListener(&log);
    // Each connection adds one pair to the log: the first pair belongs to the opening, the second
    // to the retry after the cut.
    QCOMPARE(link.events.mid(0, 4).join(", "),
             QString("disconnected, reconnected absent, disconnected, reconnected absent"));
    QCOMPARE(unit->connectionsAccepted(), 2);
    QCOMPARE(stateDifference(link.state, unit->state(), 2), QString());
    // Not even for a moment did bytes of the dead link mix into a value.
    for (const QByteArray &name : log.names)
        QCOMPARE(name, QByteArray("Rack A"));
    // If the piece "5 Inp" were kept and joined to the next connection's first line, label 5 would
    // for a moment read "InpPROTOCOL PREAMBLE:". The final state would not show this, but the log
    // would.
    for (const auto &label : log.labels)
        QCOMPARE(label.second, unit->state().label(Input, int(label.first)));
}

void tst_NetworkConnection::unacknowledgedEditReachesUnitAfterReconnection_data()
{
    QTest::addColumn<int>("dropAtBlock");
    QTest::addColumn<int>("noAckAfter");
    // dropAtBlock counts from 1, and 0 turns it off. noAckAfter is the number of blocks still
    // acknowledged, so 0 means none at all and -1 is needed to turn it off.
    QTest::newRow("link closed when the edit arrives") << 1 << -1;
    QTest::newRow("edit never acknowledged") << 0 << 0;
    QTest::newRow("second edit lost with the link") << 2 << -1;
}

void tst_NetworkConnection::unacknowledgedEditReachesUnitAfterReconnection()
{
    QFETCH(int, dropAtBlock);
    QFETCH(int, noAckAfter);
    Sim::UnitFaults faults;
    faults.faultyConnections = 1;
    faults.dropAtBlock = dropAtBlock;
    faults.noAckAfterBlocks = noAckAfter;
    faults.answerDelayMs = 20;
    auto unit = startUnit(nextAddress(), 16, faults);
    // The short wait of 300 ms matters for the row without an acknowledgement, where the time-out
    // is what ends the first connection.
    Link link(*unit, 300);
    QVERIFY(link.waitForPrelude());

    QSignalSpy held(&link.connection, &NetworkConnection::changesHeld);
    // Made after the first prelude, so its first entry is the prelude of the second connection.
    QSignalSpy preludes(&link.connection, &NetworkConnection::preludeReceived);
    QSignalSpy discarded(&link.connection, &NetworkConnection::changesDiscarded);
    // Three edits in a row leave one block awaiting its answer and the others queued. Both kinds
    // must survive the loss of the link.
    link.state.setLabels(Input, {{4, "Edited 5"}});
    link.state.setRoutes(Output, {{1, 7}});
    Configuration c;
    c.layout = Layout2x2;
    link.state.setConfiguration(c, LayoutFlag);
    QVERIFY(Link::waitFor(held, 1));
    QVERIFY(!link.connection.allSent());
    QVERIFY(Link::waitFor(preludes, 1));
    QTRY_VERIFY_WITH_TIMEOUT(link.connection.allSent(), 5000);
    // Being sent a second time is not a loss: nothing may be reported as discarded when the edits
    // get through in the end.
    QCOMPARE(discarded.count(), 0);
    QCOMPARE(unit->state().label(Input, 4), QByteArray("Edited 5"));
    QCOMPARE(unit->state().route(1), 7);
    QCOMPARE(unit->state().configuration().layout, Layout2x2);
    QTRY_COMPARE_WITH_TIMEOUT(stateDifference(link.state, unit->state(), 2), QString(), 2000);
}

void tst_NetworkConnection::editWhileLinkDownReachesUnit()
{
    auto unit = startUnit(nextAddress());
    Link link(*unit);
    QVERIFY(link.waitForPrelude());
    QSignalSpy preludes(&link.connection, &NetworkConnection::preludeReceived);
    QSignalSpy down(&link.connection, &NetworkConnection::disconnected);
    // Renaming right as the link drops: the state is absent, only the name can change.
    QObject::connect(
        &link.connection, &NetworkConnection::disconnected, &link.connection,
        [&] { link.state.setFriendlyName("Renamed offline"); }, Qt::QueuedConnection);
    // The rename is connected as queued, so it runs from the event loop once the emission of
    // disconnected() has ended, not in the middle of it.
    unit->dropConnections();
    QVERIFY(Link::waitFor(down, 1));
    QVERIFY(Link::waitFor(preludes, 1));
    QTRY_COMPARE_WITH_TIMEOUT(unit->state().friendlyName(), QByteArray("Renamed offline"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(link.connection.allSent(), 3000);
    // Polled, because the prelude of the new connection can still carry the old name until the
    // unit has taken the rename.
    QTRY_COMPARE_WITH_TIMEOUT(link.state.friendlyName(), QByteArray("Renamed offline"), 3000);
}

void tst_NetworkConnection::stopWithHeldEditsReportsThem()
{
    auto unit = startFaultyUnit(&Sim::UnitFaults::dropAtBlock, 1); // every connection: the edit never gets through
    Link link(*unit, 300);
    QVERIFY(link.waitForPrelude());
    QSignalSpy discarded(&link.connection, &NetworkConnection::changesDiscarded);
    QSignalSpy held(&link.connection, &NetworkConnection::changesHeld);
    link.state.setLabels(Input, {{0, "Never arrives"}});
    QVERIFY(Link::waitFor(held, 1));
    QVERIFY(!link.connection.allSent());
    // No event loop has run since the wait ended, so the 20 ms reconnect timer cannot have sent
    // the block again yet.
    QCOMPARE(link.connection.heldBlockCount(), 1);
    link.connection.stop();
    // Both orders pass: the report may come before stop() returns or later from the event loop.
    QVERIFY(discarded.count() == 1 || Link::waitFor(discarded, 1));
    QCOMPARE(discarded.at(0).at(0).toInt(), 1);
    QVERIFY(link.connection.allSent());
    QCOMPARE(unit->state().label(Input, 0), QByteArray("Input 1"));
}

void tst_NetworkConnection::editNeverAcknowledgedIsGivenUpAndReported()
{
    auto unit = startFaultyUnit(&Sim::UnitFaults::dropAtBlock, 1); // every connection drops at the edit
    Link link(*unit, 300);
    QVERIFY(link.waitForPrelude());
    QSignalSpy discarded(&link.connection, &NetworkConnection::changesDiscarded);
    link.state.setLabels(Input, {{0, "Poison"}});
    QVERIFY(Link::waitFor(discarded, 1));
    // The block goes out once per connection and each connection drops on it, so the number of
    // sends equals the limit on attempts. Without that limit one such block would keep the link
    // reconnecting for ever.
    QCOMPARE(link.events.count("send INPUT LABELS:"), NetworkConnection::MaximumSendAttempts);
    QVERIFY(link.connection.allSent());
    QCOMPARE(link.connection.heldBlockCount(), 0);
    // The link itself carries on.
    QSignalSpy preludes(&link.connection, &NetworkConnection::preludeReceived);
    // This spy was made after the edit was given up, so the prelude comes from a later connection,
    // which no longer carries the block that made the unit drop.
    QVERIFY(Link::waitFor(preludes, 1));
}

void tst_NetworkConnection::missedAckClosesAndReconnects()
{
    Sim::UnitFaults faults;
    faults.noAckAfterBlocks = 0;
    faults.faultyConnections = 1;
    auto unit = startUnit(nextAddress(), 16, faults);
    // No edit is made here. A ping is due after 100 ms, and when it stays unanswered for 200 ms
    // the acknowledgement counts as missed.
    Link link(*unit, 200, 100);
    QVERIFY(link.waitForPrelude());
    QSignalSpy missed(&link.connection, &NetworkConnection::missedAck);
    QSignalSpy preludes(&link.connection, &NetworkConnection::preludeReceived);
    QSignalSpy acks(&link.connection, &NetworkConnection::receivedAck);
    QVERIFY(Link::waitFor(missed, 1));
    QVERIFY(Link::waitFor(preludes, 1));
    QVERIFY(Link::waitFor(acks, 1)); // the next ping is answered
    const int firstMiss = link.events.indexOf("missedAck");
    // The neighbours in the log fix the order: the ping goes out, its answer is missed, and only
    // then does the link close.
    QCOMPARE(link.events.at(firstMiss - 1), QString("send PING:"));
    QCOMPARE(link.events.at(firstMiss + 1), QString("disconnected"));
    QCOMPARE(missed.count(), 1);
    QCOMPARE(unit->connectionsAccepted(), 2);
}

void tst_NetworkConnection::incompatibleVersionClosesAndRetries_data()
{
    QTest::addColumn<int>("major");
    // The unit normally reports version 2.7, so 1 and 3 are the major numbers on either side of
    // it.
    QTest::newRow("older") << 1;
    QTest::newRow("newer") << 3;
}

void tst_NetworkConnection::incompatibleVersionClosesAndRetries()
{
    QFETCH(int, major);
    Sim::UnitFaults faults;
    faults.protocolMajor = major;
    faults.faultyConnections = 1;
    auto unit = startUnit(nextAddress(), 16, faults);
    Link link(*unit);
    PresenceLog log;
    log.state = &link.state;
    // Added before open(), so a presence taken from the refused connection would be logged too. A
    // single Present means that only the second connection set it.
    link.state.addListener(&log);
    // The refused connection must not signal a prelude. If it did, the wait would end after one
    // connection and the comparison with 2 below would fail.
    QVERIFY(link.waitForPrelude());
    link.state.removeListener(&log);
    QCOMPARE(unit->connectionsAccepted(), 2);
    QCOMPARE(link.events.mid(0, 4).join(", "),
             QString("disconnected, reconnected absent, disconnected, reconnected absent"));
    // Nothing of the first unit's device block reached the state.
    QCOMPARE(log.seen, QList<int>({Present}));
    QCOMPARE(stateDifference(link.state, unit->state(), 2), QString());
}

void tst_NetworkConnection::stopWhileAwaitingAckDoesNotReconnect()
{
    // The answer takes 300 ms, so the edit is still waiting for it when stop() is called.
    auto unit = startFaultyUnit(&Sim::UnitFaults::answerDelayMs, 300);
    Link link(*unit);
    QVERIFY(link.waitForPrelude());
    // Made after the prelude, so the disconnected() that belongs to the opening is not counted.
    QSignalSpy down(&link.connection, &NetworkConnection::disconnected);
    QSignalSpy discarded(&link.connection, &NetworkConnection::changesDiscarded);
    link.state.setLabels(Input, {{3, "Pending"}});
    QVERIFY(!link.connection.allSent());
    link.connection.stop();
    QVERIFY(down.count() == 1 || Link::waitFor(down, 1));
    QCOMPARE(link.state.presence(), Absent);
    // The unanswered edit is reported, not dropped in silence.
    QVERIFY(discarded.count() == 1 || Link::waitFor(discarded, 1));
    QTest::qWait(200); // ten reconnect delays
    QCOMPARE(unit->connectionsAccepted(), 1);
    // The one entry comes from the opening; a reconnection after stop() would add a second.
    QCOMPARE(link.events.count("reconnected absent"), 1);
}

void tst_NetworkConnection::loopbackOverridesAddress()
{
    Sim::UnitOptions options;
    QString error;
    // Port 0 lets the system choose a free port; unit.port() gives the real one after the start.
    QVERIFY(Sim::parseUnitSpec("address=127.0.0.1,port=0", Sim::UnitOptions(), options, &error));
    Sim::setLogEnabled(false);
    Sim::SimUnit unit(options);
    QVERIFY2(unit.start(&error), qPrintable(error));

    PatchoraState state;
    NetworkConnection connection(&state);
    // A new connection has loopback on and port 9990 by default. Loopback is left on here, unlike
    // in Link.
    QVERIFY(connection.useLoopback());
    QCOMPARE(connection.port(), 9990);
    const uint8_t elsewhere[4] = {127, 0, 0, 99}; // nothing listens there
    connection.setAddress(elsewhere);
    connection.setPort(unit.port());
    connection.setTimeoutsForTesting(2000, 20, 2000, 60000);
    QSignalSpy preludes(&connection, &NetworkConnection::preludeReceived);
    connection.open();
    QVERIFY(preludes.wait(5000));
    uint8_t back[4];
    connection.address(back);
    // The override affects where the connection goes, not what is stored: address() still returns
    // the address that was set.
    QCOMPARE(back[3], uint8_t(99));
    QCOMPARE(unit.connectionsAccepted(), 1);
}

// A link that was never opened, or was stopped, holds no edit for later: the
// caller hears at once that it will not reach the unit.
void tst_NetworkConnection::editAfterStopIsReportedDiscarded()
{
    PatchoraState state;
    NetworkConnection connection(&state);
    QSignalSpy discarded(&connection, &NetworkConnection::changesDiscarded);
    // The call to stop() makes the difference. Without it, as in editBeforeOpenReachesUnit, an
    // edit made on an unopened connection is kept.
    connection.stop();
    state.setFriendlyName("Renamed while stopped");
    // No event loop runs in this test, so the report must come from inside setFriendlyName().
    QCOMPARE(discarded.count(), 1);
    QCOMPARE(discarded.at(0).at(0).toInt(), 1);
    QVERIFY(connection.allSent());
    QCOMPARE(connection.heldBlockCount(), 0);
}

// Made before the first open() (a unit still being resolved): the edit waits
// and reaches the unit once the link is up.
void tst_NetworkConnection::editBeforeOpenReachesUnit()
{
    auto unit = startUnit(nextAddress());
    Link link(*unit);
    QSignalSpy discarded(&link.connection, &NetworkConnection::changesDiscarded);
    link.state.setFriendlyName("Named before open");
    // The link exists but waitForPrelude() has not opened it yet. The edit counts as unsent, not
    // as discarded.
    QCOMPARE(discarded.count(), 0);
    QVERIFY(!link.connection.allSent());
    QVERIFY(link.waitForPrelude());
    QTRY_COMPARE_WITH_TIMEOUT(unit->state().friendlyName(), QByteArray("Named before open"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(link.connection.allSent(), 3000);
    QCOMPARE(discarded.count(), 0);
}

void tst_NetworkConnection::editNeverSentIsReportedWhenLinkIsDestroyed()
{
    PatchoraState state;
    QList<int> discarded;
    {
        NetworkConnection connection(&state);
        // The list lives outside the inner scope, so it can still be read after the connection is
        // gone. The signal has to come from the connection's own destructor, because the QObject
        // destructor that runs after it cuts all signal connections.
        QObject::connect(&connection, &NetworkConnection::changesDiscarded, [&](int n) { discarded << n; });
        state.setFriendlyName("Never sent");
        QCOMPARE(discarded, QList<int>());
    }
    QCOMPARE(discarded, QList<int>({1}));
}

// A unit that answers one block twice in one segment: the second "ACK" must
// not pass for the answer to the block sent on the first.
void tst_NetworkConnection::secondAnswerReadWithFirstAcknowledgesNothing()
{
    Sim::UnitFaults faults;
    faults.doubleAnswers = 1;
    // The unit answers the labels twice. The first "ACK" completes them and sends the route; the
    // second is already in the same read and must be ignored. The route then gets no answer and is
    // missed after 300 ms.
    faults.noAckAfterBlocks = 1; // the second block reaches the unit, is not taken
    faults.faultyConnections = 1;
    auto unit = startUnit(nextAddress(), 16, faults);
    Link link(*unit, 300);
    QVERIFY(link.waitForPrelude());
    QSignalSpy missed(&link.connection, &NetworkConnection::missedAck);
    link.state.setLabels(Input, {{2, "First"}});
    link.state.setRoutes(Output, {{1, 9}});
    QVERIFY(Link::waitFor(missed, 1));
    // Had the second "ACK" counted, there would be two entries here and the route would have been
    // lost as if it were done.
    QCOMPARE(link.events.count("ack"), 1);
    // After the reconnection the route goes out again and is taken.
    QTRY_VERIFY_WITH_TIMEOUT(link.connection.allSent() && unit->state().route(1) == 9, 5000);
    QCOMPARE(unit->state().label(Input, 2), QByteArray("First"));
}

// Edits kept across a loss are the user's fields, applied on top of what the
// unit reports when it is back: what changed there meanwhile stays, and a
// forced unlock is not replayed.
void tst_NetworkConnection::keptEditsGoOnTopOfWhatChangedOnTheUnit()
{
    Sim::UnitFaults faults;
    faults.dropAtBlock = 1;
    faults.faultyConnections = 1;
    auto unit = startUnit(nextAddress(), 16, faults, "layout=4x4");
    Link link(*unit, 2000);
    // Reconnecting now takes 60 seconds, so the link stays down while the other client makes its
    // change. The explicit open() further down brings it back without that wait.
    link.connection.setTimeoutsForTesting(2000, 60000, 2000, 60000);
    QVERIFY(link.waitForPrelude());
    QSignalSpy held(&link.connection, &NetworkConnection::changesHeld);
    QSignalSpy discarded(&link.connection, &NetworkConnection::changesDiscarded);
    // This block is the first one and the unit drops on it, so the configuration edit is still
    // queued when the link is lost.
    link.state.setLocks(Output, {{0, ForceUnlock}});
    Configuration c;
    c.displayBorder = true;
    link.state.setConfiguration(c, BorderFlag);
    QVERIFY(Link::waitFor(held, 1));
    QCOMPARE(discarded.count(), 1); // the forced unlock
    QCOMPARE(discarded.at(0).at(0).toInt(), 1);

    // Meanwhile someone else changes the layout on the unit.
    Link panel(*unit);
    // This is the unit's second connection, and the fault applies to the first only, so the panel
    // can work undisturbed.
    QVERIFY(panel.waitForPrelude());
    Configuration other;
    other.layout = Layout3x3;
    panel.state.setConfiguration(other, LayoutFlag);
    QTRY_COMPARE_WITH_TIMEOUT(unit->state().configuration().layout, Layout3x3, 3000);
    panel.connection.stop();

    QSignalSpy preludes(&link.connection, &NetworkConnection::preludeReceived);
    link.connection.open();
    QVERIFY(Link::waitFor(preludes, 1));
    QTRY_VERIFY_WITH_TIMEOUT(link.connection.allSent() && unit->state().configuration().displayBorder, 3000);
    // The kept edit carries the border alone. Sending all of c again would have put its layout
    // over the 3x3 chosen meanwhile.
    QCOMPARE(unit->state().configuration().layout, Layout3x3);
    // The one send is the attempt before the drop; after the reconnection the unlock does not go
    // out again.
    QCOMPARE(link.events.count("send VIDEO OUTPUT LOCKS:"), 1);
    QCOMPARE(discarded.count(), 1);
}

// While the link closes after a missed acknowledgement, the block is not sent
// for sure; giving up reports it at once, before anything else.
void tst_NetworkConnection::blockStaysUnsentWhileClosingAfterMissedAck()
{
    auto unit = startFaultyUnit(&Sim::UnitFaults::noAckAfterBlocks, 0);
    Link link(*unit, 200);
    // A reconnect delay of 60 seconds keeps the link down after the miss, so no second attempt
    // gets in before stop().
    link.connection.setTimeoutsForTesting(2000, 60000, 200, 60000);
    QVERIFY(link.waitForPrelude());
    // Starts as true so that the check below also fails if the handler never runs.
    bool sentWhileClosing = true;
    // Samples allSent() during the signal itself, at the moment when the link is about to close.
    QObject::connect(&link.connection, &NetworkConnection::missedAck,
                     [&] { sentWhileClosing = link.connection.allSent(); });
    QSignalSpy missed(&link.connection, &NetworkConnection::missedAck);
    QSignalSpy discarded(&link.connection, &NetworkConnection::changesDiscarded);
    link.state.setLabels(Input, {{1, "Unanswered"}});
    QVERIFY(Link::waitFor(missed, 1));
    QVERIFY(!sentWhileClosing);
    QVERIFY(!link.connection.allSent());
    QVERIFY(!link.connection.isLinkUp());
    link.connection.stop();
    // Checked straight after stop() with no event loop in between, so the report must have been
    // made inside the call.
    QCOMPARE(discarded.count(), 1);
    // Gives the rest of the closing time to run; it must not report the same block a second time.
    QTest::qWait(50);
    QCOMPARE(discarded.count(), 1);
}

// Creates a QCoreApplication but no GUI. Sockets, timers and queued calls need its event loop.
QTEST_GUILESS_MAIN(tst_NetworkConnection)
#include "tst_networkconnection.moc"
