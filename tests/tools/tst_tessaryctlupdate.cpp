// tessaryctl update run as its own process against emulated units on
// loopback (their update port 9994, served by this test's event loop).

#include "../firmware/updatefixture.h"
#include "ctlrunner.h"
#include "loopbackaddress.h"
#include "unitdiscoveryservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using CtlTest::run;
using namespace UpdateTest;

namespace {

// Asked once per test for its unit. QtTest runs a test function anew for each data row, so a row
// asks for its own address too.
QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<21>();
}

// Reads TESSARY_RUNTIME_DIR at each call and does not look whether the file exists. With the
// variable unset the name is resolved against the current directory.
QString runtimeFile(const QString &name)
{
    return QDir(qEnvironmentVariable("TESSARY_RUNTIME_DIR")).filePath(name);
}

// Turns --json output into one object per line. A line that is not a JSON object becomes an empty
// object instead of vanishing, so a caller that checks for the "event" key notices it.
QList<QJsonObject> events(const QString &out)
{
    QList<QJsonObject> list;
    // Without SkipEmptyParts the newline at the end of the output would add an empty object, and
    // list.last() would no longer be the result event.
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
        list << QJsonDocument::fromJson(line.toUtf8()).object();
    return list;
}

} // namespace

// Each test runs tessaryctl against an emulated unit of its own and mostly compares two sides:
// what the process printed and returned, and what the unit itself counted (blobs, commits,
// finishes, memory). The unit's counters add up over its whole life, so a second run against the
// same unit is judged by how far they moved.
class tst_TessaryCtlUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void updatesOnceThenFindsTheUnitCurrent();
    void jsonEventsTellBeforeAndAfter();
    void restartedUnitAdvertisesTheNewVersions();
    void terminalGetsAProgressBar();
    // QtTest finds the rows by name: the slot called like the test plus "_data" runs first, then
    // the test once per row. Rename both together, or QFETCH finds no data.
    void interruptedUpdateNamesItsStage_data();
    void interruptedUpdateNamesItsStage();
    void packageProblemsAreRefusedBeforeAnythingIsSent_data();
    void packageProblemsAreRefusedBeforeAnythingIsSent();
    void verdictDecidesWhatIsWritten_data();
    void verdictDecidesWhatIsWritten();
    void withoutAPackageNothingIsOffered();
    void greetingProblemsSayWhatHappened_data();
    void greetingProblemsSayWhatHappened();
};

void tst_TessaryCtlUpdate::initTestCase()
{
    UpdateTest::useBuildRuntime();
    Sim::registerDiscoveryServiceKeys();
    // A failure in initTestCase keeps QtTest from running the other tests, so a missing program is
    // reported once here and not as a failure of every test.
    QVERIFY(QFile::exists(CtlTest::program()));
}

// Three runs against one unit: an update that is needed, one that is not, and a forced one. The
// blob count goes 2, 2, 5.
void tst_TessaryCtlUpdate::updatesOnceThenFindsTheUnitCurrent()
{
    const QString address = nextAddress();
    // Only the first image is older than the package's; the second already matches. So two blobs
    // are due: that image and the information record.
    const UpdateTest::Unit unit = startUnit(address, "internal-version=" + olderImage1());
    const CtlTest::Run first = run({"update", address});
    QVERIFY2(first.status == 0, qPrintable(first.err));
    // Not a terminal: plain lines, each stage named.
    QVERIFY(first.out.contains("Stage: sending blob 1 of 2"));
    QVERIFY2(first.out.contains("is a sample made by tessary-pack, not the maker's firmware"), qPrintable(first.out));
    QVERIFY(first.out.contains("Progress: 100%"));
    // The release is 2.1.1 on both sides because the spec changes only the internal version; an
    // older image alone is enough to start an update.
    QVERIFY2(first.out.contains(QString("Updated Tessary 16 at %1: %2 (release 2.1.1) -> %3 (release 2.1.1).")
                                    .arg(address, olderImage1(), packageVersions16())),
             qPrintable(first.out));
    // Item 0 is the image at offset 0 and item 2 the information record at 0x3BC0000. Comparing
    // the stored bytes shows that they arrived whole and in the right place, which the printed
    // text cannot.
    QCOMPARE(unit.update->memory(0, 0), packageItem(Product16, 0));
    QCOMPARE(unit.update->memory(0, 0x3BC0000), packageItem(Product16, 2));
    QCOMPARE(unit.sim->firmware().internalVersions, packageVersions16());

    const CtlTest::Run second = run({"update", address});
    QCOMPARE(second.status, 0);
    QVERIFY(second.out.contains("The unit is current; nothing was written"));
    // Still the two blobs and the one commit of the first run, so the second run wrote nothing.
    QCOMPARE(unit.update->receivedBlobs().size(), 2);
    QCOMPARE(unit.update->commits(), 1);

    // --force writes a current unit all the same: every image and the record.
    const CtlTest::Run forced = run({"update", address, "--force"});
    QVERIFY2(forced.status == 0, qPrintable(forced.err));
    // Two blobs from the first run plus three now: both images and the record.
    QCOMPARE(unit.update->receivedBlobs().size(), 5);
    // Item 1, the image at 0x2000000, was already current and left out of the first run; only
    // --force sends it.
    QCOMPARE(unit.update->memory(0, 0x2000000), packageItem(Product16, 1));
}

void tst_TessaryCtlUpdate::jsonEventsTellBeforeAndAfter()
{
    const QString address = nextAddress();
    const UpdateTest::Unit unit = startUnit(address, "release-version=2.0.0");
    const CtlTest::Run r = run({"update", address, "--json"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QList<QJsonObject> list = events(r.out);
    // Also guards first() and last() below, which must not be called on an empty list.
    QVERIFY(list.size() > 3);
    for (const QJsonObject &e : list)
        QVERIFY2(e.contains("event"), qPrintable(r.out));
    QCOMPARE(list.first().value("event").toString(), QStringLiteral("stage"));
    const QJsonObject result = list.last();
    QCOMPARE(result.value("event").toString(), QStringLiteral("result"));
    QCOMPARE(result.value("updated").toBool(), true);
    QCOMPARE(result.value("before").toObject().value("releaseVersion").toString(), QStringLiteral("2.0.0"));
    QCOMPARE(result.value("after").toObject().value("releaseVersion").toString(), QStringLiteral("2.1.1"));
    // The images matched from the start, so this value is the same before and after;
    // releaseVersion is what shows the change.
    QCOMPARE(result.value("after").toObject().value("internalVersion").toString(), packageVersions16());
    // Only the information record was out of date.
    QCOMPARE(unit.update->receivedBlobs().size(), 1);
    // Starting at -1 lets a first event of 0% pass, and makes the final comparison with 100 fail
    // if no progress event came at all. Equal percentages in a row are allowed; only a step back
    // is an error.
    int lastPercent = -1;
    for (const QJsonObject &e : list) {
        if (e.value("event").toString() == QLatin1String("progress")) {
            QVERIFY(e.value("percent").toInt() >= lastPercent);
            lastPercent = e.value("percent").toInt();
        }
    }
    QCOMPARE(lastPercent, 100);
}

// Compares what tessaryctl find reports before and after the update. The unit is put together by
// hand here, in this order: options, unit, its services, then start.
void tst_TessaryCtlUpdate::restartedUnitAdvertisesTheNewVersions()
{
    // The unit's answer to a direct DNS query (its TXT record) follows the update.
    Sim::registerDiscoveryServiceKeys();
    Sim::UnitOptions options;
    QString error;
    QVERIFY(Sim::parseUnitSpec(QString("model=16,address=%1,port=0,id=00aa11bb22cc,update-restart-ms=50,"
                                       "internal-version=%2,release-version=2.0.0")
                                   .arg(nextAddress(), olderImage1()),
                               Sim::UnitOptions(), options, &error));
    Sim::SimUnit unit(options);
    Sim::addDiscoveryServices(unit, false);
    QVERIFY(Sim::addUpdateService(unit, &error));
    QVERIFY2(unit.start(&error), qPrintable(error));
    // Read back from the started unit, because the address was handed straight into the spec and
    // kept nowhere else.
    const QString address = unit.address().toString();
    // If find lists no unit, first() on the empty array gives an empty object. The internalVersion
    // comparison then fails; firmwareCurrent alone would not, as a missing value also reads as
    // false.
    const QJsonObject before = run({"find", address, "--json"}).json().array().first().toObject();
    QCOMPARE(before.value("internalVersion").toString(), olderImage1());
    QCOMPARE(before.value("firmwareCurrent").toBool(), false);

    const CtlTest::Run r = run({"update", address});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // A new process asks again, with no wait in between: once update has returned 0, the unit must
    // already answer with its new versions.
    const QJsonObject after = run({"find", address, "--json"}).json().array().first().toObject();
    QCOMPARE(after.value("internalVersion").toString(), packageVersions16());
    QCOMPARE(after.value("releaseVersion").toString(), QStringLiteral("2.1.1"));
    QCOMPARE(after.value("firmwareCurrent").toBool(), true);
}

void tst_TessaryCtlUpdate::terminalGetsAProgressBar()
{
    // util-linux's script runs tessaryctl on a pseudo-terminal.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("script (util-linux) is not installed");
    const QString address = nextAddress();
    const UpdateTest::Unit unit = startUnit(address, "internal-version=" + olderImage1());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // In a build with AddressSanitizer this turns off the leak check in the child process; other
    // builds ignore the variable.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    // -e makes script return the exit status of the command, without which the check of exitCode()
    // below would say nothing about tessaryctl. -q leaves out script's own messages, and the
    // typescript goes to /dev/null because the output is read from the pipe.
    process.start(script, {"-q", "-e", "-c", CtlTest::program() + " update " + address, "/dev/null"});
    // QTRY_VERIFY keeps the event loop turning while it waits. The emulated unit lives in this
    // process, so a blocking waitForFinished() would stop it from answering the update.
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 30000);
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // The carriage return shows that the bar is redrawn on the same line. The "Progress:" lines
    // belong to output that is not a terminal and must not be mixed in.
    QVERIFY2(out.contains("\r100% [##############################] "), qPrintable(out));
    QVERIFY(!out.contains("Progress:"));
    QVERIFY(out.contains("Updated Tessary 16"));
}

void tst_TessaryCtlUpdate::interruptedUpdateNamesItsStage_data()
{
    QTest::addColumn<QString>("faults");
    // In these rows 2 means the unit gave no usable answer or did not come back as itself, 4 that
    // it refused a step, and 5 that the link was lost during the transfer.
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("restartsByHand"); // the unit never came back: power it up again
    QTest::addColumn<int>("finishes");        // "finish" requests that reached the unit

    // tessaryctl's first update connection only asks for the device information,
    // so faults of the transfer are put on the second connection.
    QTest::newRow("greeting: link dropped")
        << "faulty-connections=1,update-drop-at=greeting" << 2 << "waiting for the greeting" << false << 0;
    QTest::newRow("greeting: silent") << "faulty-connections=1,update-greeting=silent" << 2
                                      << "waiting for the greeting" << false << 0;
    QTest::newRow("device information: link dropped")
        << "faulty-connections=1,update-drop-at=deviceinfo" << 2 << "reading the device information" << false << 0;
    QTest::newRow("first prepare: link dropped")
        << "faulty-connections=2,update-drop-at=prepare-1" << 5 << "preparing blob 1 of 2" << false << 0;
    // One blob has been taken by now, as in "second prepare refused", but with the link gone no
    // "finish" can be sent: 0 here, 1 there.
    QTest::newRow("second prepare: link dropped")
        << "faulty-connections=2,update-drop-at=prepare-2" << 5 << "preparing blob 2 of 2" << false << 0;
    QTest::newRow("mid-blob: link dropped")
        << "faulty-connections=2,update-drop-after-bytes=20000" << 5 << "sending blob 1 of 2" << false << 0;
    // Nothing was taken before the refusal, so there is nothing to give up and no "finish" is
    // expected.
    QTest::newRow("prepare refused") << "faulty-connections=2,update-refuse-prepare=1,update-error=no resource" << 4
                                     << "preparing blob 1 of 2" << false << 0;
    // A blob was taken: "finish" gives it up before the link closes.
    QTest::newRow("second prepare refused")
        << "faulty-connections=2,update-refuse-prepare=2" << 4 << "failed while preparing blob 2 of 2" << false << 1;
    QTest::newRow("commit: link dropped")
        << "faulty-connections=2,update-drop-at=commit" << 5 << "committing" << false << 0;
    QTest::newRow("commit refused") << "faulty-connections=2,update-refuse-commit" << 4 << "committing" << false << 1;
    // Two failures in one run: the refused prepare, then the link dropped at "finish". The first
    // one decides, so the status stays 4 and the stage is still blob 2. The unit counts the
    // "finish" although it drops the link on it.
    QTest::newRow("finish: link dropped") << "faulty-connections=2,update-refuse-prepare=2,update-drop-at=finish" << 4
                                          << "failed while preparing blob 2 of 2" << false << 1;
    // The 2 seconds are the --wait value the test passes; change both together.
    QTest::newRow("restart: never back") << "faulty-connections=2,update-no-restart" << 2
                                         << "did not come back within 2 seconds" << true << 0;
    // Whatever answers after the restart must be the unit that was updated.
    QTest::newRow("restart: another unit answers")
        << "faulty-connections=2,update-back-as=other-id" << 2
        << "the update is not confirmed: what answers there now is Tessary 16 (unique id 0ddba11cafe0)" << false << 0;
    QTest::newRow("restart: another model answers")
        << "faulty-connections=2,update-back-as=other-product" << 2
        << "the update is not confirmed: what answers there now is Tessary 4" << false << 0;
}

// First run fails as the row describes, then the same command is run again without any cleaning up
// and must complete the update.
void tst_TessaryCtlUpdate::interruptedUpdateNamesItsStage()
{
    QFETCH(QString, faults);
    QFETCH(int, exitStatus);
    QFETCH(QString, stage);
    QFETCH(bool, restartsByHand);
    QFETCH(int, finishes);

    const QString address = nextAddress();
    const UpdateTest::Unit unit = startUnit(address, QString("internal-version=%1,%2").arg(olderImage1(), faults));
    // --wait 2 keeps the row whose unit never comes back short.
    const CtlTest::Run failed = run({"update", address, "--wait", "2"});
    QCOMPARE(failed.status, exitStatus);
    QVERIFY2(failed.err.contains(stage), qPrintable(failed.err));
    QVERIFY2(!failed.out.contains("Updated"), qPrintable(failed.out));
    // Checked before the second run, which uses the same unit and its counters.
    QCOMPARE(unit.update->finishes(), finishes);
    if (failed.err.contains("not confirmed"))
        return; // the unit that answers is not the one this test can finish
    // This unit did commit and only stayed away, so starting it is all that is missing. In the
    // other rows no commit was counted, and the unit must still report its old versions however
    // far the transfer got.
    if (restartsByHand) {
        QCOMPARE(unit.update->commits(), 1);
        QString error;
        QVERIFY2(unit.sim->start(&error), qPrintable(error));
    } else {
        QCOMPARE(unit.update->commits(), 0);
        QCOMPARE(unit.sim->firmware().internalVersions, olderImage1());
    }
    // Running it again completes the update (or finds it already complete).
    const CtlTest::Run again = run({"update", address, "--wait", "5"});
    QVERIFY2(again.status == 0, qPrintable(again.err));
    QCOMPARE(unit.sim->firmware().internalVersions, packageVersions16());
    // Whatever part of a blob the broken run left behind, the first image must now match the
    // package byte for byte.
    QCOMPARE(unit.update->memory(0, 0), packageItem(Product16, 0));
}

void tst_TessaryCtlUpdate::packageProblemsAreRefusedBeforeAnythingIsSent_data()
{
    // The number of inputs picks the emulated model: 16 for a Tessary 16, 4 for a Tessary 4.
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("package"); // in the runtime folder, or written here
    // 3 is for a package that can be read but does not suit the unit or the way it is connected, 6
    // for a file that cannot be used at all.
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("message");
    QTest::newRow("package of the other model")
        << 16 << "data-bdd2.bin" << 3 << "is a package for the Tessary 4, but the unit";
    // A Tessary 4 is updated over USB only, whatever package is named.
    QTest::newRow("a Tessary 4 over the network") << 4 << "data-bdd2.bin" << 3 << "updated over USB only";
    QTest::newRow("package of the other model, the other way")
        << 16 << "data-bdd2.bin" << 3 << "is a package for the Tessary 4, but the unit";
    QTest::newRow("no such file") << 16 << "missing.bin" << 6 << "cannot be used";
    // "damaged" is no file name but a mark for the test, which then makes the file itself.
    QTest::newRow("digest does not match") << 16 << "damaged" << 6 << "cannot be used";
}

void tst_TessaryCtlUpdate::packageProblemsAreRefusedBeforeAnythingIsSent()
{
    QFETCH(int, inputs);
    QFETCH(QString, package);
    QFETCH(int, exitStatus);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QString file = runtimeFile(package);
    if (package == QLatin1String("damaged")) {
        QFile original(runtimeFile("data-bd9e.bin"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        // XOR with a value other than zero changes the byte whatever it was, for example 0x00 to
        // 0x55 or 0xFF to 0xAA. The length stays the same, so a check of the size alone would not
        // notice.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
        file = dir.filePath("damaged.bin");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file is flushed and closed when out leaves this block, before tessaryctl opens it.
        out.write(bytes);
    } else if (package == QLatin1String("missing.bin")) {
        // Looked for in the new temporary folder, which is empty, so the file is missing whatever
        // the runtime folder holds.
        file = dir.filePath(package);
    }
    const QString address = nextAddress();
    // With its service record, which names the model.
    const UpdateTest::Unit unit = startUnit(address, "internal-version=" + olderImage1(), inputs,
                                            [](Sim::SimUnit &u) { Sim::addDiscoveryServices(u, false); });
    const CtlTest::Run r = run({"update", address, "--package", file});
    QCOMPARE(r.status, exitStatus);
    // Case is ignored because the words may open a sentence or stand within one.
    QVERIFY2(r.err.contains(message) && r.err.contains("nothing was sent", Qt::CaseInsensitive), qPrintable(r.err));
    // Only the question for the device information reached the unit (a Tessary 4 has no update port).
    QCOMPARE(unit.update->connectionsAccepted(), inputs == 4 ? 0 : 1);
    QVERIFY(unit.update->receivedBlobs().isEmpty());
    QCOMPARE(unit.update->commits(), 0);
}

void tst_TessaryCtlUpdate::verdictDecidesWhatIsWritten_data()
{
    QTest::addColumn<QString>("internal");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("blobs");      // uploaded without --force
    QTest::addColumn<QString>("forced"); // what --force says first; empty: not asked
    QTest::newRow("current, entries in another order and lower case")
        << "02:00:02000000:00020101-01:00:00000000:00030007"
        << "2.1.1"
        << "The unit is current; nothing was written" << 0 << QString();
    // Only the first image differs, 00030008 against the package's 00030007. One newer image is
    // enough to hold the update back, even with the release equal.
    QTest::newRow("an image newer than the package's")
        << "01:00:00000000:00030008-02:00:02000000:00020101"
        << "2.1.1"
        << "runs newer software than the package" << 0 << "This is a downgrade";
    // The images are equal, so the release alone decides: 2.2.0 is later than the package's 2.1.1.
    QTest::newRow("a later release with the package's images")
        << packageVersions16() << "2.2.0"
        << "runs newer software than the package" << 0 << "This is a downgrade";
    // The images match and only the release is behind, so the one blob is the information record.
    QTest::newRow("an older release") << packageVersions16() << "2.0.9"
                                      << "Updated Tessary 16" << 1 << QString();
}

void tst_TessaryCtlUpdate::verdictDecidesWhatIsWritten()
{
    QFETCH(QString, internal);
    QFETCH(QString, release);
    QFETCH(QString, said);
    QFETCH(int, blobs);
    QFETCH(QString, forced);
    const QString address = nextAddress();
    const UpdateTest::Unit unit =
        startUnit(address, QString("internal-version=%1,release-version=%2").arg(internal.toLower(), release));
    const CtlTest::Run r = run({"update", address});
    // Leaving a newer unit alone counts as success: the status is 0 and only the text tells the
    // cases apart.
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(said), qPrintable(r.out));
    QCOMPARE(unit.update->receivedBlobs().size(), blobs);
    if (forced.isEmpty())
        return;
    const CtlTest::Run f = run({"update", address, "--force"});
    QVERIFY2(f.status == 0, qPrintable(f.err));
    QVERIFY2(f.out.contains(forced) && f.out.contains("Updated Tessary 16"), qPrintable(f.out));
    // Shows the downgrade in the row with the newer image. In the row with release 2.2.0 the
    // images matched all along, and "Updated Tessary 16" above is the evidence.
    QCOMPARE(unit.sim->firmware().internalVersions, packageVersions16());
}

void tst_TessaryCtlUpdate::withoutAPackageNothingIsOffered()
{
    // No package installed: tessaryctl says so, says where one goes, and sends nothing.
    QTemporaryDir empty;
    // Kept so that the folder can be put back for the tests that follow. tessaryctl inherits this
    // process's environment, which is how the empty folder reaches it.
    const QByteArray before = qgetenv(TessaryXmegaFirmware::DirectoryVariable);
    qputenv(TessaryXmegaFirmware::DirectoryVariable, empty.path().toLocal8Bit());
    const QString address = nextAddress();
    const UpdateTest::Unit unit = startUnit(address, "internal-version=" + olderImage1(), 16,
                                            [](Sim::SimUnit &u) { Sim::addDiscoveryServices(u, false); });
    const CtlTest::Run r = run({"update", address});
    const CtlTest::Run found = run({"find", address});
    // Put back before the first check on the results: a failing QCOMPARE returns from the function
    // at once and would leave the later tests with the empty folder.
    qputenv(TessaryXmegaFirmware::DirectoryVariable, before);
    QCOMPARE(r.status, 6);
    // One sentence for both commands: update gives it as its error, find shows it on the Firmware
    // line and still returns 0, since finding a unit needs no package.
    const QString where =
        QString("No firmware package for the Tessary 16 is installed: put the maker's data-bd9e.bin in %1")
            .arg(QDir::toNativeSeparators(empty.path()));
    QVERIFY2(r.err.contains(where) && r.err.contains("Nothing was sent."), qPrintable(r.err));
    QVERIFY(unit.update->receivedBlobs().isEmpty());
    QCOMPARE(found.status, 0);
    QVERIFY2(found.out.contains("  Firmware:         " + where), qPrintable(found.out));
}

void tst_TessaryCtlUpdate::greetingProblemsSayWhatHappened_data()
{
    // Both faults let the connection open. A greeting that makes no sense is expected to end like
    // silence, with the same message after the same 5 seconds.
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("message");
    // Something answered: not "no unit", and the time said is the time waited.
    QTest::newRow("no greeting") << "update-greeting=silent"
                                 << "took the connection but did not give its device information; gave up after 5 "
                                    "seconds";
    QTest::newRow("not a greeting") << "update-greeting=bad"
                                    << "took the connection but did not give its device information; gave up after "
                                       "5 seconds";
}

void tst_TessaryCtlUpdate::greetingProblemsSayWhatHappened()
{
    QFETCH(QString, faults);
    QFETCH(QString, message);
    const QString address = nextAddress();
    const UpdateTest::Unit unit = startUnit(address, faults);
    const CtlTest::Run r = run({"update", address});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The message must not also claim that no unit answered, nor name a time other than the one
    // waited.
    QVERIFY2(!r.err.contains("No unit answered") && !r.err.contains("10 seconds"), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(tst_TessaryCtlUpdate)
#include "tst_tessaryctlupdate.moc"
