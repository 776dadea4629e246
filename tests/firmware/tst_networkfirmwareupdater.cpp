// The network firmware update end to end: the updater thread, its controller
// and connection against emulated units on loopback, over real TCP.

#include "loopbackaddress.h"
#include "networkfirmwareupdater.h"
#include "updatefixture.h"
#include "visiblenetworkfirmwareupdater.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace UpdateTest;

namespace {

// Every unit on its own address: the update port is always 9994.
QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<19>();
}

// What one update run reported. The -1 values mean that nothing has arrived yet, so a run that
// never ends cannot be mistaken for a success, whose status is 0.
struct Outcome {
    bool finished = false;
    int status = -1;       // what the flows see: 0 or 1
    int workerStatus = -1; // the worker's own status
    QList<int> progress;
    int stage = -1;
    QString stageText;
    QString firmwareVersions;
};

// Watches one update from the test's thread; every signal arrives queued.
class Watcher {
public:
    // The worker's two signals are queued to the thread m_context lives in, so their handlers run
    // only while the test turns its event loop, and out needs no lock. out has to outlive the
    // watcher, since the handlers hold a reference to it.
    Watcher(VisibleNetworkFirmwareUpdater &updater, Outcome &out)
    {
        NetworkFirmwareUpdater *worker = updater.worker();
        QObject::connect(
            worker, &NetworkFirmwareUpdater::stageSig, &m_context,
            [&out](int stage, int blob, int count) {
                out.stage = stage;
                out.stageText = NetworkFirmwareUpdater::stageText(stage, blob, count);
            },
            Qt::QueuedConnection);
        QObject::connect(
            worker, &NetworkFirmwareUpdater::firmwaresUpdateCompleteSig, &m_context,
            [&out](int status) { out.workerStatus = status; }, Qt::QueuedConnection);
        QObject::connect(&updater, &DeviceFirmwareUpdater::firmwareUpdateProgress, &m_context,
                         [&out](int percent) { out.progress << percent; });
        // The versions are copied at this moment because runUpdate() returns only after its
        // updater is destroyed.
        QObject::connect(&updater, &DeviceFirmwareUpdater::firmwareUpdated, &m_context, [&out, &updater](int status) {
            out.status = status;
            out.firmwareVersions = updater.firmwareVersions();
            out.finished = true;
        });
    }

private:
    // The receiver of all four connections. Qt drops them when it is destroyed, so destroying a
    // watcher ends every write to its Outcome.
    QObject m_context;
};

// Deadlines short enough for a test, long against the emulator's honest timing.
NetworkFirmwareUpdater::StageDeadlines shortDeadlines()
{
    // Only these four limits are shortened; the other fields keep their defaults. The rows with an
    // endless unit end by a deadline, which has to expire well within the 60 seconds runUpdate()
    // waits.
    NetworkFirmwareUpdater::StageDeadlines d;
    d.blobBaseMs = 3000;
    d.blobPerMiBMs = 1000;
    d.commitBaseMs = 3000;
    d.commitPerMiBMs = 1000;
    return d;
}

// Runs one update to its end and returns what was reported. After 60 seconds it gives up and
// returns what it has, so callers notice a hang by finished still being false or a status still
// being -1.
Outcome runUpdate(const QString &address, uint16_t product = Product16, bool shortStages = false)
{
    VisibleNetworkFirmwareUpdater updater(product, address);
    if (shortStages)
        updater.worker()->setStageDeadlines(shortDeadlines());
    Outcome out;
    // Declared last, so destroyed first: nothing can write to out any more while the updater is
    // being taken down.
    Watcher watcher(updater, out);
    updater.startUpdate();
    QElapsedTimer clock;
    clock.start();
    // The end is reported by two separate signals, one from the updater and one from its worker,
    // and either may come first, so both are awaited. A worker that never starts sends no status,
    // and this loop would then run its full 60 seconds.
    while (!(out.finished && out.workerStatus >= 0) && clock.elapsed() < 60000)
        QTest::qWait(5);
    return out;
}

bool nonDecreasing(const QList<int> &values)
{
    // Equal neighbours are allowed: 0, 50, 50, 100 passes and 0, 60, 50 fails. An empty list
    // passes as well, so callers check separately that there was progress.
    for (int i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1])
            return false;
    return true;
}

// Waits until a committed update's restart is over.
bool backAfterRestart(const UpdateTest::Unit &unit, int restarts)
{
    // The count alone is not enough, since the unit may have begun the restart without having
    // finished it. qWait() keeps the event loop turning meanwhile.
    QElapsedTimer clock;
    clock.start();
    while ((unit.update->restarts() < restarts || unit.update->isRestarting()) && clock.elapsed() < 10000)
        QTest::qWait(5);
    // The loop accepts more restarts than asked for, but this does not: with 1 expected, a second
    // restart gives false, as does running out of the 10 seconds.
    return unit.update->restarts() == restarts && !unit.update->isRestarting();
}

} // namespace

class tst_NetworkFirmwareUpdater : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fullUpdateWritesThePackage();
    void blobsUploaded_data();
    void blobsUploaded();
    void interruptedUpdate_data();
    void interruptedUpdate();
    void wrongProductIsRefusedBeforeAnyUpload_data();
    void wrongProductIsRefusedBeforeAnyUpload();
    void unreachableUnitFails_data();
    void unreachableUnitFails();
    void ownerGoesAwayMidUpdate_data();
    void ownerGoesAwayMidUpdate();
    void newVersionsSurviveTheEmulatorsRestart();
};

void tst_NetworkFirmwareUpdater::initTestCase()
{
    // The runtime is selected before the key store and the package are first touched. If a check
    // here fails, Qt Test skips all the test functions, so a missing key or package shows up once
    // and not as a failure of every update.
    UpdateTest::useBuildRuntime();
    QVERIFY2(TessaryKeyStore::shared().isLoaded(), qPrintable(TessaryKeyStore::shared().errorString()));
    QVERIFY(!TessaryXmegaFirmware(Product16, false).isEmpty());
}

void tst_NetworkFirmwareUpdater::fullUpdateWritesThePackage()
{
    const QString address = nextAddress();
    // Only the first image is older than the package's, so the update has to send that image and
    // the information record, and leave the second image alone.
    const UpdateTest::Unit unit = startUnit(address, "internal-version=" + olderImage1());
    QTcpSocket control; // a client on the control port, which the restart drops
    control.connectToHost(unit.sim->address(), unit.sim->port());
    // Waits until the unit has really taken the connection. A socket that never connected is in
    // UnconnectedState too, and would pass the check after the restart without showing anything.
    QTRY_COMPARE(unit.sim->connectionCount(), 1);
    // Noted before the restart, to check afterwards that the unit listens on the same port again.
    const quint16 controlPort = unit.sim->port();

    const Outcome first = runUpdate(address);
    QVERIFY(first.finished);
    QCOMPARE(first.status, 0);
    QCOMPARE(first.workerStatus, int(NetworkFirmwareUpdater::Succeeded));
    QCOMPARE(first.firmwareVersions, packageVersions16());
    QVERIFY(!first.progress.isEmpty());
    QCOMPARE(first.progress.first(), 0);
    QCOMPARE(first.progress.last(), 100);
    QVERIFY2(nonDecreasing(first.progress), qPrintable(QString("%1").arg(first.progress.size())));
    QCOMPARE(unit.update->commits(), 1);

    // The changed image and the information record, byte for byte.
    const QVector<Sim::UnitUpdateService::Blob> &blobs = unit.update->receivedBlobs();
    // Item 0 is the changed image and item 2 the information record; item 1 was already current.
    // The record goes last, at 0x3BC0000, where interruptedUpdate() looks for it too.
    QCOMPARE(blobs.size(), 2);
    QCOMPARE(blobs[0].data, packageItem(Product16, 0));
    QCOMPARE(blobs[1].data, packageItem(Product16, 2));
    QCOMPARE(blobs[1].address, 0x3BC0000u);
    QCOMPARE(unit.update->memory(0, 0), packageItem(Product16, 0));

    // Back from its restart the unit reports the package and is not written again.
    QVERIFY(backAfterRestart(unit, 1));
    // The emulator started with an older first image, so these values can only come from what the
    // update wrote.
    QCOMPARE(unit.sim->firmware().internalVersions, packageVersions16());
    QCOMPARE(unit.sim->firmware().releaseVersion, QStringLiteral("2.1.1"));
    QTRY_COMPARE(control.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(unit.sim->port(), controlPort);
    QTcpSocket again;
    again.connectToHost(unit.sim->address(), controlPort);
    // Each try accepts data that is already there or waits up to 50 ms for more, and QTRY_VERIFY
    // turns the event loop between tries.
    QTRY_VERIFY(again.bytesAvailable() > 0 || again.waitForReadyRead(50));
    QVERIFY(again.readAll().startsWith("PROTOCOL PREAMBLE:"));
    // With everything current the run succeeds without any progress. The two blobs and the one
    // commit counted below are still those of the first run.
    const Outcome second = runUpdate(address);
    QCOMPARE(second.status, 0);
    QVERIFY(second.progress.isEmpty());
    QCOMPARE(unit.update->receivedBlobs().size(), 2);
    QCOMPARE(unit.update->commits(), 1);
}

void tst_NetworkFirmwareUpdater::blobsUploaded_data()
{
    // Items 0 and 1 are the package's images and item 2 is its information record, so every update
    // that sends anything ends with 2. The internal version has one entry per image, joined by
    // "-"; in 01:00:00000000:00030007 the first field is the image, the third its offset and the
    // fourth its version, all hexadecimal.
    QTest::addColumn<QString>("internal");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QList<int>>("uploaded"); // package item indices, in order

    QTest::newRow("current") << packageVersions16() << "2.1.1" << QList<int>{};
    QTest::newRow("first image older") << olderImage1() << "2.1.1" << QList<int>{0, 2};
    // The version 00020101 is current, but the image lies at 02100000 instead of 02000000. A
    // different place counts as a difference just as a different version does.
    QTest::newRow("second image at another offset") << "01:00:00000000:00030007-02:00:02100000:00020101"
                                                    << "2.1.1" << QList<int>{1, 2};
    QTest::newRow("both images differ") << "01:00:00000000:00030006-02:00:02000000:00020100"
                                        << "2.1.1" << QList<int>{0, 1, 2};
    // No image differs, but the record holds the release version and so has to be written again.
    QTest::newRow("only the release differs") << packageVersions16() << "2.1.0" << QList<int>{2};
    // The first entry lacks its version. A list that cannot be read in full is not used in part:
    // image 2 is sent too, although its own entry is well formed and current.
    QTest::newRow("entry of three parts: everything") << "01:00:00000000-02:00:02000000:00020101"
                                                      << "2.1.1" << QList<int>{0, 1, 2};
    QTest::newRow("one entry only: everything") << "01:00:00000000:00030007"
                                                << "2.1.1" << QList<int>{0, 1, 2};
    // Both images of the package are listed as current, yet one extra entry is enough to send
    // everything.
    QTest::newRow("one entry too many: everything") << packageVersions16() + "-03:00:03000000:00000001"
                                                    << "2.1.1" << QList<int>{0, 1, 2};
    QTest::newRow("not hexadecimal: everything") << "01:00:00000000:0003000G-02:00:02000000:00020101"
                                                 << "2.1.1" << QList<int>{0, 1, 2};
    // The unknown image selects nothing itself; the package image the unit did
    // not name is not known to be current, so it goes.
    QTest::newRow("image the package lacks") << "03:00:00000000:00030007-02:00:02000000:00020101"
                                             << "2.1.1" << QList<int>{0, 2};
}

void tst_NetworkFirmwareUpdater::blobsUploaded()
{
    QFETCH(QString, internal);
    QFETCH(QString, release);
    QFETCH(QList<int>, uploaded);

    const QString address = nextAddress();
    const UpdateTest::Unit unit =
        startUnit(address, QString("internal-version=%1,release-version=%2").arg(internal, release));
    const Outcome out = runUpdate(address);
    QCOMPARE(out.workerStatus, 0);
    QCOMPARE(out.status, 0);

    const QVector<Sim::UnitUpdateService::Blob> &blobs = unit.update->receivedBlobs();
    // QCOMPARE leaves the test when it fails, so the loop below never indexes past the blobs
    // received.
    QCOMPARE(blobs.size(), uploaded.size());
    TessaryXmegaFirmware package(Product16, false);
    for (int i = 0; i < uploaded.size(); ++i) {
        QCOMPARE(blobs[i].chip, uint32_t(package.GetItemChip(uploaded[i])));
        QCOMPARE(blobs[i].address, package.GetItemOffset(uploaded[i]));
        QCOMPARE(blobs[i].data, packageItem(Product16, uploaded[i]));
    }
    // A current unit is a success without progress or commit. The return is also needed because
    // first() and last() must not be called on the empty list.
    if (uploaded.isEmpty()) {
        QVERIFY(out.progress.isEmpty());
        QCOMPARE(unit.update->commits(), 0);
        return;
    }
    QCOMPARE(unit.update->commits(), 1);
    QCOMPARE(out.progress.first(), 0);
    QCOMPARE(out.progress.last(), 100);
    QVERIFY(nonDecreasing(out.progress));
    // Uploads cover the first half, erasing and writing the second.
    if (uploaded.size() == 1) {
        // With a single blob the boundaries are hit exactly: 50 ends the upload, and 75 is the
        // middle of the second half, between erasing and writing.
        QVERIFY(out.progress.contains(50));
        QVERIFY(out.progress.contains(75));
    }
}

void tst_NetworkFirmwareUpdater::interruptedUpdate_data()
{
    // The status is the worker's own. The stage and its text are compared only when the status is
    // not 0, so on the successful rows they have no effect on the result.
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("stageText");

    using U = NetworkFirmwareUpdater;
    // Until the commit is acknowledged, a lost link gives NoDeviceInfo whatever the unit was
    // doing, so only the stage tells where it was lost. The blob counts in the texts are 2 because
    // the unit starts with an older first image: that image and the record are due.
    QTest::newRow("greeting: link dropped")
        << "update-drop-at=greeting" << int(U::NoDeviceInfo) << int(U::StageGreeting) << "waiting for the greeting";
    QTest::newRow("greeting: silent") << "update-greeting=silent" << int(U::NoDeviceInfo) << int(U::StageGreeting)
                                      << "waiting for the greeting";
    QTest::newRow("greeting: not a greeting")
        << "update-greeting=bad" << int(U::NoDeviceInfo) << int(U::StageGreeting) << "waiting for the greeting";
    QTest::newRow("device information: link dropped") << "update-drop-at=deviceinfo" << int(U::NoDeviceInfo)
                                                      << int(U::StageDeviceInfo) << "reading the device information";
    QTest::newRow("first prepare: link dropped")
        << "update-drop-at=prepare-1" << int(U::NoDeviceInfo) << int(U::StagePreparing) << "preparing blob 1 of 2";
    QTest::newRow("second prepare: link dropped")
        << "update-drop-at=prepare-2" << int(U::NoDeviceInfo) << int(U::StagePreparing) << "preparing blob 2 of 2";
    QTest::newRow("mid-blob: link dropped")
        << "update-drop-after-bytes=5000" << int(U::NoDeviceInfo) << int(U::StageSending) << "sending blob 1 of 2";
    QTest::newRow("commit: link dropped")
        << "update-drop-at=commit" << int(U::NoDeviceInfo) << int(U::StageCommitting) << "committing";
    // A refused first prepare leaves the unit idle; after a blob was taken the
    // updater asks the unit to finish, abandoning it.
    QTest::newRow("first prepare refused")
        << "update-refuse-prepare=1" << int(U::UploadFailed) << int(U::StagePreparing) << "preparing blob 1 of 2";
    QTest::newRow("second prepare refused: finish")
        << "update-refuse-prepare=2" << int(U::UploadFailed) << int(U::StageFinishing) << "finishing";
    // The refusal came first and stays the reported cause: losing the link during "finish" does
    // not turn UploadFailed into NoDeviceInfo.
    QTest::newRow("finish: link dropped") << "update-refuse-prepare=2,update-drop-at=finish" << int(U::UploadFailed)
                                          << int(U::StageFinishing) << "finishing";
    // Units that keep talking but never end a stage: each stage has a deadline.
    QTest::newRow("unknown lines after prepare, for ever")
        << "update-endless=chatter" << int(U::StageTimedOut) << int(U::StagePreparing) << "preparing blob 1 of 2";
    // These units do send lines, so a limit on silence alone would never end the stage.
    QTest::newRow("verify=99 for ever") << "update-endless=verify" << int(U::StageTimedOut) << int(U::StageSending)
                                        << "sending blob 1 of 2";
    QTest::newRow("erase=50 for ever") << "update-endless=erase" << int(U::StageTimedOut) << int(U::StageCommitting)
                                       << "committing";
    // After the commit's "ok" a dropped link is the unit restarting.
    QTest::newRow("commit acknowledged, then the link drops")
        << "update-drop-at=after-commit" << int(U::Succeeded) << int(U::StageDone) << "done";
    // What a unit reports is kept to 0..100 (checked for every row below).
    QTest::newRow("verify beyond any percentage")
        << "update-verify-says=4294967295" << int(U::Succeeded) << int(U::StageDone) << "done";
    // Whatever reason the unit gives, a refused first prepare ends in the same status and stage.
    for (const char *reason : {"syntax", "invalid value", "unsupported request", "unsupported parameter", "no resource",
                               "invalid size", "invalid state", "checksum mismatch", "commit failed", "rejected"}) {
        QTest::newRow(qPrintable(QString("prepare refused: %1").arg(reason)))
            << QString("update-refuse-prepare=1,update-error=%1").arg(reason) << int(U::UploadFailed)
            << int(U::StagePreparing) << "preparing blob 1 of 2";
    }
    // A refused commit is followed by "finish" too: whatever the unit holds is given up.
    QTest::newRow("commit refused") << "update-refuse-commit,update-error=commit failed" << int(U::CommitFailed)
                                    << int(U::StageFinishing) << "finishing";
    // The steps come 30 ms apart under the shortened deadlines, so this row also shows that those
    // leave room for a unit that is slow but does advance.
    QTest::newRow("slow progress is no failure")
        << "update-progress-ms=30" << int(U::Succeeded) << int(U::StageDone) << "done";
}

void tst_NetworkFirmwareUpdater::interruptedUpdate()
{
    QFETCH(QString, faults);
    QFETCH(int, status);
    QFETCH(int, stage);
    QFETCH(QString, stageText);

    const QString address = nextAddress();
    // faulty-connections=1 keeps the faults to the first connection, which lets the second run
    // below go through on the same unit.
    const UpdateTest::Unit unit =
        startUnit(address, QString("internal-version=%1,faulty-connections=1,%2").arg(olderImage1(), faults));
    // The shortened deadlines apply to every row, including those expected to succeed.
    const Outcome failed = runUpdate(address, Product16, true);
    QVERIFY(failed.finished);
    QCOMPARE(failed.workerStatus, status);
    // The worker's various failures all reach the flows as the single value 1.
    QCOMPARE(failed.status, status == 0 ? 0 : 1);
    // An update that ended early may have reported no progress at all, so only the range of what
    // did arrive is checked.
    for (int p : failed.progress)
        QVERIFY2(p >= 0 && p <= 100, qPrintable(QString::number(p)));
    if (status != 0) {
        QCOMPARE(failed.stage, stage);
        QCOMPARE(failed.stageText, stageText);
        // "finish" reached the unit exactly when the updater said it sent one.
        QCOMPARE(unit.update->finishes(), stage == int(NetworkFirmwareUpdater::StageFinishing) ? 1 : 0);
        QVERIFY(failed.firmwareVersions.isEmpty());
        // Whatever was interrupted, the unit has not committed, has not restarted and still
        // reports its old image.
        QCOMPARE(unit.update->commits(), 0);
        QCOMPARE(unit.update->restarts(), 0);
        QCOMPARE(unit.sim->firmware().internalVersions, olderImage1());
        // The unit stays usable: the next run completes the update.
        const Outcome second = runUpdate(address);
        // This run uses the normal deadlines. As the failed run committed nothing, the count below
        // is this run's single commit.
        QCOMPARE(second.workerStatus, 0);
        QCOMPARE(unit.update->commits(), 1);
    } else {
        QCOMPARE(unit.update->commits(), 1);
    }
    // Both branches meet here: at once or at the second attempt, the unit ends up with the new
    // image, the information record and exactly one restart.
    QCOMPARE(unit.update->memory(0, 0), packageItem(Product16, 0));
    QCOMPARE(unit.update->memory(0, 0x3BC0000), packageItem(Product16, 2));
    QVERIFY(backAfterRestart(unit, 1));
    QCOMPARE(unit.sim->firmware().internalVersions, packageVersions16());
}

void tst_NetworkFirmwareUpdater::wrongProductIsRefusedBeforeAnyUpload_data()
{
    // The first column picks the emulated model and the second what the updater is told to expect.
    // No row has the two matching, so every one has to fail.
    QTest::addColumn<int>("unitInputs");
    QTest::addColumn<int>("updaterProduct");
    QTest::addColumn<int>("status");
    using U = NetworkFirmwareUpdater;
    QTest::newRow("4-input updater, 16-input unit") << 16 << int(Product4) << int(U::WrongProduct);
    // The 4-input model is updated over USB only: nothing listens on its update port.
    QTest::newRow("16-input updater, 4-input unit") << 4 << int(Product16) << int(U::NoDeviceInfo);
    QTest::newRow("unknown product") << 16 << 0x1234 << int(U::WrongProduct);
}

void tst_NetworkFirmwareUpdater::wrongProductIsRefusedBeforeAnyUpload()
{
    QFETCH(int, unitInputs);
    QFETCH(int, updaterProduct);
    QFETCH(int, status);
    const QString address = nextAddress();
    // The older image means that an update would be due. On a current unit the absence of blobs
    // would prove nothing.
    const UpdateTest::Unit unit = startUnit(address, "internal-version=" + olderImage1(), unitInputs);
    const Outcome out = runUpdate(address, uint16_t(updaterProduct));
    QCOMPARE(out.workerStatus, status);
    QCOMPARE(out.status, 1);
    QVERIFY(out.progress.isEmpty());
    QVERIFY(unit.update->receivedBlobs().isEmpty());
}

void tst_NetworkFirmwareUpdater::unreachableUnitFails_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("workerStatus"); // -1: the worker never starts
    QTest::newRow("nobody listens") << "127.0.19.250" << int(NetworkFirmwareUpdater::NoDeviceInfo);
    QTest::newRow("empty address") << "" << -1;
    QTest::newRow("three numbers") << "127.0.19" << -1;
    QTest::newRow("number above 255") << "127.0.19.256" << -1;
}

void tst_NetworkFirmwareUpdater::unreachableUnitFails()
{
    QFETCH(QString, address);
    QFETCH(int, workerStatus);
    // runUpdate() is not used because it also waits for the worker's status, which never comes in
    // the rows with -1.
    VisibleNetworkFirmwareUpdater updater(Product16, address);
    Outcome out;
    Watcher watcher(updater, out);
    updater.startUpdate();
    // The failure has to be reported even when no worker ran, or a caller waiting for
    // firmwareUpdated would wait for ever.
    QTRY_VERIFY_WITH_TIMEOUT(out.finished, 10000);
    QCOMPARE(out.status, 1);
    // The worker's status travels by its own queued signal and may arrive after the updater's,
    // hence the waiting comparison.
    if (workerStatus >= 0)
        QTRY_COMPARE(out.workerStatus, workerStatus);
    else
        QVERIFY(!updater.worker()->isRunning());
}

void tst_NetworkFirmwareUpdater::ownerGoesAwayMidUpdate_data()
{
    QTest::addColumn<int>("stage");
    // With -1 the test waits for no stage and destroys the updater straight after the start.
    QTest::newRow("right after the start") << -1;
    QTest::newRow("while sending") << int(NetworkFirmwareUpdater::StageSending);
    QTest::newRow("while committing") << int(NetworkFirmwareUpdater::StageCommitting);
}

void tst_NetworkFirmwareUpdater::ownerGoesAwayMidUpdate()
{
    QFETCH(int, stage);
    const QString address = nextAddress();
    // Slow progress keeps the update in each stage for a while.
    const UpdateTest::Unit unit =
        startUnit(address, QString("internal-version=%1,update-progress-ms=40").arg(olderImage1()));
    // Both are held by pointer so that the test can destroy them in the middle of the update, in
    // an order of its choosing.
    auto updater = std::make_unique<VisibleNetworkFirmwareUpdater>(Product16, address);
    Outcome out;
    auto watcher = std::make_unique<Watcher>(*updater, out);
    updater->startUpdate();
    // A worker that is already running refuses a second start. The literal is the four address
    // bytes of 127.0.0.1.
    QVERIFY(!updater->worker()->startUpdate(reinterpret_cast<const uint8_t *>("\x7f\0\0\1")));
    if (stage >= 0)
        QTRY_VERIFY_WITH_TIMEOUT(out.stage == stage, 20000);
    // The watcher goes first, so nothing reported during the teardown reaches out. The check on
    // finished below therefore shows that the update was still under way when its owner left.
    watcher.reset();
    updater.reset(); // stops the worker on its own thread and waits for it
    QVERIFY(!out.finished);
    // The unit sees the link go and keeps its firmware.
    QTest::qWait(200);
    // This holds for the row that stops while committing as well: a commit that was begun but not
    // completed does not count, and the old image is still reported.
    QCOMPARE(unit.update->commits(), 0);
    QCOMPARE(unit.sim->firmware().internalVersions, olderImage1());
}

void tst_NetworkFirmwareUpdater::newVersionsSurviveTheEmulatorsRestart()
{
    // The directory with the state file is removed when the test ends, so no run sees the state of
    // an earlier one.
    QTemporaryDir dir;
    const QString stateFile = dir.filePath("unit.state");
    const QString address = nextAddress();
    {
        // The inner block destroys the first unit before the second starts on the same address and
        // state file. Waiting for its restart makes sure that the update has taken effect by then.
        const UpdateTest::Unit unit = startUnit(
            address, QString("state=%1,internal-version=%2,release-version=2.0.9").arg(stateFile, olderImage1()));
        QCOMPARE(runUpdate(address).workerStatus, 0);
        QVERIFY(backAfterRestart(unit, 1));
    }
    // The versions are kept in a file of their own next to the state file, and its two lines are
    // compared exactly.
    QFile firmware(stateFile + ".firmware");
    QVERIFY(firmware.open(QIODevice::ReadOnly));
    QCOMPARE(firmware.readAll(),
             QByteArray("internal-version=" + packageVersions16().toLatin1() + "\nrelease-version=2.1.1\n"));
    // The same unit started again from its state reports what it was updated to.
    const UpdateTest::Unit again =
        startUnit(address, QString("state=%1,internal-version=%2,release-version=2.0.9").arg(stateFile, olderImage1()));
    // The second start was given the same old versions as the first, 2.0.9 among them, so the
    // saved ones have to win over the options.
    QCOMPARE(again.sim->firmware().internalVersions, packageVersions16());
    QCOMPARE(again.sim->firmware().releaseVersion, QStringLiteral("2.1.1"));
}

QTEST_GUILESS_MAIN(tst_NetworkFirmwareUpdater)
#include "tst_networkfirmwareupdater.moc"
