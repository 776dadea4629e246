// The USB firmware update: the worker thread programs an emulated unit
// through libusb and its progress and end reach the GUI thread; whether a
// unit's record names the package's images; a failed or refused run never
// reports success; the worker ends cleanly when its owner goes mid-update.

#include "firmwareupdater.h"
#include "loadingtessary.h"
#include "openedxmegaunit.h"
#include "tessaryxmegafirmware.h"
#include "visibleusbfirmwareupdater.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives the record in the serial form written by toBytes(), not the struct's memory. The returned
// array owns a copy, so the local buffer may go.
QByteArray recordBytes(FirmwareInfoRecord record)
{
    uint8_t bytes[FirmwareInfoRecord::Size];
    record.toBytes(bytes);
    return QByteArray(reinterpret_cast<char *>(bytes), sizeof bytes);
}

// Takes the first argument of each recorded signal, in the order of emission. Comparing the list
// with {0, 0} therefore checks both that the signal came twice and that each time it carried 0.
QList<int> ints(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

// Each test builds its own emulated unit and its own LoadingTessary, and lets the updater go
// before releasing the latter. That order lets a test see whether the updater returned its
// reference.
class TestUsbFirmwareUpdater : public QObject {
    Q_OBJECT

private slots:
    // The variable applies to the whole process. A test that points it elsewhere has to put it
    // back for the tests after it.
    void initTestCase() { qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR")); }
    void updateProgramsTheUnit();
    void failedRunsReportFailure_data();
    void failedRunsReportFailure();
    void currentFirmware_data();
    void currentFirmware();
    void progressFractions_data();
    void progressFractions();
    void ownerGoesDuringAnUpdate();
};

void TestUsbFirmwareUpdater::updateProgramsTheUnit()
{
    OpenedUnit u("model=16,serial=U1");
    QVERIFY(u.unit);
    // Created outside the inner block so that it outlives the updater, which makes the reference
    // count readable after the updater is gone.
    auto *api = new LoadingTessary(u.unit, 0xBD9E);
    {
        VisibleUSBFirmwareUpdater updater(api);
        // Both spies are attached before the start, so the first progress signals are not lost.
        QSignalSpy done(&updater, &DeviceFirmwareUpdater::firmwareUpdated);
        QSignalSpy progress(&updater, &DeviceFirmwareUpdater::firmwareUpdateProgress);
        updater.startUpdate();
        // Waiting runs the event loop, which delivers signals that were queued from the worker
        // thread. The 20 seconds are only an upper limit.
        QVERIFY(done.wait(20000));
        QCOMPARE(ints(done), QList<int>{0});
        const QList<int> percents = ints(progress);
        QVERIFY(!percents.isEmpty());
        for (int p : percents)
            QVERIFY(p >= 0 && p <= 100);
        QCOMPARE(percents.last(), 100);
        // The reference is a package loaded separately, so the unit's memory is not compared with
        // the updater's own buffers.
        TessaryXmegaFirmware package(0xBD9E, false);
        for (int i = 0; i < package.GetItemCount(); ++i)
            QCOMPARE(u.model().memory(package.GetItemChip(i), package.GetItemOffset(i), package.GetItemSize(i)),
                     QByteArray(reinterpret_cast<const char *>(package.GetItemData(i)), int(package.GetItemSize(i))));

        // A second update on the same updater runs again (the callbacks are reused).
        updater.startUpdate();
        QVERIFY(done.wait(20000));
        // The spy was not cleared, so the end of the first run is still in the list beside the
        // second.
        QCOMPARE(ints(done), QList<int>({0, 0}));
        QCOMPARE(api->loads.load(), 2);
    }
    // The updater gave its reference back.
    QCOMPARE(api->references(), 1);
    api->Release();
}

void TestUsbFirmwareUpdater::failedRunsReportFailure_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("packageDir");
    // The worker's own code, which tells causes apart: 1 for a product without a package, 3 for
    // the other rows. The updater reports each of them to its listeners as 1.
    QTest::addColumn<int>("workerCode");
    QTest::addColumn<bool>("reachesUnit");
    QTest::newRow("erase refused") << "model=16,serial=X1,stall=0x37" << 0xBD9E << QString() << 3 << true;
    QTest::newRow("unplugged mid-stream") << "model=4,serial=X2,unplug-at=bulk" << 0xBDD2 << QString() << 3 << true;
    QTest::newRow("unit in its bootloader") << "model=16,serial=X3,bootloader=true" << 0xBD9E << QString() << 3 << true;
    QTest::newRow("no package for the product") << "model=16,serial=X4" << 0x1234 << QString() << 1 << false;
    // A missing package must not run the session stages and call that success.
    QTest::newRow("package missing") << "model=16,serial=X5" << 0xBD9E << "/nonexistent" << 3 << false;
}

void TestUsbFirmwareUpdater::failedRunsReportFailure()
{
    QFETCH(QString, spec);
    QFETCH(int, product);
    QFETCH(QString, packageDir);
    QFETCH(int, workerCode);
    QFETCH(bool, reachesUnit);
    if (!packageDir.isEmpty())
        qputenv("TESSARY_FIRMWARE_DIR", packageDir.toUtf8());
    OpenedUnit u(spec);
    QVERIFY(u.unit);
    auto *api = new LoadingTessary(u.unit, product);
    {
        VisibleUSBFirmwareUpdater updater(api);
        // Listens to the worker itself as well as to the updater, because the updater's signal no
        // longer carries the distinct code.
        QSignalSpy worker(updater.worker(), &FirmwareUpdater::firmwareUpdated);
        QSignalSpy done(&updater, &DeviceFirmwareUpdater::firmwareUpdated);
        updater.startUpdate();
        QVERIFY(done.wait(20000));
        QCOMPARE(ints(done), QList<int>{1});
        QCOMPARE(ints(worker), QList<int>{workerCode});
        QCOMPARE(api->loads.load() > 0, reachesUnit);
        // A run refused early must not have sent the unit a single request. Of the rows that do
        // reach it, the status text is checked only for the refused erase: the bootloader row is
        // excluded and the unplugged unit is another product.
        if (!reachesUnit)
            QVERIFY(u.log().isEmpty());
        else if (product == 0xBD9E && !spec.contains("bootloader"))
            QVERIFY(!updater.worker()->lastStatus().isEmpty());
    }
    api->Release();
    // Restores the directory set in initTestCase(), from which the later tests load their
    // packages.
    qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR"));
}

void TestUsbFirmwareUpdater::currentFirmware_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("answered"); // FirmwareUpdater::isFirmwareCurrent's result
    QTest::addColumn<bool>("current");
    TessaryXmegaFirmware package(0xBD9E, true);
    const FirmwareInfoRecord same = package.Info();
    FirmwareInfoRecord swapped = same;
    std::swap(swapped.entries[0], swapped.entries[1]);
    FirmwareInfoRecord older = same;
    older.entries[1].imageVersion -= 1;
    FirmwareInfoRecord fewer = same;
    fewer.entryCount = 1;
    FirmwareInfoRecord badMagic = same;
    badMagic.magic = 0x12345678;
    QTest::newRow("same images") << true << true << 0x48 << recordBytes(same) << true << true;
    QTest::newRow("same images in another order") << true << true << 0x48 << recordBytes(swapped) << true << true;
    QTest::newRow("an older image") << true << true << 0x48 << recordBytes(older) << false << false;
    QTest::newRow("fewer entries") << true << true << 0x48 << recordBytes(fewer) << false << false;
    QTest::newRow("not a record") << true << true << 0x48 << recordBytes(badMagic) << false << false;
    QTest::newRow("no record kept") << true << true << 0x00 << recordBytes(same) << true << false;
    QTest::newRow("record unreadable") << true << false << 0x48 << recordBytes(same) << false << false;
    QTest::newRow("unit not ready") << false << true << 0x48 << recordBytes(same) << true << true;
    // Newer than the package: not current, yet the flow lets it through rather than take it back.
    FirmwareInfoRecord newer = same;
    newer.entries[1].imageVersion += 1;
    QTest::newRow("a newer image") << true << true << 0x48 << recordBytes(newer) << false << false;
}

void TestUsbFirmwareUpdater::currentFirmware()
{
    QFETCH(bool, ready);
    QFETCH(bool, readable);
    QFETCH(int, state);
    QFETCH(QByteArray, record);
    QFETCH(bool, answered);
    QFETCH(bool, current);
    OpenedUnit u("model=16,serial=C1");
    QVERIFY(u.unit);
    auto *api = new LoadingTessary(u.unit, 0xBD9E);
    api->ready = ready;
    api->recordReadable = readable;
    api->recordState = uint8_t(state);
    api->record = record;
    {
        VisibleUSBFirmwareUpdater updater(api);
        bool isCurrent = true;
        QCOMPARE(updater.worker()->isFirmwareCurrent(&isCurrent), answered);
        QCOMPARE(isCurrent, current);
        const FirmwareVerdict verdict = updater.worker()->firmwareVerdict();
        const bool newer = QByteArray(QTest::currentDataTag()) == "a newer image";
        QCOMPARE(verdict == FirmwareVerdict::UnitNewer, newer);
        QCOMPARE(updater.firmwareIsCurrent(), (current || newer) && ready);
    }
    api->Release();
}

void TestUsbFirmwareUpdater::progressFractions_data()
{
    QTest::addColumn<float>("fraction");
    QTest::addColumn<QList<int>>("percents");
    QTest::newRow("0.37") << 0.37f << QList<int>{37};
    // As a float, 0.29 lies slightly below 0.29. Multiplying in double precision and cutting off
    // the fraction would give 28, so this row guards the rounding.
    QTest::newRow("0.29") << 0.29f << QList<int>{29};
    QTest::newRow("done") << 1.0f << QList<int>{100};
    QTest::newRow("start") << 0.0f << QList<int>{0};
    // A fraction outside 0 to 1 must give no signal at all. Clamping 1.5 to 100 would look like a
    // finished update.
    QTest::newRow("above one") << 1.5f << QList<int>{};
    QTest::newRow("negative") << -0.01f << QList<int>{};
}

void TestUsbFirmwareUpdater::progressFractions()
{
    QFETCH(float, fraction);
    QFETCH(QList<int>, percents);
    OpenedUnit u("model=4,serial=P1");
    QVERIFY(u.unit);
    auto *api = new LoadingTessary(u.unit, 0xBDD2);
    {
        VisibleUSBFirmwareUpdater updater(api);
        QSignalSpy progress(&updater, &DeviceFirmwareUpdater::firmwareUpdateProgress);
        // Called directly, with no update running. The compare follows without an event loop, so
        // the signal has to be emitted within this call.
        updater.firmwareUpdateProgress_fl(fraction);
        QCOMPARE(ints(progress), percents);
    }
    api->Release();
}

void TestUsbFirmwareUpdater::ownerGoesDuringAnUpdate()
{
    // busy=2 keeps the worker in its commit waits for a while.
    OpenedUnit u("model=16,serial=G1,busy=2");
    QVERIFY(u.unit);
    auto *api = new LoadingTessary(u.unit, 0xBD9E);
    // Allocated on the heap because the updater deletes itself in this test. The QPointer turns
    // null when that happens, which is how the test notices it.
    QPointer<VisibleUSBFirmwareUpdater> updater = new VisibleUSBFirmwareUpdater(api);
    QSignalSpy done(updater.data(), &DeviceFirmwareUpdater::firmwareUpdated);
    QSignalSpy progress(updater.data(), &DeviceFirmwareUpdater::firmwareUpdateProgress);
    updater->startUpdate();
    // The first progress signal shows that the worker is really at work. Going on earlier could
    // test an update that had not begun.
    QVERIFY(progress.wait(10000));
    // The device goes: a flow still listening hears of a failure, and the
    // updater is deleted once its worker has ended.
    updater->deviceGone();
    // No event loop runs between the two lines, so the failure must be reported inside
    // deviceGone() and not after the worker has ended.
    QCOMPARE(ints(done), QList<int>{1});
    // Runs the event loop so that the deletion can take place. The limit is generous because the
    // worker has to leave its waits first.
    QVERIFY(QTest::qWaitFor([&] { return updater.isNull(); }, 30000));
    // Checked again after the deletion: the worker's own late end must not reach listeners as a
    // second result.
    QCOMPARE(ints(done), QList<int>{1});
    QCOMPARE(api->references(), 1);
    api->Release();
}

TESSARY_USB_TEST_MAIN(TestUsbFirmwareUpdater, QGuiApplication)
#include "tst_usbfirmwareupdater.moc"
