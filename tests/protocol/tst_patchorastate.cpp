/*
 * Drives a PatchoraState through its setters and checks two things after each scenario: the values
 * its readers return, and the text entries that a RecordingListener gathers while attached. A slot
 * ending in _data fills a table, and Qt Test runs the slot of the same base name once per row,
 * which picks the columns up by name with QFETCH. Many tests start from Fixture, which holds an
 * already present unit; the others build a bare state because the first setPresent call is part of
 * what they check. An empty list of expected calls is as much a requirement as a filled one: it
 * means that the setter had to stay silent.
 */
#include "patchorastate.h"
#include "recordinglistener.h"

#include <QtTest>

using namespace Patchora;

Q_DECLARE_METATYPE(Patchora::DeviceInfo)

namespace {

// Every argument is a plain int, so two counts in the wrong order still compile. The order after
// the model is inputs, outputs, monitors, serial ports, processing units: info(13, 4, 6, 0, 4)
// describes four serial ports and no monitors.
DeviceInfo info(int model, int inputs, int outputs, int monitors = 0, int serial = 0, int processing = 0)
{
    DeviceInfo d;
    d.modelId = model;
    d.uniqueId = "0123456789ab";
    d.inputCount = inputs;
    d.outputCount = outputs;
    d.monitoringOutputCount = monitors;
    d.serialPortCount = serial;
    d.processingUnitCount = processing;
    return d;
}

// A present unit with 4 inputs, 6 outputs, 2 monitors, 3 serial ports, and a
// listener attached after the device information so only later calls are seen.
struct Fixture {
    PatchoraState state;
    RecordingListener listener;
    explicit Fixture(int model = 16, int processing = 0)
    {
        state.setPresent(info(model, 4, 6, 2, 3, processing));
        state.addListener(&listener);
    }
    // The body runs before the members are destroyed, so the state drops its pointer while the
    // listener still exists. It also runs when a failed QCOMPARE returns early from a test.
    ~Fixture() { state.removeListener(&listener); }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration and pairs the _data slots by
// name, so renaming one of a pair means renaming the other. Each test builds its own state, so
// none depends on an earlier one.
class tst_PatchoraState : public QObject {
    Q_OBJECT

private slots:
    void freshState();
    void resizeWithDefaultLabels_data();
    void resizeWithDefaultLabels();
    void resizeKeepsRemainingPorts();
    void shrunkSerialCountDisconnectsRoutes_data();
    void shrunkSerialCountDisconnectsRoutes();
    void presenceTransitions_data();
    void presenceTransitions();
    void labels_data();
    void labels();
    void routes_data();
    void routes();
    void minimumSource_data();
    void minimumSource();
    void locksAndDirections();
    void configuration_data();
    void configuration();
    void readersOutOfRange();
    void friendlyName();
    void ioCountsOnlyForNetworkVideoRouter();
    void portStatusOnlyForInterfaceModels();
    void mappingsAndSessions();
    void addressSanitizing_data();
    void addressSanitizing();
    void listenerRegistration();
    void metaTypesRegisteredUnderQualifiedNames();
};

void tst_PatchoraState::freshState()
{
    PatchoraState s;
    QCOMPARE(s.presence(), Absent);
    QCOMPARE(s.modelId(), 0);
    // Counting from Input to Alarm relies on the enumerators between them being consecutive; a
    // group numbered after Alarm would not be covered here.
    for (int g = Input; g <= Alarm; ++g)
        QCOMPARE(s.portCount(PortGroup(g)), 0);
    QCOMPARE(s.layout(), Layout4x4);
    QCOMPARE(s.outputFormat(), Format50p);
    QCOMPARE(s.minimumSource(), 0);
    QVERIFY(!s.soloEnabled());
    // A unit with model id 0 still has a name to show, so callers of modelName get text before any
    // device was seen.
    QCOMPARE(s.modelName(), QByteArray("Corvantide Router"));
}

void tst_PatchoraState::resizeWithDefaultLabels_data()
{
    // Enum values travel through the table as int. The type in addColumn, the type streamed into
    // the row and the type in QFETCH must be the same, hence the int(...) casts in the rows.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("firstLabel");
    QTest::addColumn<QByteArray>("lastLabel");
    QTest::addColumn<int>("status");

    QTest::newRow("inputs") << int(Input) << 16 << QByteArray("Input 1") << QByteArray("Input 16") << int(Bnc);
    QTest::newRow("outputs") << int(Output) << 18 << QByteArray("Output 1") << QByteArray("Output 18") << int(Bnc);
    QTest::newRow("monitors") << int(MonitoringOutput) << 2 << QByteArray("Monitor 1") << QByteArray("Monitor 2")
                              << int(Bnc);
    QTest::newRow("serial") << int(SerialPort) << 3 << QByteArray("Remote 1") << QByteArray("Remote 3") << int(Rs422);
    QTest::newRow("processing units have no default label")
        << int(ProcessingUnit) << 2 << QByteArray() << QByteArray() << int(Bnc);
}

void tst_PatchoraState::resizeWithDefaultLabels()
{
    QFETCH(int, group);
    QFETCH(int, count);
    QFETCH(QByteArray, firstLabel);
    QFETCH(QByteArray, lastLabel);
    QFETCH(int, status);

    // Only the count of the tested group is assigned below. The conditional expression yields the
    // chosen field itself, not a copy, so the assignment after the parentheses writes into d.
    DeviceInfo d;
    d.modelId = 13;
    (group == Input              ? d.inputCount
     : group == Output           ? d.outputCount
     : group == MonitoringOutput ? d.monitoringOutputCount
     : group == SerialPort       ? d.serialPortCount
                                 : d.processingUnitCount) = count;

    PatchoraState s;
    RecordingListener l;
    s.addListener(&l);
    s.setPresent(d);
    const PortGroup g = PortGroup(group);

    // Creating the ports adds no entries for labels, routes or locks: a listener has to read all
    // port data again when it is told about presence.
    QCOMPARE(l.calls, QStringList{"presence"});
    QCOMPARE(s.portCount(g), count);
    QCOMPARE(s.label(g, 0), firstLabel);
    // Indexes start at 0 and default labels at 1: with 16 inputs the last index is 15 and its
    // label is "Input 16".
    QCOMPARE(s.label(g, unsigned(count - 1)), lastLabel);
    for (int k = 0; k < count; ++k) {
        // A new port is routed to its own index, so output 5 starts on source 5. Later tests lean
        // on this when they expect an untouched route.
        QCOMPARE(s.route(g, unsigned(k)), k);
        QCOMPARE(s.lock(g, unsigned(k)), Unlocked);
        QCOMPARE(int(s.portStatus(g, unsigned(k))), status);
        QCOMPARE(s.mapping(g, unsigned(k)), Mapping());
    }
    if (g == SerialPort)
        QCOMPARE(s.serialDirection(unsigned(count - 1)), Auto);
    s.removeListener(&l);
}

void tst_PatchoraState::resizeKeepsRemainingPorts()
{
    PatchoraState s;
    s.setPresent(info(13, 4, 6));
    s.setLabels(Input, {{1, "Camera"}, {3, "Dropped later"}});
    s.setRoutes(Output, {{0, 2}});

    // Shrinking from 4 to 2 inputs drops indexes 2 and 3. Index 1 survives with its label, and
    // output 0 keeps source 2 although only inputs 0 and 1 remain; serial routes behave
    // differently, see shrunkSerialCountDisconnectsRoutes.
    s.setPresent(info(13, 2, 6));
    QCOMPARE(s.portCount(Input), 2);
    QCOMPARE(s.label(Input, 1), QByteArray("Camera"));
    QCOMPARE(s.route(Output, 0), 2);

    s.setPresent(info(13, 4, 6));
    // Index 3 was removed and created again, so its earlier label is gone and the default text is
    // back.
    QCOMPARE(s.label(Input, 3), QByteArray("Input 4"));
}

void tst_PatchoraState::shrunkSerialCountDisconnectsRoutes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("routes"); // what each remaining port is connected to afterwards

    // Before: 4 ports, 0 to 3, 1 to itself, 2 to 0, 3 to 2.
    QTest::newRow("to 3: port 0 loses port 3") << 3 << QList<int>{0, 1, 0};
    // Of the routes 0 to 3, 1 to 1, 2 to 0 and 3 to 2, only ports 0 and 1 remain. Port 0 pointed
    // at a removed port and falls back to itself, which gives {0, 1}.
    QTest::newRow("to 2: port 0 loses port 3") << 2 << QList<int>{0, 1};
    QTest::newRow("to 1") << 1 << QList<int>{0};
    QTest::newRow("unchanged count keeps every route") << 4 << QList<int>{3, 1, 0, 2};
}

void tst_PatchoraState::shrunkSerialCountDisconnectsRoutes()
{
    QFETCH(int, count);
    QFETCH(QList<int>, routes);

    PatchoraState s;
    s.setPresent(info(13, 4, 6, 0, 4));
    // Serial routes are stored one way: sending port 0 to 3 does not send 3 back to 0, so port 3
    // can point at 2 at the same time. Port 1 is left out and stays on itself.
    s.setRoutes(SerialPort, {{0, 3}, {2, 0}, {3, 2}});
    s.setLocks(SerialPort, {{1, Locked}});
    s.setPresent(info(13, 4, 6, 0, count));

    QCOMPARE(s.portCount(SerialPort), count);
    for (int k = 0; k < count; ++k)
        QCOMPARE(s.route(SerialPort, unsigned(k)), routes.at(k));
    // With a count of 1, index 1 no longer exists and the reader answers Unlocked; with 2 or more
    // the lock has to survive the resize.
    QCOMPARE(s.lock(SerialPort, 1), count > 1 ? Locked : Unlocked);
    // Ports that come back later are new ports.
    if (count < 4) {
        s.setPresent(info(13, 4, 6, 0, 4));
        // Port 3 was routed to 2 before it was removed. Reading 3 here shows that it came back
        // with its own index as the route.
        QCOMPARE(s.route(SerialPort, 3), 3);
        QCOMPARE(s.lock(SerialPort, 3), Unlocked);
    }
}

void tst_PatchoraState::presenceTransitions_data()
{
    // A new state is Absent, which is why a leading "a" produces no entry. In "paa" the first two
    // letters each change the presence and the third does not, so two entries are expected.
    QTest::addColumn<QString>("sequence"); // p = present, a = absent, u = needs update
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("finalPresence");

    QTest::newRow("absent on absent is silent") << "a" << QStringList{} << int(Absent);
    QTest::newRow("present always announces") << "pp" << QStringList{"presence", "presence"} << int(Present);
    QTest::newRow("present then absent") << "pa" << QStringList{"presence", "presence"} << int(Absent);
    QTest::newRow("absent twice announces once") << "paa" << QStringList{"presence", "presence"} << int(Absent);
    QTest::newRow("needs update twice announces once") << "uu" << QStringList{"presence"} << int(NeedsUpdate);
    QTest::newRow("needs update to absent") << "ua" << QStringList{"presence", "presence"} << int(Absent);
}

void tst_PatchoraState::presenceTransitions()
{
    QFETCH(QString, sequence);
    QFETCH(QStringList, calls);
    QFETCH(int, finalPresence);

    PatchoraState s;
    RecordingListener l;
    s.addListener(&l);
    for (QChar c : sequence) {
        // Any letter other than p and a ends up in setNeedsUpdate, so a mistyped sequence is not
        // reported as such.
        if (c == 'p')
            s.setPresent(info(13, 16, 18));
        else if (c == 'a')
            s.setAbsent();
        else
            s.setNeedsUpdate();
    }
    QCOMPARE(l.calls, calls);
    QCOMPARE(int(s.presence()), finalPresence);
    s.removeListener(&l);
}

void tst_PatchoraState::labels_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<QByteArray>>("changes"); // "index=label"
    QTest::addColumn<QStringList>("calls");
    // This column is compared with the label of input 1, whatever group the row changes. The Alarm
    // row therefore expects the untouched "Input 2".
    QTest::addColumn<QByteArray>("label1");

    QTest::newRow("one change") << int(Input) << QList<QByteArray>{"1=Cam"} << QStringList{"labels 0 {1}"}
                                << QByteArray("Cam");
    // One setLabels call gives one entry, with the changed indexes in ascending order whatever the
    // order of the list.
    QTest::newRow("several in one set") << int(Input) << QList<QByteArray>{"3=D", "1=B", "0=A"}
                                        << QStringList{"labels 0 {0,1,3}"} << QByteArray("B");
    QTest::newRow("empty label keeps stored")
        << int(Input) << QList<QByteArray>{"1="} << QStringList{} << QByteArray("Input 2");
    QTest::newRow("same label is no change")
        << int(Input) << QList<QByteArray>{"1=Input 2"} << QStringList{} << QByteArray("Input 2");
    // The default label is not stored: only its exact text is no change.
    for (const char *lookAlike : {"Input 02", "input 2", "Input 21", "Input 2x", "Input  2", "Input", "Input 0"}) {
        QTest::addRow("default look-alike \"%s\" is a change", lookAlike)
            << int(Input) << QList<QByteArray>{QByteArray("1=") + lookAlike} << QStringList{"labels 0 {1}"}
            << QByteArray(lookAlike);
    }
    // The changes are applied one after the other: "Cam" differs from the default, then "Input 2"
    // differs from "Cam". Index 1 is reported although the label ends up as it was before the
    // call.
    QTest::newRow("back to the default text is a change") << int(Input) << QList<QByteArray>{"1=Cam", "1=Input 2"}
                                                          << QStringList{"labels 0 {1}"} << QByteArray("Input 2");
    // The fixture has inputs 0 to 3, so index 4 is skipped, and the entries after it are still
    // applied.
    QTest::newRow("out of range ignored, neighbour kept")
        << int(Input) << QList<QByteArray>{"4=X", "1=Y"} << QStringList{"labels 0 {1}"} << QByteArray("Y");
    QTest::newRow("group without ports") << int(Alarm) << QList<QByteArray>{"0=X"} << QStringList{}
                                         << QByteArray("Input 2");
    QTest::newRow("last of duplicates wins")
        << int(Input) << QList<QByteArray>{"1=X", "1=Y"} << QStringList{"labels 0 {1}"} << QByteArray("Y");
}

void tst_PatchoraState::labels()
{
    QFETCH(int, group);
    QFETCH(QList<QByteArray>, changes);
    QFETCH(QStringList, calls);
    QFETCH(QByteArray, label1);

    Fixture f;
    LabelChanges list;
    for (const QByteArray &c : changes) {
        // The split is at the first '=', so "1=" gives index 1 with an empty label, and a further
        // '=' would stay in the label.
        const int eq = c.indexOf('=');
        list.push_back({c.left(eq).toUInt(), c.mid(eq + 1)});
    }
    f.state.setLabels(PortGroup(group), list);
    QCOMPARE(f.listener.calls, calls);
    QCOMPARE(f.state.label(Input, 1), label1);
}

void tst_PatchoraState::routes_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<uint>("index");
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("route");

    // Fixture: 4 inputs, 6 outputs, 2 monitors, 3 serial ports, no processing units.
    QTest::newRow("output routed") << int(Output) << 0u << 3 << QStringList{"routes 1 {0}"} << 3;
    // Outputs take their sources from the inputs, here 0 to 3. A source of 4 is one too far and
    // the route stays 0.
    QTest::newRow("source equal to input count") << int(Output) << 0u << 4 << QStringList{} << 0;
    QTest::newRow("source equal to stored route") << int(Output) << 2u << 2 << QStringList{} << 2;
    // Without processing units the lowest source is 0, so -1 is refused for an output, while a
    // serial port accepts it as a name for itself.
    QTest::newRow("negative source below minimum") << int(Output) << 1u << -1 << QStringList{} << 1;
    // The expected 6 is not a stored route: the reader returns the index it was given when there
    // is no such port.
    QTest::newRow("output index out of range") << int(Output) << 6u << 1 << QStringList{} << 6;
    QTest::newRow("monitor routed") << int(MonitoringOutput) << 1u << 0 << QStringList{"routes 2 {1}"} << 0;
    QTest::newRow("serial -1 means itself") << int(SerialPort) << 2u << -1 << QStringList{} << 2;
    QTest::newRow("serial connected") << int(SerialPort) << 0u << 2 << QStringList{"routes 3 {0}"} << 2;
    // Serial ports connect among themselves, so the limit is the serial count of 3 and not the 4
    // inputs.
    QTest::newRow("serial source out of range") << int(SerialPort) << 0u << 3 << QStringList{} << 0;
    QTest::newRow("serial negative source") << int(SerialPort) << 0u << -2 << QStringList{} << 0;
    QTest::newRow("input group not routable") << int(Input) << 0u << 1 << QStringList{} << 0;
}

void tst_PatchoraState::routes()
{
    QFETCH(int, group);
    QFETCH(uint, index);
    QFETCH(int, source);
    QFETCH(QStringList, calls);
    QFETCH(int, route);

    Fixture f;
    f.state.setRoutes(PortGroup(group), {{index, source}});
    QCOMPARE(f.listener.calls, calls);
    QCOMPARE(f.state.route(PortGroup(group), index), route);
}

void tst_PatchoraState::minimumSource_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("processingUnits");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("no processing units") << 13 << 0 << 0 << -1 << false;
    // Processing units are addressed with negative sources, so two units allow -2 and -1, and -3
    // is refused. Model 17 stops at -1 even with five units.
    QTest::newRow("two processing units") << 13 << 2 << -2 << -2 << true;
    QTest::newRow("below the processing units") << 13 << 2 << -2 << -3 << false;
    QTest::newRow("network video router") << 17 << 5 << -1 << -1 << true;
    QTest::newRow("network video router below -1") << 17 << 5 << -1 << -2 << false;
}

void tst_PatchoraState::minimumSource()
{
    QFETCH(int, model);
    QFETCH(int, processingUnits);
    QFETCH(int, minimum);
    QFETCH(int, source);
    QFETCH(bool, accepted);

    Fixture f(model, processingUnits);
    QCOMPARE(f.state.minimumSource(), minimum);
    f.state.setRoutes(Output, {{0, source}});
    // The comparison works because output 0 starts on route 0 and no row uses 0 as its source.
    // With a source of 0, a refused change would look accepted.
    QCOMPARE(f.state.route(Output, 0) == source, accepted);
}

void tst_PatchoraState::locksAndDirections()
{
    Fixture f;
    // Output 1 is already unlocked and index 9 is beyond the six outputs, so only 0 and 5 count as
    // changed. The lock on an input in the next call is dropped without an entry.
    f.state.setLocks(Output, {{0, Owned}, {1, Unlocked}, {9, Locked}, {5, Locked}});
    f.state.setLocks(Input, {{0, Locked}});
    // Port 1 already has Auto and port 7 does not exist, which leaves {0}.
    f.state.setSerialDirections({{0, Control}, {1, Auto}, {7, Slave}});
    // The extra parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping and would split the macro argument at the comma.
    QCOMPARE(f.listener.calls, (QStringList{"locks 1 {0,5}", "directions {0}"}));
    QCOMPARE(f.state.lock(Output, 5), Locked);
    QCOMPARE(f.state.lock(Input, 0), Unlocked);
    QCOMPARE(f.state.serialDirection(0), Control);

    // Directions are frozen while the unit needs an update (it has no serial ports then).
    f.state.setNeedsUpdate();
    // Clears what setNeedsUpdate may have recorded, so that the check below sees only what
    // setSerialDirections adds.
    f.listener.calls.clear();
    f.state.setSerialDirections({{0, Slave}});
    QVERIFY(f.listener.calls.isEmpty());
}

void tst_PatchoraState::configuration_data()
{
    QTest::addColumn<int>("model");
    // The flags select which settings of the Configuration are taken, and the model decides
    // whether they are taken at all: models 0 and 8 announce nothing for the flags given here.
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("solo only") << 13 << uint(SoloFlag) << QStringList{"solo"};
    QTest::newRow("4-input model") << 16 << uint(LayoutFlag | BorderFlag) << QStringList{"layout", "border"};
    QTest::newRow("other model") << 0 << uint(SoloFlag) << QStringList{};
    QTest::newRow("router model") << 8 << uint(LayoutFlag) << QStringList{};
    QTest::newRow("no flags") << 13 << 0u << QStringList{};
    QTest::newRow("take-mode bit alone") << 13 << 0x004u << QStringList{};
    // 0x1FF sets nine bits but only eight entries follow, because bit 0x004 announces nothing. The
    // entries come in this order within a single setConfiguration call.
    QTest::newRow("all, in fixed order") << 13 << 0x1FFu
                                         << QStringList{"layout", "outputFormat",  "solo",        "widescreen",
                                                        "border", "displayLabels", "audioMeters", "tally"};
}

void tst_PatchoraState::configuration()
{
    QFETCH(int, model);
    QFETCH(uint, flags);
    QFETCH(QStringList, calls);

    Fixture f(model);
    Configuration c;
    c.layout = Layout2x2;
    c.soloEnabled = true;
    c.displayBorder = true;
    f.state.setConfiguration(c, flags);
    QCOMPARE(f.listener.calls, calls);
    QCOMPARE(f.state.soloEnabled(), bool(calls.contains("solo")));
    // The configuration passed in always holds Layout2x2. When the flag is missing or the model
    // does not take it, the state must still report its initial Layout4x4.
    QCOMPARE(f.state.layout(), calls.contains("layout") ? Layout2x2 : Layout4x4);

    // Unchanged values are announced again.
    f.listener.calls.clear();
    f.state.setConfiguration(c, flags);
    QCOMPARE(f.listener.calls, calls);
}

void tst_PatchoraState::readersOutOfRange()
{
    Fixture f;
    // Reading beyond the range is allowed and gives a neutral value: the index itself for a route,
    // an empty label, Unlocked, Auto, or a default Session. The status is NoInterface, so a port
    // that does not exist can be told from a new one, which reports Bnc on the models tested
    // above.
    QCOMPARE(f.state.route(Output, 99), 99);
    QCOMPARE(f.state.label(Output, 99), QByteArray());
    QCOMPARE(f.state.lock(Output, 99), Unlocked);
    QCOMPARE(f.state.portStatus(Output, 99), NoInterface);
    QCOMPARE(f.state.serialDirection(5), Auto);
    QCOMPARE(f.state.portCount(NoGroup), 0);
    QCOMPARE(f.state.label(NoGroup, 0), QByteArray());
    QCOMPARE(f.state.session(0, 0), Session());
    QCOMPARE(f.state.sessionCount(2), 0);
    QCOMPARE(f.state.session(-1, 0), Session());
}

void tst_PatchoraState::friendlyName()
{
    Fixture f;
    // Three calls give one entry: the second repeats the stored name and the third is empty, which
    // leaves the name alone instead of clearing it.
    f.state.setFriendlyName("Rack A");
    f.state.setFriendlyName("Rack A");
    f.state.setFriendlyName("");
    QCOMPARE(f.listener.calls, QStringList{"name"});
    QCOMPARE(f.state.friendlyName(), QByteArray("Rack A"));

    f.state.setNeedsUpdate(); // keeps the name
    QCOMPARE(f.state.friendlyName(), QByteArray("Rack A"));
    f.state.setAbsent(); // clears it, and the configuration stays
    QCOMPARE(f.state.friendlyName(), QByteArray());
    QCOMPARE(f.state.uniqueId(), QByteArray());
    QCOMPARE(f.state.portCount(Input), 0);
}

void tst_PatchoraState::ioCountsOnlyForNetworkVideoRouter()
{
    Fixture tessary(13);
    tessary.state.setIoCounts(8, 8);
    QCOMPARE(tessary.state.portCount(Input), 4);

    Fixture router(17);
    router.state.setIoCounts(0, 0);
    // A count of 0 means "leave as it is", and 4 and 6 are the counts the fixture already has, so
    // neither call is announced.
    router.state.setIoCounts(4, 6);
    QVERIFY(router.listener.calls.isEmpty());
    // Inputs grow from 4 to 8 while the 0 keeps the 6 outputs. The four added inputs get default
    // labels, and the single entry "ioCounts" covers them.
    router.state.setIoCounts(8, 0);
    QCOMPARE(router.listener.calls, QStringList{"ioCounts"});
    QCOMPARE(router.state.portCount(Input), 8);
    QCOMPARE(router.state.portCount(Output), 6);
    QCOMPARE(router.state.label(Input, 7), QByteArray("Input 8"));
}

void tst_PatchoraState::portStatusOnlyForInterfaceModels()
{
    Fixture tessary(13);
    tessary.state.setPortStatus(Input, {{0, Optical}});
    QCOMPARE(tessary.state.portStatus(Input, 0), Bnc);

    Fixture router(9);
    // Input 1 already reports Bnc, so only 0 and 2 are in the set. Model 13 above ignores the same
    // kind of call and keeps its status.
    router.state.setPortStatus(Input, {{0, Optical}, {1, Bnc}, {2, Thunderbolt}});
    QCOMPARE(router.listener.calls, QStringList{"status 0 {0,2}"});
}

void tst_PatchoraState::mappingsAndSessions()
{
    Fixture f;
    // An empty Mapping equals what a new port holds, so index 1 is no change. Serial ports take no
    // mappings, and the next call leaves no entry.
    f.state.setMappings(Input, {{0, Mapping("10.0.0.1", 5)}, {1, Mapping()}});
    f.state.setMappings(SerialPort, {{0, Mapping("10.0.0.1", 5)}});
    f.state.setSessions(1, {Session("10.0.0.2", 3, "rx"), Session()});
    // Sessions are announced even when the list is the same as before. The new list replaces the
    // old one, which is why sessionCount stays at 2 after two calls.
    f.state.setSessions(1, {Session("10.0.0.2", 3, "rx"), Session()});
    f.state.setSessions(7, {Session()});
    QCOMPARE(f.listener.calls, (QStringList{"mappings 0 {0}", "sessions 1", "sessions 1"}));
    QCOMPARE(f.state.mapping(Input, 0).address, QByteArray("10.0.0.1"));
    QCOMPARE(f.state.sessionCount(1), 2);
    QCOMPARE(f.state.session(1, 0).detail, QByteArray("rx"));
}

void tst_PatchoraState::addressSanitizing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("valid") << QByteArray("192.168.1.20") << QByteArray("192.168.1.20");
    QTest::newRow("zeros") << QByteArray("0.0.0.0") << QByteArray("0.0.0.0");
    QTest::newRow("255") << QByteArray("255.255.255.255") << QByteArray("255.255.255.255");
    QTest::newRow("256") << QByteArray("1.2.3.256") << QByteArray("0.0.0.0");
    QTest::newRow("empty") << QByteArray() << QByteArray("0.0.0.0");
    QTest::newRow("three groups") << QByteArray("1.2.3") << QByteArray("0.0.0.0");
    QTest::newRow("five groups") << QByteArray("1.2.3.4.5") << QByteArray("0.0.0.0");
    QTest::newRow("four digits") << QByteArray("1.2.3.0004") << QByteArray("0.0.0.0");
    QTest::newRow("empty group") << QByteArray("1..3.4") << QByteArray("0.0.0.0");
    QTest::newRow("trailing dot") << QByteArray("1.2.3.4.") << QByteArray("0.0.0.0");
    QTest::newRow("letters") << QByteArray("a.b.c.d") << QByteArray("0.0.0.0");
    QTest::newRow("blank") << QByteArray("1.2.3.4 ") << QByteArray("0.0.0.0");
}

void tst_PatchoraState::addressSanitizing()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    // The check happens in the constructors of both types, so the address is already replaced
    // before it reaches a setter.
    QCOMPARE(Mapping(text, 1).address, stored);
    QCOMPARE(Session(text, 1, "").address, stored);
}

void tst_PatchoraState::listenerRegistration()
{
    PatchoraState s;
    RecordingListener a, b;
    s.addListener(&a);
    s.addListener(&b);
    // Registering a twice is not filtered out: one setPresent reaches it twice and b once.
    s.addListener(&a);
    s.setPresent(info(13, 1, 1));
    QCOMPARE(a.calls.size(), 2);
    QCOMPARE(b.calls.size(), 1);

    s.removeListener(&a);
    s.removeListener(&a);
    s.removeListener(&a); // not registered any more: nothing happens
    s.setPresent(info(13, 1, 1));
    // The count of a stays at 2 while b goes from 1 to 2, so removing a leaves the other
    // registration intact.
    QCOMPARE(a.calls.size(), 2);
    QCOMPARE(b.calls.size(), 2);
    // Locals are destroyed in reverse order, b before s, so the pointer has to be taken out of the
    // state first.
    s.removeListener(&b);
}

void tst_PatchoraState::metaTypesRegisteredUnderQualifiedNames()
{
    // Must come before the lookups, which search by text. The names carry the namespace because a
    // type registered as plain "ChangeSet" would not be found under "Patchora::ChangeSet".
    registerMetaTypes();
    for (const char *name : {"Patchora::PortGroup", "Patchora::ChangeSet", "Patchora::LayoutId",
                             "Patchora::OutputFormat", "Patchora::SerialProtocol"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    // The name and the C++ type have to lead to the same id, or a value stored under one could not
    // be read through the other.
    QCOMPARE(QMetaType::type("Patchora::ChangeSet"), qMetaTypeId<Patchora::ChangeSet>());
}

// This main creates no application object, so tests added here cannot rely on an event loop. The
// moc include after it is needed because the Q_OBJECT class is defined in a source file and not in
// a header.
QTEST_APPLESS_MAIN(tst_PatchoraState)
#include "tst_patchorastate.moc"
