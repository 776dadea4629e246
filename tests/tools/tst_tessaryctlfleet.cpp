// tessaryctl backup, restore and apply, run as their own process against
// emulated units on loopback, each unit on its own address and port 9990.

#include "ctlrunner.h"
#include "loopbackaddress.h"
#include "patchorastate.h"
#include "simfixture.h"
#include "unitdiscoveryservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace Patchora;
using CtlTest::run;

namespace {

// Each unit with an id of its own, unless its emulator options name one.
std::unique_ptr<Sim::SimUnit> startUnit(int inputs, const QString &spec = QString())
{
    // Counts through the whole run, so units of different tests get different ids too. The number
    // is padded to six digits: the first unit has id=7c2e0d000001.
    static int serial = 0;
    const QString id = QString("id=7c2e0d%1").arg(++serial, 6, 10, QChar('0'));
    // The caller's options come last, so an id among them follows the generated one and takes its
    // place. With inputs 4 and "name=Desk" the first unit's options are
    // "port=9990,id=7c2e0d000001,name=Desk".
    return SimTest::startUnit(TestSupport::nextLoopbackAddress<24>(), inputs, Sim::UnitFaults(),
                              "port=9990," + id + (spec.isEmpty() ? QString() : "," + spec));
}

QString addressOf(const Sim::SimUnit &unit)
{
    return unit.address().toString();
}

// Every block a unit answered but the keep-alive: what clients changed.
struct EditLog {
    // The connection keeps a pointer to this log, so the log must not be copied or moved while the
    // unit can still answer. Declare it after its unit, and only once the setup whose blocks
    // should not count is done.
    explicit EditLog(Sim::SimUnit &unit)
    {
        // The unit is also the context object, so the connection ends with the unit.
        QObject::connect(&unit, &Sim::SimUnit::blockAnswered, &unit, [this](int, const QByteArray &header, bool) {
            if (header != "PING:")
                headers << QString::fromLatin1(header);
        });
    }
    QStringList headers;
};

// The document without its "unit:" line, which says where it was made.
QString settingsPart(const QString &document)
{
    // Splitting and joining on the same character leaves the other lines as they were, blank ones
    // and a final line break included, so two documents can be compared as text.
    QStringList lines = document.split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith("unit:"); }),
                lines.end());
    return lines.join('\n');
}

} // namespace

class tst_TessaryCtlFleet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void backupRestoreRoundTrip_data();
    void backupRestoreRoundTrip();
    void dryRunSendsNothing();
    void secondApplySendsNothing();
    void unitsNotFoundAreCounted();
    void brokenFilesNameTheirPlace_data();
    void brokenFilesNameTheirPlace();
    void unitReachedTwiceIsRefused();
    void filesThatAreNoFiles();
    void restoreOntoTheOtherModel();
    void backupToStandardOutput();
    void networkSettingsAreSkippedOverTheNetwork();
    void findAsksEveryAddressOfARange();
    void rangesThatAreNotAsked_data();
    void rangesThatAreNotAsked();
    void watchReportsChangesAndReturns();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The checks in here return from this helper only. A failure marks the test as failed, but the
    // calling test runs on.
    void writeFile(const QString &name, const QByteArray &content);
    QString readFile(const QString &name) const;
    QTemporaryDir m_dir;
};

void tst_TessaryCtlFleet::initTestCase()
{
    // If a check in here fails, QtTest runs none of the test functions, so a missing program is
    // reported once and not by every test.
    registerMetaTypes();
    QVERIFY2(QFile::exists(CtlTest::program()), "TESSARY_RUNTIME_DIR must name the build's bin/ folder");
    QVERIFY(m_dir.isValid());
}

void tst_TessaryCtlFleet::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed, and so flushed, when it goes out of scope. The content is on disk before
    // the caller starts the command that reads it.
    QCOMPARE(file.write(content), qint64(content.size()));
}

QString tst_TessaryCtlFleet::readFile(const QString &name) const
{
    QFile file(path(name));
    // A file that cannot be opened reads as empty. Two such files would compare equal, so the
    // callers check first that the commands writing them succeeded.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void tst_TessaryCtlFleet::backupRestoreRoundTrip_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("spec");
    // The labels are ones that plain YAML would misread: NO can be taken for a boolean and 1.10
    // for a number, which would lose its last zero. They must come back as the same text.
    QTest::newRow("Tessary 16") << 16
                                << "name=Rack A-01,input-labels=Cam 1|NO|1.10,output-labels=Wide|Tight,layout=3x3,"
                                   "format=50i,border=true,widescreen=true";
    // More labels that need quoting: a colon with a space marks a key, blanks alone are dropped,
    // and # can start a comment.
    QTest::newRow("Tessary 4") << 4 << "name=Desk,input-labels=Cam: 1|  |#3,format=2160p25,display-labels=true";
}

void tst_TessaryCtlFleet::backupRestoreRoundTrip()
{
    QFETCH(int, inputs);
    QFETCH(QString, spec);
    auto source = startUnit(inputs, spec);
    // The same model as the source but with default settings, so that every setting can be taken
    // over and none is skipped.
    auto target = startUnit(inputs);
    const QString file = path(QString("round-%1.yaml").arg(inputs));
    const CtlTest::Run backup = run({"backup", addressOf(*source), file});
    QVERIFY2(backup.status == 0, qPrintable(backup.err));
    const CtlTest::Run restore = run({"restore", addressOf(*target), file});
    QVERIFY2(restore.status == 0, qPrintable(restore.err));
    QVERIFY(restore.out.contains("took every change"));
    const QString second = path(QString("round-%1-b.yaml").arg(inputs));
    QCOMPARE(run({"backup", addressOf(*target), second}).status, 0);
    // readFile() wants a name relative to the temporary folder, hence the folder is cut off again.
    // The "unit:" lines are left out because source and target are different units.
    QCOMPARE(settingsPart(readFile(QFileInfo(second).fileName())), settingsPart(readFile(QFileInfo(file).fileName())));
    QCOMPARE(target->state().friendlyName(), source->state().friendlyName());
    // The documents could agree and still both leave something out, so the states of the two units
    // are compared directly as well.
    QVERIFY(target->state().configuration() == source->state().configuration());
    // Restoring the same document again finds nothing to send.
    EditLog log(*target);
    // The log was attached after the first restore, so it holds only what this second one sends.
    const CtlTest::Run again = run({"restore", addressOf(*target), file});
    QCOMPARE(again.status, 0);
    QVERIFY2(again.out.contains("changes 0 settings"), qPrintable(again.out));
    QCOMPARE(log.headers, QStringList());
}

void tst_TessaryCtlFleet::dryRunSendsNothing()
{
    auto unit = startUnit(16);
    EditLog log(*unit);
    writeFile("dry.yaml", "tessary-settings: 1\nname: Renamed\nvideo: {border: on, layout: 2x2}\n"
                          "labels: {inputs: {3: Cam 3}}\n");
    const CtlTest::Run restore = run({"restore", addressOf(*unit), path("dry.yaml"), "--dry-run"});
    QVERIFY2(restore.status == 0, qPrintable(restore.err));
    // The four settings are the name, the border, the layout and the label of input 3.
    QVERIFY2(restore.out.contains("would change 4 settings"), qPrintable(restore.out));
    QVERIFY(restore.out.contains("labels.inputs.3: \"Input 3\" -> \"Cam 3\""));
    writeFile("dry-fleet.yaml", QString("tessary-fleet: 1\nunits:\n  - match: {address: %1}\n    settings: dry.yaml\n")
                                    .arg(addressOf(*unit))
                                    .toUtf8());
    // The same document by way of a fleet file: the entry has to report the same four changes,
    // again without sending any.
    const CtlTest::Run apply = run({"apply", path("dry-fleet.yaml"), "--dry-run", "--json"});
    QVERIFY2(apply.status == 0, qPrintable(apply.err));
    const QJsonObject result = apply.json().object().value("units").toArray().at(0).toObject();
    QCOMPARE(result.value("status").toString(), QString("changed"));
    QCOMPARE(result.value("changes").toArray().size(), 4);
    // The log was attached before both runs, so this covers restore and apply together. Only the
    // keep-alive is left out of it.
    QCOMPARE(log.headers, QStringList());
    QCOMPARE(unit->state().friendlyName(), QByteArray("Rack A"));
}

void tst_TessaryCtlFleet::secondApplySendsNothing()
{
    auto a = startUnit(16);
    auto b = startUnit(4);
    auto c = startUnit(16);
    // A settings file without a version line, used by the third entry. It lies in the same folder
    // as the fleet file, which names it without a path.
    writeFile("rack-c.yaml", "name: Rack C\nlabels: {views: {1: Multiview Left}}\n");
    // Three ways for an entry to meet the defaults: the first adds keys of its own, the second
    // overrides one default, and the third takes its settings from another file.
    writeFile("fleet.yaml", QString("tessary-fleet: 1\n"
                                    "defaults:\n  video: {border: on, labels: on}\n"
                                    "units:\n"
                                    "  - match: {address: %1}\n    name: Rack A-01\n    labels: {inputs: {1: Cam 1}}\n"
                                    "  - match: {address: %2}\n    name: Desk\n    video: {border: off}\n"
                                    "  - match: {address: %3}\n    settings: rack-c.yaml\n")
                                .arg(addressOf(*a), addressOf(*b), addressOf(*c))
                                .toUtf8());
    // Two jobs for three units, so there are more units than jobs and all three must still be
    // done.
    const CtlTest::Run first = run({"apply", path("fleet.yaml"), "--jobs", "2"});
    QVERIFY2(first.status == 0, qPrintable(first.err + first.out));
    QVERIFY2(first.out.contains("3 units: 3 changed"), qPrintable(first.out));
    QCOMPARE(a->state().friendlyName(), QByteArray("Rack A-01"));
    QCOMPARE(a->state().label(Input, 0), QByteArray("Cam 1"));
    QVERIFY(a->state().configuration().displayBorder && a->state().configuration().displayLabels);
    // The entry's own key wins over the defaults.
    QVERIFY(!b->state().configuration().displayBorder && b->state().configuration().displayLabels);
    // The views of a document are the outputs in the unit's state, and view 1 is index 0.
    QCOMPARE(c->state().label(Output, 0), QByteArray("Multiview Left"));
    // Attached only now, so that the blocks of the first apply are not counted against the second.
    EditLog logA(*a), logB(*b), logC(*c);
    const CtlTest::Run second = run({"apply", path("fleet.yaml"), "--json"});
    QVERIFY2(second.status == 0, qPrintable(second.err));
    for (const QJsonValue &u : second.json().object().value("units").toArray())
        QCOMPARE(u.toObject().value("status").toString(), QString("unchanged"));
    // Status "unchanged" is what the command says; the empty logs show that the units really
    // received no edit.
    QCOMPARE(logA.headers + logB.headers + logC.headers, QStringList());
}

void tst_TessaryCtlFleet::unitsNotFoundAreCounted()
{
    auto a = startUnit(16);
    // An address that is taken from the same source as those of the units but has no unit started
    // on it.
    const QString nobody = TestSupport::nextLoopbackAddress<24>();
    writeFile("missing.yaml", QString("tessary-fleet: 1\nunits:\n"
                                      "  - match: {address: %1}\n    name: Here\n"
                                      "  - match: {address: %2}\n    name: Gone\n")
                                  .arg(addressOf(*a), nobody)
                                  .toUtf8());
    const CtlTest::Run r = run({"apply", path("missing.yaml"), "--wait", "1"});
    // The unit that is there still gets its name, as the last check shows. The missing one is
    // reported in the output and again in the error text.
    QCOMPARE(r.status, 8);
    QVERIFY2(r.out.contains(nobody + ": not found"), qPrintable(r.out));
    QVERIFY(r.err.contains("address " + nobody));
    QCOMPARE(a->state().friendlyName(), QByteArray("Here"));
}

void tst_TessaryCtlFleet::brokenFilesNameTheirPlace_data()
{
    // Each message starts with line and column, both counted from 1. An unknown key is reported
    // where the key starts and a bad value where the value starts.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // The content is written as a QByteArray because QtTest stores a bare literal as a QString,
    // which would not match the column's type.
    QTest::newRow("unknown key") << "restore" << QByteArray("name: A\ncolour: red\n") << ":2:1: unknown key \"colour\"";
    QTest::newRow("unknown video key") << "restore" << QByteArray("video:\n  border: on\n  glow: on\n")
                                       << ":3:3: unknown key \"video.glow\"";
    // YAML 1.1 reads yes as a boolean, but only on and off are taken here. In "video: {border:
    // yes}" the key ends before column 15 and the value starts at 17.
    QTest::newRow("on/off") << "restore" << QByteArray("video: {border: yes}\n")
                            << ":1:17: video.border takes on or off, not \"yes\"";
    QTest::newRow("layout word") << "restore" << QByteArray("video: {layout: 5x5}\n") << ":1:17: video.layout";
    QTest::newRow("port number") << "restore" << QByteArray("labels:\n  inputs: {one: Cam}\n")
                                 << ":2:12: labels.inputs takes port numbers from 1";
    QTest::newRow("label too long") << "restore"
                                    << "labels: {views: {2: " + QByteArray(40, 'x') + "}}\n"
                                    << ":1:21: labels.views.2 is 40 bytes long";
    QTest::newRow("name is a map") << "restore" << QByteArray("name: {a: b}\n") << ":1:7: name takes a value";
    QTest::newRow("twice") << "restore" << QByteArray("name: A\nname: B\n") << ":2:1: the document name is given twice";
    QTest::newRow("version") << "restore" << QByteArray("tessary-settings: 2\n") << ":1:19: tessary-settings 2";
    QTest::newRow("not YAML") << "restore" << QByteArray("video: {border: on\n") << ":2:1:";
    QTest::newRow("empty fleet file") << "apply" << QByteArray("# only a comment\n") << ":1:1: a fleet file starts";
    QTest::newRow("fleet without version") << "apply" << QByteArray("units: []\n") << ":1:1: a fleet file starts";
    // Column 33 is the second key, name: the first one alone would have been a valid match.
    QTest::newRow("match by two") << "apply"
                                  << QByteArray("tessary-fleet: 1\nunits:\n  - match: {address: 127.0.0.1, "
                                                "name: A}\n")
                                  << ":3:33: match takes one of";
    QTest::newRow("no match") << "apply" << QByteArray("tessary-fleet: 1\nunits:\n  - name: A\n")
                              << ":3:5: a unit entry needs a match";
    // The error stands at the second entry and names the line of the first, so both places can be
    // found from one message.
    QTest::newRow("same unit twice") << "apply"
                                     << QByteArray("tessary-fleet: 1\nunits:\n  - match: {address: 127.0.0.1}\n"
                                                   "  - match: {address: 127.0.0.1}\n")
                                     << ":4:12: address 127.0.0.1 is matched by the entry of line 3";
    QTest::newRow("missing settings file") << "apply"
                                           << QByteArray("tessary-fleet: 1\nunits:\n  - match: {address: 127.0.0.1}\n"
                                                         "    settings: nowhere.yaml\n")
                                           << ":4:15: Cannot read";
    // The list of units is empty, so no entry uses the defaults. They must be checked all the
    // same.
    QTest::newRow("bad value in defaults")
        << "apply" << QByteArray("tessary-fleet: 1\ndefaults: {video: {tally: 1}}\nunits: []\n")
        << ":2:27: video.tally takes on or off";
}

void tst_TessaryCtlFleet::brokenFilesNameTheirPlace()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    auto unit = startUnit(16);
    // Attached before the command runs, since the file must be refused before any edit reaches the
    // unit.
    EditLog log(*unit);
    writeFile("broken.yaml", content);
    const QStringList args = command == "restore" ? QStringList{"restore", addressOf(*unit), path("broken.yaml")}
                                                  : QStringList{"apply", path("broken.yaml")};
    const CtlTest::Run r = run(args);
    // Every row ends with the same status, whichever command read the file and whatever is wrong
    // with it.
    QCOMPARE(r.status, 6);
    QVERIFY2(r.err.contains(path("broken.yaml") + message) || r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.err.contains("nothing was sent"));
    QCOMPARE(log.headers, QStringList());
}

void tst_TessaryCtlFleet::unitReachedTwiceIsRefused()
{
    // Two addresses, one unit id: as a unit reached over two links would be.
    auto a = startUnit(16, "id=7c2e0dffffff");
    // The id given here takes the place of the generated one. The addresses differ, so the file
    // alone does not show the clash; it takes the ids of the units to see it.
    auto b = startUnit(16, "id=7c2e0dffffff");
    EditLog logA(*a), logB(*b);
    writeFile("twice.yaml", QString("tessary-fleet: 1\nunits:\n"
                                    "  - match: {address: %1}\n    name: One\n"
                                    "  - match: {address: %2}\n    name: Two\n")
                                .arg(addressOf(*a), addressOf(*b))
                                .toUtf8());
    const CtlTest::Run r = run({"apply", path("twice.yaml")});
    QCOMPARE(r.status, 6);
    QVERIFY2(r.err.contains("entries of lines 3 and 5"), qPrintable(r.err));
    QVERIFY(r.err.contains("nothing was sent"));
    // Neither unit may be changed, not even the one whose entry comes first.
    QCOMPARE(logA.headers + logB.headers, QStringList());
}

void tst_TessaryCtlFleet::filesThatAreNoFiles()
{
    // A FIFO and a device where a document is expected: refused at once, never read.
    auto unit = startUnit(16);
    EditLog log(*unit);
    const QString fifo = path("fifo.yaml");
    // An ordinary open of a FIFO for reading blocks until someone opens it for writing, which
    // nobody does here. The command has to look at the kind of file first or it would hang.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const CtlTest::Run restore = run({"restore", addressOf(*unit), fifo}, 10000);
    QCOMPARE(restore.status, 6);
    QVERIFY2(restore.err.contains("it is not a regular file; nothing was sent."), qPrintable(restore.err));
    // /dev/zero can be opened but never comes to an end, so reading it to the end would not
    // return. Here it is named inside a fleet file, which is a second way for a path to get in.
    writeFile("device.yaml", QString("tessary-fleet: 1\nunits:\n  - match: {address: %1}\n    settings: /dev/zero\n")
                                 .arg(addressOf(*unit))
                                 .toUtf8());
    const CtlTest::Run apply = run({"apply", path("device.yaml")}, 10000);
    QCOMPARE(apply.status, 6);
    QVERIFY2(apply.err.contains("device.yaml:4:15: Cannot read \"/dev/zero\": it is not a regular file"),
             qPrintable(apply.err));
    const CtlTest::Run missing = run({"restore", addressOf(*unit), path("nowhere.yaml")});
    QCOMPARE(missing.status, 6);
    QVERIFY(missing.err.contains("no such file"));
    QCOMPARE(log.headers, QStringList());
}

void tst_TessaryCtlFleet::restoreOntoTheOtherModel()
{
    // The larger unit's format, layout, view labels and upper inputs are what the smaller one
    // cannot take.
    auto big = startUnit(16, "name=Big,format=60p,layout=4x4,border=true");
    auto small = startUnit(4);
    QCOMPARE(run({"backup", addressOf(*big), path("big.yaml")}).status, 0);
    const CtlTest::Run r = run({"restore", addressOf(*small), path("big.yaml")});
    // Skipped settings are not a failure: the status is 0 as long as the rest was taken.
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("skipped: The Tessary 4 has no output format \"60p\""), qPrintable(r.out));
    QVERIFY(r.out.contains("skipped: The Tessary 4 has no layout \"4x4\""));
    QVERIFY(r.out.contains("skipped: The view labels and locks of the Tessary 4 cannot be changed"));
    // The backup holds 16 input labels and the target has 4 inputs, which leaves 12.
    QVERIFY(r.out.contains("skipped: 12 labels of ports the Tessary 4 lacks"));
    QCOMPARE(small->state().friendlyName(), QByteArray("Big"));
    QVERIFY(small->state().configuration().displayBorder);
}

void tst_TessaryCtlFleet::backupToStandardOutput()
{
    auto unit = startUnit(4, "name=Desk 2");
    // A "-" in place of the file name sends the document to standard output, so it must start with
    // the version line and nothing before it.
    const CtlTest::Run r = run({"backup", addressOf(*unit), "-"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith("tessary-settings: 1\n"));
    QVERIFY(r.out.contains("name: Desk 2\n"));
    QVERIFY(r.out.contains("audio-source: 1"));
    // Over the network a unit's network settings and serial protocol are not written.
    QVERIFY(!r.out.contains("network:"));
    QVERIFY(!r.out.contains("serial-protocol"));
}

void tst_TessaryCtlFleet::networkSettingsAreSkippedOverTheNetwork()
{
    auto unit = startUnit(16);
    EditLog log(*unit);
    writeFile("net.yaml", "network: {dhcp: off, address: 10.1.2.3, subnet-mask: 255.255.0.0, gateway: 10.1.0.1}\n"
                          "serial-protocol: client\nvideo: {tally: on}\n");
    const CtlTest::Run r = run({"restore", addressOf(*unit), path("net.yaml")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // The whole network map counts as one skipped setting although it has four keys, and the
    // serial protocol is the second. Only tally is left to change.
    QVERIFY2(r.out.contains("changes 1 setting, skips 2"), qPrintable(r.out));
    QVERIFY(r.out.contains("skipped: The network settings of the Tessary 16 cannot be changed over the network\n"));
    QVERIFY(r.out.contains("skipped: The serial protocol of the Tessary 16 cannot be changed over the network\n"));
    // Exactly one block was sent, the one that carries tally. A skipped setting must not reach the
    // unit even as a block of its own.
    QCOMPARE(log.headers, QStringList{"CONFIGURATION:"});
}

void tst_TessaryCtlFleet::findAsksEveryAddressOfARange()
{
    // Units answering direct queries on three addresses of 127.0.25.0/28, nothing on the others.
    Sim::registerDiscoveryServiceKeys();
    std::vector<std::unique_ptr<Sim::SimUnit>> units;
    // Started out of order on purpose of the sorting check below; 14 is also the last host address
    // of the /28, so the end of the range is covered.
    for (int host : {9, 2, 14}) {
        Sim::UnitOptions options;
        QString error;
        QVERIFY(Sim::parseUnitSpec(QString("model=4,address=127.0.25.%1,port=0,name=Ranged %1,id=7c2e0d0000%2")
                                       .arg(host)
                                       .arg(host, 2, 10, QChar('0')),
                                   Sim::UnitOptions(), options, &error));
        units.push_back(std::make_unique<Sim::SimUnit>(options));
        Sim::addDiscoveryServices(*units.back(), false);
        QVERIFY2(units.back()->start(&error), qPrintable(error));
    }
    const CtlTest::Run r = run({"find", "127.0.25.0/28", "--rate", "100", "--json"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QStringList found;
    for (const QJsonValue &u : r.json().array())
        found << u.toObject().value("address").toString() + " " + u.toObject().value("name").toString();
    QCOMPARE(found, (QStringList{"127.0.25.2 Ranged 2", "127.0.25.9 Ranged 9", "127.0.25.14 Ranged 14"}));
    const CtlTest::Run none = run({"find", "127.0.25.16/30", "--wait", "0.5"});
    QCOMPARE(none.status, 2);
    // A /30 spans four addresses, .16 to .19. Without the network and broadcast addresses, .17 and
    // .18 are left to ask.
    QVERIFY2(none.err.contains("No unit answered in 127.0.25.16/30 (2 addresses asked"), qPrintable(none.err));
}

void tst_TessaryCtlFleet::rangesThatAreNotAsked_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // No unit is started for these rows: each is refused for its arguments alone, with status 1
    // and not the 2 of a search that nobody answered.
    QTest::newRow("larger than /16") << QStringList{"find", "127.0.0.0/8"} << "ranges larger than /16 need --force";
    QTest::newRow("multicast") << QStringList{"find", "224.0.0.0/28"} << "no address of a single host";
    QTest::newRow("not a range") << QStringList{"find", "127.0.0/24"} << "is not an address range";
    QTest::newRow("prefix too long") << QStringList{"find", "127.0.0.0/33"} << "is not an address range";
    QTest::newRow("rate") << QStringList{"find", "127.0.25.0/30", "--rate", "0"} << "--rate takes";
    QTest::newRow("rate on one address") << QStringList{"find", "127.0.25.1", "--rate", "5"} << "for a range";
}

void tst_TessaryCtlFleet::rangesThatAreNotAsked()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const CtlTest::Run r = run(args);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void tst_TessaryCtlFleet::watchReportsChangesAndReturns()
{
    auto unit = startUnit(16);
    // A process of its own is needed because watch keeps running while the test changes the unit;
    // it is ended by the test.
    QProcess watch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Turns off the leak check when the tool is built with AddressSanitizer and has no effect
    // otherwise. It replaces a value the variable already had.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    watch.setProcessEnvironment(env);
    watch.start(CtlTest::program(), {"watch", addressOf(*unit), "--json"});
    QVERIFY(watch.waitForStarted(5000));
    QStringList seen;
    QByteArray pending;
    // Waits, within a bound, for the line of `key` with `value`; true when it came.
    const auto sees = [&](const QString &key, const QString &value, int ms = 4000) {
        // The line may have come in while an earlier call waited for another one, so the order of
        // two changes does not matter.
        if (seen.contains(key + "=" + value))
            return true;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            pending += watch.readAllStandardOutput();
            // Output arrives in pieces that can end in the middle of a line. Only whole lines are
            // taken, and the rest stays in pending for the next round or the next call.
            while (pending.contains('\n')) {
                const int end = pending.indexOf('\n');
                const QJsonObject o = QJsonDocument::fromJson(pending.left(end)).object();
                pending.remove(0, end + 1);
                seen << o.value("key").toString() + "=" + o.value("value").toString();
                // A bad line is noted as an entry of its own in seen, and the check near the end
                // of the test looks for it.
                if (o.value("address").toString() != addressOf(*unit) || o.value("time").toString().isEmpty())
                    seen << "line without its address or time";
                if (o.value("key").toString() == key && o.value("value").toString() == value)
                    return true;
            }
            // Runs the event loop, which QProcess needs to take in new output; a plain sleep would
            // leave nothing to read.
            QTest::qWait(20);
        }
        return false;
    };
    QVERIFY2(sees("presence", "present"), qPrintable(seen.join("; ")));
    // The first line is the presence and no setting comes before it: the state found at the start
    // is not reported as changes.
    QCOMPARE(seen, QStringList{"presence=present"});
    // A change made by another client, as it happens.
    QCOMPARE(run({"set", addressOf(*unit), "--border", "on", "--view-label", "3=Wide"}).status, 0);
    QVERIFY2(sees("video.border", "on"), qPrintable(seen.join("; ")));
    QVERIFY2(sees("labels.views.3", "Wide"), qPrintable(seen.join("; ")));
    // The link drops; a change made meanwhile is reported once the watch is back.
    unit->dropConnections();
    // The three presence texts differ, so the "present" already in seen cannot be taken for the
    // return of the link.
    QVERIFY2(sees("presence", "absent (reconnecting)"), qPrintable(seen.join("; ")));
    QCOMPARE(run({"set", addressOf(*unit), "--name", "Renamed"}).status, 0);
    // Reconnecting gets 10 seconds where the other waits have 4.
    QVERIFY2(sees("presence", "present (reconnected)", 10000), qPrintable(seen.join("; ")));
    QVERIFY2(sees("name", "Renamed"), qPrintable(seen.join("; ")));
    // Nothing but changes: the unchanged settings were not repeated on the way back.
    QVERIFY2(!seen.contains("video.border=on") || seen.count("video.border=on") == 1, qPrintable(seen.join("; ")));
    // No input label was changed in this test, so a line about one would mean that the settings
    // were listed again after the reconnect.
    QCOMPARE(seen.filter("labels.inputs.").size(), 0);
    QVERIFY(!seen.contains("line without its address or time"));
    watch.kill();
    QVERIFY(watch.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(tst_TessaryCtlFleet)
#include "tst_tessaryctlfleet.moc"
