/*
 * Runs the command-line program as a separate process against emulated units living in this one,
 * then checks its exit status, both output streams and the unit's own state. A test starts a unit
 * on a fresh loopback address, at() turns its address and port into arguments, and run() keeps the
 * event loop turning until the program ends, without which the units could not answer. Changes are
 * judged from the unit's side or by a second run of the program, not by what the first one claims.
 * Label files live in one temporary folder shared by the tests, so their names must not clash.
 */
#include "ctlrunner.h"
#include "loopbackaddress.h"
#include "networkconnection.h"
#include "patchorastate.h"
#include "simfixture.h"
#include "unitdiscoveryservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace Patchora;
using CtlTest::run;
using SimTest::startUnit;

namespace {

// Each unit gets its own loopback address, so a unit's port 5353 is its own.
QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<8>();
}

// Puts the address and port right after the command words and everything else behind them, because
// a file name for "labels" has to follow the address. For example, {"labels", "import"} with
// {file} becomes: labels import ADDRESS --port PORT FILE.
QStringList at(const Sim::SimUnit &unit, const QStringList &command, const QStringList &rest = {})
{
    QStringList args = command;
    args << unit.address().toString() << "--port" << QString::number(unit.port());
    return args + rest;
}

// The value at a path such as "inputs/4/label" in a JSON document.
QJsonValue valueAt(const QJsonDocument &document, const QString &path)
{
    // A step that reads as a number is used as an array index from 0, so "inputs/15/label" is the
    // label of input 16, and an object key made of digits can't be reached. A missing key or index
    // gives an undefined value, and later steps keep it undefined, so a wrong path fails the
    // caller's comparison instead of crashing.
    QJsonValue v = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    for (const QString &step : path.split('/')) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        v = isIndex ? v.toArray().at(index) : v.toObject().value(step);
    }
    return v;
}

} // namespace

// tessaryctl run as its own process against emulated units on loopback.
class tst_TessaryCtl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void helpListsTheExitStatuses();
    void showPrintsEverySetting_data();
    void showPrintsEverySetting();
    void setReadsBackWithShow_data();
    void setReadsBackWithShow();
    void unlockReleasesAnotherClientsLock();
    void refusedChangeNamesTheBlock();
    void droppedLinkIsWaitedOutOrReported_data();
    void droppedLinkIsWaitedOutOrReported();
    void invalidValuesAreRefusedBeforeSending_data();
    void invalidValuesAreRefusedBeforeSending();
    void noUnitAnswers_data();
    void noUnitAnswers();
    void otherProtocolVersionIsNamed();
    void labelsTakesOptionsBeforeItsSubcommand();
    void labelsMoveFromOneUnitToAnother();
    void labelSetFromALargerModelIsRefused();
    void labelFileErrorsSendNothing_data();
    void labelFileErrorsSendNothing();
    void findAsksTheAddressDirectly_data();
    void findAsksTheAddressDirectly();
    void findWithoutAnAnswer();
    void unitTextIsShownEscaped();
    void addressesOfNoSingleHostAreRefused_data();
    void addressesOfNoSingleHostAreRefused();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void writeFile(const QString &name, const QByteArray &content);

    // The folder and all label files in it are deleted when the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_TessaryCtl::initTestCase()
{
    Patchora::registerMetaTypes();
    // Checked once up front: without the program, every run would just report status -1 with empty
    // output.
    QVERIFY2(QFile::exists(CtlTest::program()), "TESSARY_RUNTIME_DIR must name the build's bin/ folder");
    QVERIFY(m_dir.isValid());
}

// A failed check here leaves only this helper; the calling test continues, already marked as
// failed. The file is closed on return, so its content is on disk before the program is started.
void tst_TessaryCtl::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

void tst_TessaryCtl::helpListsTheExitStatuses()
{
    // The list of statuses must be in the general help and in a subcommand's help alike.
    for (const QStringList &args : {QStringList{"--help"}, QStringList{"set", "--help"}}) {
        const CtlTest::Run r = run(args);
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains("Exit status:"));
        // Matches the start of a table row, a line break, two spaces, the number and two spaces,
        // so that a digit elsewhere in the text doesn't count.
        for (int status = 0; status <= 7; ++status)
            QVERIFY2(r.out.contains(QString("\n  %1  ").arg(status)), qPrintable(r.out));
    }
    // Shows that "set --help" prints the options of set itself and not just the general help
    // again.
    QVERIFY(run({"set", "--help"}).out.contains("--unlock-view"));
    const CtlTest::Run version = run({"--version"});
    QCOMPARE(version.status, 0);
    QVERIFY(version.out.startsWith("tessaryctl "));
}

void tst_TessaryCtl::showPrintsEverySetting_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<bool>("json");
    QTest::newRow("Tessary 16, text") << 16 << false;
    QTest::newRow("Tessary 16, JSON") << 16 << true;
    QTest::newRow("Tessary 4, text") << 4 << false;
    QTest::newRow("Tessary 4, JSON") << 4 << true;
}

void tst_TessaryCtl::showPrintsEverySetting()
{
    QFETCH(int, inputs);
    QFETCH(bool, json);
    auto unit = startUnit(nextAddress(), inputs);
    // Two views follow those of the inputs, Solo and then Audio: views 17 and 18 on the larger
    // model, 5 and 6 on the smaller.
    const int outputs = inputs + 2;
    const CtlTest::Run r = run(at(*unit, {"show"}, json ? QStringList{"--json"} : QStringList{}));
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    const QString model = inputs == 16 ? "Tessary 16" : "Tessary 4";
    if (!json) {
        QVERIFY(r.out.contains("Name:            Rack A\n"));
        // The model id is not the number of inputs: the Tessary 16 has id 13, and id 16 belongs to
        // the Tessary 4.
        QVERIFY(r.out.contains(QString("Model:           %1 (model %2)\n").arg(model).arg(inputs == 16 ? 13 : 16)));
        QVERIFY(r.out.contains("Unique id:       " + QString::fromUtf8(unit->state().uniqueId()) + "\n"));
        // A typed address has no service record: what the unit runs is not known here.
        QVERIFY2(r.out.contains("Firmware:        unknown"), qPrintable(r.out));
        QVERIFY(r.out.contains(QString("Layout:          %1\n").arg(inputs == 16 ? "4x4" : "2x2")));
        QVERIFY(r.out.contains(QString("Audio source:    %1\n").arg(inputs == 16 ? "none on this model" : "input 1")));
        // The number is padded to two columns, so input 4 is looked for as three spaces, "4", two
        // spaces and "Input 4".
        QVERIFY(r.out.contains(QString("  %1  Input %2\n").arg(inputs, 2).arg(inputs)));
        QVERIFY(r.out.contains(QString("  %1  Audio\n").arg(outputs, 2)));
        // No row may follow the Audio view: 19 must be absent for 16 inputs, 7 for 4.
        QVERIFY(!r.out.contains(QString("  %1  ").arg(outputs + 1, 2)));
        return;
    }
    const QJsonDocument doc = r.json();
    QVERIFY2(doc.isObject(), qPrintable(r.out));
    const QJsonObject o = doc.object();
    QCOMPARE(o.value("name").toString(), QString("Rack A"));
    QCOMPARE(o.value("model").toString(), model);
    QCOMPARE(o.value("modelId").toInt(), int(unit->state().modelId()));
    QCOMPARE(o.value("uniqueId").toString(), QString::fromUtf8(unit->state().uniqueId()));
    QCOMPARE(o.value("firmware").toString(), QString("unknown"));
    QCOMPARE(o.value("layout").toString(), QString(inputs == 16 ? "4x4" : "2x2"));
    QVERIFY(o.value("outputFormat").isString());
    // The type is checked because toBool() would turn a missing key into false and hide its
    // absence.
    for (const char *key : {"widescreenSD", "displayBorder", "displayLabels", "displayAudioMeters", "displaySdiTally"})
        QVERIFY2(o.value(key).isBool(), key);
    if (inputs == 16) {
        // A key that is left out would be undefined, not null, so this also demands that the key
        // is present.
        QVERIFY(o.value("audioSource").isNull());
        QVERIFY(o.value("soloSource").isNull());
    } else {
        // The state counts from 0 and the program from 1. Output 5 is view 6, Audio, and output 4
        // is view 5, Solo; a route to input 0 is printed as 1.
        QCOMPARE(o.value("audioSource").toInt(), unit->state().route(5) + 1);
        QCOMPARE(o.value("soloSource").toInt(), unit->state().route(4) + 1);
    }
    const QJsonArray in = o.value("inputs").toArray();
    QCOMPARE(in.size(), inputs);
    QCOMPARE(in.first().toObject().value("number").toInt(), 1);
    QCOMPARE(in.last().toObject().value("label").toString(), QString("Input %1").arg(inputs));
    const QJsonArray views = o.value("views").toArray();
    QCOMPARE(views.size(), outputs);
    // With 18 views this is index 16, which is view 17.
    QCOMPARE(views.at(outputs - 2).toObject().value("label").toString(), QString("Solo"));
    QCOMPARE(views.last().toObject().value("number").toInt(), outputs);
    QCOMPARE(views.last().toObject().value("lock").toString(), QString("unlocked"));
}

// Each row gives the options for "set", the place in the JSON of "show" where the result must turn
// up, and the value expected there.
void tst_TessaryCtl::setReadsBackWithShow_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("name") << 16 << QStringList{"--name", "Studio 1 \u00e9"} << "name" << QVariant("Studio 1 \u00e9");
    // The longest name that is taken; the test of invalid values has the row with 64 bytes.
    QTest::newRow("name of 63 bytes") << 4 << QStringList{"--name", QString(63, 'n')} << "name"
                                      << QVariant(QString(63, 'n'));
    QTest::newRow("layout 3x3") << 16 << QStringList{"--layout", "3x3"} << "layout" << QVariant("3x3");
    QTest::newRow("layout solo") << 16 << QStringList{"--layout", "solo"} << "layout" << QVariant("solo");
    QTest::newRow("layout solo, Tessary 4") << 4 << QStringList{"--layout", "solo"} << "layout" << QVariant("solo");
    // The two models have different format words, so each is tried with one of its own.
    QTest::newRow("format 60i") << 16 << QStringList{"--format", "60i"} << "outputFormat" << QVariant("60i");
    QTest::newRow("format 1080i5994") << 4 << QStringList{"--format", "1080i5994"} << "outputFormat"
                                      << QVariant("1080i5994");
    QTest::newRow("widescreen SD") << 16 << QStringList{"--widescreen-sd", "on"} << "widescreenSD" << QVariant(true);
    QTest::newRow("border") << 16 << QStringList{"--border", "on"} << "displayBorder" << QVariant(true);
    QTest::newRow("labels") << 4 << QStringList{"--labels", "on"} << "displayLabels" << QVariant(true);
    QTest::newRow("audio meters") << 16 << QStringList{"--audio-meters", "on"} << "displayAudioMeters"
                                  << QVariant(true);
    QTest::newRow("tally") << 4 << QStringList{"--tally", "on"} << "displaySdiTally" << QVariant(true);
    QTest::newRow("audio source") << 4 << QStringList{"--audio-source", "3"} << "audioSource" << QVariant(3);
    QTest::newRow("solo source") << 4 << QStringList{"--solo-source", "4"} << "soloSource" << QVariant(4);
    // The number before "=" counts from 1 and the path from 0, hence 16 and "inputs/15". The comma
    // must not split the label.
    QTest::newRow("input label") << 16 << QStringList{"--input-label", "16=Cam, wide"} << "inputs/15/label"
                                 << QVariant("Cam, wide");
    // Covers two rules at once: the later of two labels for one input counts, and the spaces
    // around it are cut off, so " B " reads back as "B".
    QTest::newRow("input label, last one wins")
        << 4 << QStringList{"--input-label", "1=A", "--input-label", "1= B "} << "inputs/0/label" << QVariant("B");
    QTest::newRow("view label") << 16 << QStringList{"--view-label", "18=Programme audio"} << "views/17/label"
                                << QVariant("Programme audio");
    // The limit of 39 bytes applies to the label alone, without the "1=" before it.
    QTest::newRow("label of 39 bytes") << 16 << QStringList{"--view-label", "1=" + QString(39, 'v')} << "views/0/label"
                                       << QVariant(QString(39, 'v'));
}

void tst_TessaryCtl::setReadsBackWithShow()
{
    QFETCH(int, inputs);
    QFETCH(QStringList, change);
    QFETCH(QString, path);
    QFETCH(QVariant, expected);
    // Every row gets a new unit, so no row can pass on a value left by an earlier one.
    auto unit = startUnit(nextAddress(), inputs);
    const CtlTest::Run set = run(at(*unit, {"set"}, change));
    QVERIFY2(set.status == 0, qPrintable(set.err));
    QVERIFY(set.out.contains("acknowledged every change"));
    // A second process reads the value back, so it has to come from the unit and not from anything
    // "set" remembered.
    const CtlTest::Run show = run(at(*unit, {"show"}, {"--json"}));
    QCOMPARE(show.status, 0);
    QCOMPARE(valueAt(show.json(), path).toVariant(), expected);
}

void tst_TessaryCtl::unlockReleasesAnotherClientsLock()
{
    auto unit = startUnit(nextAddress());
    // Another client holds view 2.
    PatchoraState state;
    NetworkConnection holder(&state);
    holder.setUseLoopback(false);
    const quint32 a = unit->address().toIPv4Address();
    const uint8_t bytes[4] = {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)};
    holder.setAddress(bytes);
    holder.setPort(unit->port());
    // Created before open(), so the signal can't be missed.
    QSignalSpy prelude(&holder, &NetworkConnection::preludeReceived);
    holder.open();
    // The lock is requested only once the unit's prelude has arrived, when the holder's state has
    // been filled from the unit.
    QVERIFY(prelude.wait(5000));
    // Locks are numbered from 0, so 1 is view 2, the same view as "views/1" in the JSON and
    // "--unlock-view 2".
    state.setLocks(Output, {{1, Owned}});
    // The request crosses the link asynchronously, so the unit is polled until it records an
    // owner; 0 means that nobody holds the lock.
    QTRY_VERIFY_WITH_TIMEOUT(unit->state().lockOwner(1) != 0, 5000);

    // The view is Owned for its holder but must read "locked" here, because the program connects
    // as a different client.
    QCOMPARE(valueAt(run(at(*unit, {"show"}, {"--json"})).json(), "views/1/lock").toString(), QString("locked"));
    QVERIFY(run(at(*unit, {"show"})).out.contains("   2  View 2  [locked]\n"));
    // The holder is still connected at this point, so the lock is really taken from another client
    // and not freed by its leaving.
    const CtlTest::Run unlock = run(at(*unit, {"set"}, {"--unlock-view", "2"}));
    QVERIFY2(unlock.status == 0, qPrintable(unlock.err));
    QCOMPARE(unit->state().lockOwner(1), 0);
    QCOMPARE(valueAt(run(at(*unit, {"show"}, {"--json"})).json(), "views/1/lock").toString(), QString("unlocked"));
    holder.stop();
}

void tst_TessaryCtl::refusedChangeNamesTheBlock()
{
    // The configuration block is taken, the labels block refused.
    auto unit = startUnit(nextAddress(), 16, SimTest::withFault(&Sim::UnitFaults::nakEvery, 2));
    const CtlTest::Run r = run(at(*unit, {"set"}, {"--border", "on", "--input-label", "1=Refused"}));
    QCOMPARE(r.status, 4);
    QVERIFY2(r.err.contains("refused the change \"INPUT LABELS:\" (NAK)"), qPrintable(r.err));
    // One line break means that the failure is told in a single line, a rule several tests below
    // check too.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!r.out.contains("acknowledged"));
    // The first block stays applied after the second is refused; nothing is rolled back. The error
    // therefore has to name the block that failed.
    QVERIFY(unit->state().configuration().displayBorder);
    QCOMPARE(unit->state().label(Input, 0), QByteArray("Input 1"));
}

// With 1, the link fails once and the repeated attempt succeeds. The row with 0 expects the
// changes not to get through at all, so 0 does not stand for a unit without faults.
void tst_TessaryCtl::droppedLinkIsWaitedOutOrReported_data()
{
    QTest::addColumn<int>("faultyConnections");
    QTest::addColumn<QString>("wait");
    QTest::addColumn<int>("status");
    QTest::newRow("brief outage: sent again once the unit is back") << 1 << "10" << 0;
    QTest::newRow("unit does not take them in time") << 0 << "1" << 5;
}

void tst_TessaryCtl::droppedLinkIsWaitedOutOrReported()
{
    QFETCH(int, faultyConnections);
    QFETCH(QString, wait);
    QFETCH(int, status);
    Sim::UnitFaults faults;
    // The link breaks at the second block, after the first may already have been taken. This is
    // the case where the program can't know how much was applied.
    faults.dropAtBlock = 2;
    faults.faultyConnections = faultyConnections;
    auto unit = startUnit(nextAddress(), 16, faults);
    // Meanwhile the unit's layout changes; the resent changes must not undo it.
    QObject::connect(unit.get(), &Sim::SimUnit::clientDisconnected, unit.get(),
                     [&] { unit->state().setLayoutFromPanel(Layout2x2); });
    const CtlTest::Run r = run(at(*unit, {"set"}, {"--border", "on", "--input-label", "1=Kept", "--wait", wait}));
    QCOMPARE(r.status, status);
    if (status == 0) {
        QCOMPARE(r.err, QString());
        QCOMPARE(unit->state().label(Input, 0), QByteArray("Kept"));
        QVERIFY(unit->state().configuration().displayBorder);
        // Border and layout are parts of the same configuration. Had the program sent back the
        // layout it read before the drop, 2x2 would be overwritten here.
        QCOMPARE(unit->state().configuration().layout, Layout2x2);
        return;
    }
    // The wording stays open, "may not have been applied", since the border can have been taken
    // before the break. For the same reason only the label is checked below.
    QVERIFY2(r.err.contains("dropped before it acknowledged every change, and the unit did not take them within "
                            "1 second, so they may not have been applied"),
             qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(unit->state().label(Input, 0), QByteArray("Input 1"));
}

// Status 1 is for arguments that can't be understood, such as the format "1080p"; status 3 is for
// well-formed values that this unit can't take, such as "2160p25" on a Tessary 16.
void tst_TessaryCtl::invalidValuesAreRefusedBeforeSending_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // One character but two bytes in UTF-8: 32 of them make 64 bytes, over the limit of 63,
    // although a count of characters would let the name pass.
    const QString e2(QChar(0x00e9));
    QTest::newRow("name of 64 bytes") << 16 << QStringList{"--name", QString(64, 'n')} << 3 << "at most 63";
    QTest::newRow("name of 64 bytes in two-byte characters")
        << 16 << QStringList{"--name", e2.repeated(32)} << 3 << "64 bytes long in UTF-8";
    // Spaces only: the name is judged after trimming.
    QTest::newRow("empty name") << 16 << QStringList{"--name", "  "} << 3 << "The name is empty";
    QTest::newRow("name with a line break") << 16 << QStringList{"--name", "A\nB"} << 3 << "line break";
    QTest::newRow("input 17 of 16") << 16 << QStringList{"--input-label", "17=X"} << 3
                                    << "Input 17 is out of range: the Tessary 16 has inputs 1 to 16";
    QTest::newRow("input 0") << 4 << QStringList{"--input-label", "0=X"} << 3 << "Input 0 is out of range";
    QTest::newRow("input 5 of 4") << 4 << QStringList{"--input-label", "5=X"} << 3 << "inputs 1 to 4";
    // 16 inputs and the Solo and Audio views make 18, so 19 is the first number out of range.
    QTest::newRow("view 19 of 18") << 16 << QStringList{"--view-label", "19=X"} << 3 << "views 1 to 18";
    QTest::newRow("view label on the Tessary 4")
        << 4 << QStringList{"--view-label", "1=X"} << 3 << "view labels and locks of the Tessary 4";
    QTest::newRow("unlock view 0") << 16 << QStringList{"--unlock-view", "0"} << 3 << "View 0 is out of range";
    QTest::newRow("label of 40 bytes") << 16 << QStringList{"--input-label", "1=" + QString(40, 'x')} << 3
                                       << "at most 39";
    QTest::newRow("empty label") << 16 << QStringList{"--input-label", "1="} << 3 << "never cleared";
    // The message shows the expected form by example, a number, "=" and the text.
    QTest::newRow("label without number") << 16 << QStringList{"--input-label", "Camera"} << 1 << "3=Camera 3";
    QTest::newRow("audio source on the Tessary 16")
        << 16 << QStringList{"--audio-source", "1"} << 3 << "no audio source setting";
    QTest::newRow("solo source 5 of 4") << 4 << QStringList{"--solo-source", "5"} << 3
                                        << "Solo source 5 is out of range";
    QTest::newRow("source not a number") << 4 << QStringList{"--audio-source", "two"} << 1 << "input number";
    QTest::newRow("Tessary 4 format on a Tessary 16")
        << 16 << QStringList{"--format", "1080i50"} << 3
        << "has no output format \"1080i50\"; it has 50i, 60i, 50p and 60p";
    QTest::newRow("Tessary 16 format on a Tessary 4")
        << 4 << QStringList{"--format", "50i"} << 3 << "it has 1080i50, 1080i5994, 2160p25 and 2160p2997";
    QTest::newRow("unknown format word") << 16 << QStringList{"--format", "1080p"} << 1 << "not an output format";
    QTest::newRow("3x3 on a Tessary 4") << 4 << QStringList{"--layout", "3x3"} << 3 << "it has solo and 2x2";
    QTest::newRow("unknown layout") << 16 << QStringList{"--layout", "5x5"} << 1 << "not a layout";
    QTest::newRow("on/off") << 16 << QStringList{"--border", "yes"} << 1 << "on or off";
    // The border change is valid by itself, but one bad value must hold back the whole command;
    // the check of displayBorder at the end of the test is for this row.
    QTest::newRow("a good change with a bad one")
        << 16 << QStringList{"--border", "on", "--format", "2160p25"} << 3 << "no output format";
    QTest::newRow("no change") << 16 << QStringList{} << 1 << "at least one change";
    // at() has already put a valid --port on the command line, so this is the second one, and it
    // must still be refused.
    QTest::newRow("bad port") << 16 << QStringList{"--port", "70000"} << 1 << "not a TCP port";
    QTest::newRow("network settings over the network")
        << 16 << QStringList{"--dhcp", "off", "--ip-address", "10.0.0.2"} << 3
        << "network settings of the Tessary 16 cannot be changed over the network";
    QTest::newRow("serial protocol over the network")
        << 16 << QStringList{"--serial-protocol", "client"} << 3
        << "serial protocol of the Tessary 16 cannot be changed over the network";
}

void tst_TessaryCtl::invalidValuesAreRefusedBeforeSending()
{
    QFETCH(int, inputs);
    QFETCH(QStringList, change);
    QFETCH(int, status);
    QFETCH(QString, message);
    auto unit = startUnit(nextAddress(), inputs);
    // Watching both answered and ignored blocks also catches a block that the unit received but
    // did not answer.
    QSignalSpy answered(unit.get(), &Sim::SimUnit::blockAnswered);
    QSignalSpy ignored(unit.get(), &Sim::SimUnit::blockIgnored);
    const CtlTest::Run r = run(at(*unit, {"set"}, change));
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
    // Only messages with status 3 state that nothing was sent; the counts below must be 0 for
    // status 1 as well.
    if (status == 3)
        QVERIFY(r.err.contains("nothing was sent"));
    QCOMPARE(answered.count(), 0);
    QCOMPARE(ignored.count(), 0);
    QCOMPARE(unit->state().configuration().displayBorder, false);
}

void tst_TessaryCtl::noUnitAnswers_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("show") << QStringList{"show"};
    QTest::newRow("set") << QStringList{"set", "--border", "on"};
    QTest::newRow("labels export") << QStringList{"labels", "export"};
}

void tst_TessaryCtl::noUnitAnswers()
{
    QFETCH(QStringList, command);
    // A unit that accepts the connection and never finishes its prelude, and an address with nothing at all.
    auto silent = startUnit(nextAddress(), 16, SimTest::withFault(&Sim::UnitFaults::closeAfterPreludeBytes, 30));
    // No unit is started on this address; the program is pointed at the silent unit's port number
    // there.
    const QString nothing = nextAddress();
    const bool labels = command.first() == "labels";
    for (const QString &address : {silent->address().toString(), nothing}) {
        // "labels" has two command words and the others one. The address must follow them
        // directly, then the file for an export, then the remaining options, as in: set ADDRESS
        // --port PORT --wait 0.5 --border on.
        QStringList args = command.mid(0, labels ? 2 : 1);
        args << address << "--port" << QString::number(silent->port()) << "--wait"
             << "0.5";
        if (labels)
            args << path("never-written.txt");
        args += command.mid(labels ? 2 : 1);
        const CtlTest::Run r = run(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(
            r.err.contains(QString("No unit answered at %1:%2 within 0.5 seconds.").arg(address).arg(silent->port())),
            qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
    // A failed export must not leave an empty or partial file behind.
    QVERIFY(!QFile::exists(path("never-written.txt")));
}

// A unit of another protocol version is named as such at once, not after the
// whole wait as if nothing had answered.
void tst_TessaryCtl::otherProtocolVersionIsNamed()
{
    auto unit = startUnit(nextAddress(), 16, SimTest::withFault(&Sim::UnitFaults::protocolMajor, 3));
    // The wait of 20 seconds stays below the 30 that run() allows, so even a program that used all
    // of it would end normally and fail on the checks below.
    const CtlTest::Run r = run(at(*unit, {"show"}, {"--wait", "20"}));
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("speaks protocol version 3.7, which this program does not support"), qPrintable(r.err));
    // A single connection shows that the program did not keep trying after it had read the
    // version.
    QCOMPARE(unit->connectionsAccepted(), 1);
}

void tst_TessaryCtl::labelsMoveFromOneUnitToAnother()
{
    auto source = startUnit(nextAddress());
    auto target = startUnit(nextAddress());
    // The labels are picked for the file format: one with a comma, one that starts with a
    // quotation mark and one with quotation marks only further in.
    const CtlTest::Run set = run(at(*source, {"set"},
                                    {"--input-label", "2=Wide, left", "--input-label", "3=\"Quoted\" cam",
                                     "--input-label", "4=Say \"hi\"", "--view-label", "17=Solo cam"}));
    QVERIFY2(set.status == 0, qPrintable(set.err));

    const QString file = path("rack-a.txt");
    const CtlTest::Run exported = run(at(*source, {"labels", "export"}, {file}));
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // A field is quoted when it holds a comma or starts with a quotation mark, and the marks
    // inside are then doubled: "Quoted" cam is written as """Quoted"" cam". Marks further in need
    // no quoting, so Say "hi" stays as it is.
    QVERIFY(text.startsWith("Input, 1, Input 1\nInput, 2, \"Wide, left\"\nInput, 3, \"\"\"Quoted\"\" cam\"\n"
                            "Input, 4, Say \"hi\"\n"));
    QVERIFY(text.contains("\nOutput, 17, Solo cam\nOutput, 18, Audio\n"));
    // One line for each label: 16 inputs and 18 views.
    QCOMPARE(text.count('\n'), 34);

    const CtlTest::Run imported = run(at(*target, {"labels", "import"}, {file}));
    QVERIFY2(imported.status == 0, qPrintable(imported.err));
    QVERIFY(imported.out.contains("acknowledged the 34 labels"));
    for (int i = 0; i < 16; ++i)
        QCOMPARE(target->state().label(Input, i), source->state().label(Input, i));
    for (int i = 0; i < 18; ++i)
        QCOMPARE(target->state().label(Output, i), source->state().label(Output, i));
    // The loops only show that the two units agree; this compares with the text that was typed,
    // after the trip through quoting and back.
    QCOMPARE(target->state().label(Input, 2), QByteArray("\"Quoted\" cam"));
}

void tst_TessaryCtl::labelSetFromALargerModelIsRefused()
{
    auto small = startUnit(nextAddress(), 4);
    QSignalSpy answered(small.get(), &Sim::SimUnit::blockAnswered);
    writeFile("sixteen.txt", "Input, 1, Cam 1\nInput, 5, Cam 5\n");
    CtlTest::Run r = run(at(*small, {"labels", "import"}, {path("sixteen.txt")}));
    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.contains("Line 2 of") && r.err.contains("Input 5 is out of range: the Tessary 4 has inputs 1 to 4"),
             qPrintable(r.err));
    writeFile("views.txt", "Input, 1, Cam 1\n\nOutput, 1, Big\n");
    r = run(at(*small, {"labels", "import"}, {path("views.txt")}));
    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.contains("Line 3 of") && r.err.contains("names a view label, which the Tessary 4 does not take"),
             qPrintable(r.err));
    QCOMPARE(answered.count(), 0);
    QCOMPARE(small->state().label(Input, 0), QByteArray("Input 1"));
}

void tst_TessaryCtl::labelFileErrorsSendNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content"); // empty: no file is written
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "import" << QByteArray() << "missing.txt" << 6 << "Cannot read the label set";
    QTest::newRow("two fields") << "import" << QByteArray("Input, 1, A\nInput, 2\n") << "short.txt" << 6 << "Line 2 of";
    QTest::newRow("group in lower case") << "import" << QByteArray("input, 1, A\n") << "lower.txt" << 6 << "Line 1 of";
    QTest::newRow("port number 0") << "import" << QByteArray("Input, 1, A\nInput, 0, B\nOutput, x, C\n") << "zero.txt"
                                   << 6 << "nor can 1 more lines";
    QTest::newRow("no labels") << "import" << QByteArray("\n\n") << "empty.txt" << 6 << "holds no labels";
    // Status 3 and not 6: the file can be read, but a label in it is one byte over the limit of
    // 39.
    QTest::newRow("label of 40 bytes") << "import" << QByteArray("Input, 1, A\nInput, 2, " + QByteArray(40, 'x') + "\n")
                                       << "long.txt" << 3 << "Line 2 of";
    // The byte 0xFC is "ü" in Latin-1 but not valid in UTF-8, so the line is refused instead of
    // being imported with a damaged character.
    QTest::newRow("Latin-1 byte") << "import" << QByteArray("Input, 1, A\nInput, 2, Kamera \xfc\n") << "latin1.txt" << 6
                                  << "Line 2 of";
    // The length is given because the text would otherwise end at the NUL; the 18 bytes include
    // the NUL and the line break.
    QTest::newRow("NUL in a label") << "import" << QByteArray("Input, 1, Cam\0era\n", 18) << "nul.txt" << 6
                                    << "holds a NUL character";
    // The number is 2^32 + 1, which would turn into 1 if cut to 32 bits and rename the wrong
    // input.
    QTest::newRow("number past 32 bits") << "import" << QByteArray("Input, 4294967297, A\n") << "huge.txt" << 6
                                         << "far too large";
    // path(".") is the temporary folder itself, which exists but can't be read as a file.
    QTest::newRow("not a file") << "import" << QByteArray() << "." << 6 << "Cannot read the label set";
    QTest::newRow("export into a missing folder")
        << "export" << QByteArray() << "no/such/folder/out.txt" << 6 << "Cannot write the label set";
}

void tst_TessaryCtl::labelFileErrorsSendNothing()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Rows without content rely on their file not existing, so no other row may write a file of
    // the same name.
    if (!content.isEmpty())
        writeFile(file, content);
    auto unit = startUnit(nextAddress());
    QSignalSpy answered(unit.get(), &Sim::SimUnit::blockAnswered);
    const CtlTest::Run r = run(at(*unit, {"labels", command}, {path(file)}));
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
    QCOMPARE(answered.count(), 0);
    // An export needs the unit's labels and may connect before it fails on the file, so this holds
    // for imports only.
    if (command == "import")
        QCOMPARE(unit->connectionsAccepted(), 0); // refused before the unit was even asked
}

// The keys are what the unit announces about its firmware; the other columns are the verdict
// expected in the JSON and a fragment expected in the text.
void tst_TessaryCtl::findAsksTheAddressDirectly_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("firmware"); // the verdict's word
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("line"); // what the text says of it
    QTest::newRow("Tessary 16, firmware of the package")
        << 16 << "internal-version=01:00:00000000:00030007-02:00:02000000:00020101,release-version=2.1.1" << true
        << "current"
        << "2.1.1"
        << "  Firmware:         current\n";
    // The same two entries as above, swapped: they are compared as a set, so their order must not
    // matter.
    QTest::newRow("Tessary 16, the package's images in another order and case")
        << 16 << "internal-version=02:00:02000000:00020101-01:00:00000000:00030007,release-version=2.1.1" << true
        << "current"
        << "2.1.1"
        << "  Firmware:         current\n";
    // One entry differs from the first row, ending in 6 instead of 7. The release is the same, so
    // the verdict has to come from the images.
    QTest::newRow("Tessary 16, an older image")
        << 16 << "internal-version=01:00:00000000:00030006-02:00:02000000:00020101,release-version=2.1.1" << false
        << "older"
        << "2.1.1"
        << "older than the package";
    // Here the images are equal and only the release differs, so equal images alone are not enough
    // for "current".
    QTest::newRow("Tessary 16, the package's images, a later release")
        << 16 << "internal-version=01:00:00000000:00030007-02:00:02000000:00020101,release-version=8.1.2" << false
        << "newer"
        << "8.1.2"
        << "newer than the package";
    // Without internal-version there is nothing to compare, and the release number alone must not
    // lead to "newer".
    QTest::newRow("Tessary 4 with panel, versions that say nothing")
        << 4 << "smart-panel=yes,release-version=8.1.2" << false << "unknown"
        << "8.1.2"
        << "  Firmware:         unknown";
}

void tst_TessaryCtl::findAsksTheAddressDirectly()
{
    QFETCH(int, inputs);
    QFETCH(QString, keys);
    QFETCH(bool, current);
    QFETCH(QString, firmware);
    QFETCH(QString, release);
    QFETCH(QString, line);
    // Comes before parseUnitSpec(), because the specification below contains discovery keys such
    // as release-version.
    Sim::registerDiscoveryServiceKeys();
    Sim::UnitOptions options;
    QString error;
    QVERIFY2(Sim::parseUnitSpec(QString("model=%1,address=%2,port=0,name=Found Unit,id=00aa11bb22cc,%3")
                                    .arg(inputs)
                                    .arg(nextAddress(), keys),
                                Sim::UnitOptions(), options, &error),
             qPrintable(error));
    Sim::SimUnit unit(options);
    // The services are attached before start(), so the unit has them from the moment it runs.
    Sim::addDiscoveryServices(unit, false);
    QVERIFY2(unit.start(&error), qPrintable(error));
    const QString address = unit.address().toString();

    // at() is not used here: "find" gets the bare address and no port, and has to learn the rest
    // from the unit's discovery answer.
    const CtlTest::Run r = run({"find", address, "--json"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QJsonArray units = r.json().array();
    QCOMPARE(units.size(), 1);
    const QJsonObject u = units.first().toObject();
    QCOMPARE(u.value("name").toString(), QString("Found Unit"));
    QCOMPARE(u.value("model").toString(), QString(inputs == 16 ? "Tessary 16" : "Tessary 4"));
    QCOMPARE(u.value("uniqueId").toString(), QString::fromUtf8(unit.state().uniqueId()));
    QCOMPARE(u.value("address").toString(), address);
    // Only the row for the 4-input unit announces smart-panel=yes, so the number of inputs can
    // stand in for it.
    QCOMPARE(u.value("smartPanel").toBool(), inputs == 4);
    QCOMPARE(u.value("firmwareCurrent").toBool(), current);
    QCOMPARE(u.value("firmware").toString(), firmware);
    QCOMPARE(u.value("releaseVersion").toString(), release);

    const CtlTest::Run text = run({"find", address});
    QCOMPARE(text.status, 0);
    QVERIFY(text.out.startsWith("Found Unit\n"));
    QVERIFY(text.out.contains("  Address:          " + address + "\n"));
    QVERIFY2(text.out.contains(line), qPrintable(text.out));
}

void tst_TessaryCtl::labelsTakesOptionsBeforeItsSubcommand()
{
    const QString address = nextAddress();
    // Here "0.3" must be read as the value of --wait and "export" as the subcommand. Status 2
    // proves that the arguments were understood, since a usage error would give 1.
    const CtlTest::Run r = run({"labels", "--wait", "0.3", "export", address, path("never-written.txt")});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QString("No unit answered at %1").arg(address)), qPrintable(r.err));
}

void tst_TessaryCtl::findWithoutAnAnswer()
{
    const QString address = nextAddress();
    const CtlTest::Run r = run({"find", address, "--wait", "0.3", "--json"});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err, QString("tessaryctl: No unit answered at %1 within 0.3 seconds.\n").arg(address));
    // Even with --json nothing is printed, not an empty array, so a script has to look at the exit
    // status.
    QVERIFY(r.out.isEmpty());
    // A host name is a usage error: the command takes a numeric address, and status 1 sets this
    // apart from an address that doesn't answer.
    QCOMPARE(run({"find", "rack-a.local"}).status, 1);
}

// A name or label holding terminal control sequences is shown escaped, never raw.
void tst_TessaryCtl::unitTextIsShownEscaped()
{
    // ESC ]0; up to BEL is the sequence that sets a terminal's window title. The space after \x07
    // is needed, as an "A" directly behind it would be read as another digit of the escape.
    auto unit = startUnit(nextAddress(), 16, Sim::UnitFaults(), "name=Rack\x1b]0;owned\x07 A");
    const CtlTest::Run r = run(at(*unit, {"show"}));
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("Name:            Rack\\x1B]0;owned\\x07 A\n"), qPrintable(r.out));
    // Finding the escaped form above doesn't rule out a raw copy elsewhere in the output, so both
    // control characters are searched for in all of it.
    QVERIFY(!r.out.contains(QChar(0x1b)));
    QVERIFY(!r.out.contains(QChar(0x07)));
    // JSON keeps the text itself, escaped by JSON's own rules.
    const CtlTest::Run json = run(at(*unit, {"show"}, {"--json"}));
    QCOMPARE(valueAt(json.json(), "name").toString(), QString("Rack\x1b]0;owned\x07 A"));
}

void tst_TessaryCtl::addressesOfNoSingleHostAreRefused_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("why");
    QTest::newRow("find 0.0.0.0") << QStringList{"find"} << "0.0.0.0"
                                  << "0.0.0.0 is not the address of a unit";
    QTest::newRow("show broadcast") << QStringList{"show"} << "255.255.255.255"
                                    << "255.255.255.255 is the broadcast address";
    QTest::newRow("set multicast") << QStringList{"set", "--border", "on"} << "224.0.0.251"
                                   << "224.0.0.251 is a multicast address";
    QTest::newRow("find multicast") << QStringList{"find"} << "239.1.2.3"
                                    << "239.1.2.3 is a multicast address";
}

void tst_TessaryCtl::addressesOfNoSingleHostAreRefused()
{
    QFETCH(QStringList, command);
    QFETCH(QString, address);
    QFETCH(QString, why);
    QStringList args{command.first(), address};
    args += command.mid(1);
    // No unit is started. Status 1 instead of 2 shows that the address itself was refused, not
    // that 20 seconds passed without an answer.
    const CtlTest::Run r = run(args + QStringList{"--wait", "20"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(why), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.out.isEmpty());
}

// Gives the test an event loop without a display, which the sockets, the timers and the wait in
// run() depend on.
QTEST_GUILESS_MAIN(tst_TessaryCtl)
#include "tst_tessaryctl.moc"
