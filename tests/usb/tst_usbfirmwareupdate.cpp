// Opening a unit attached by USB runs its firmware check, through libusb
// against an emulated unit: a current unit opens at once; any other is
// offered the update, and its card opens only after a successful one. A
// failed or interrupted update never opens the card and leaves a unit that a
// second update programs.

#include "busybutton.h"
#include "cardpushbutton.h"
#include "embeddedfonts.h"
#include "firmwareupdatedialog.h"
#include "tessaryfirmwareupdate.h"
#include "tessaryxmegafirmware.h"
#include "usbprogram.h"
#include "visibleusbfirmwareupdater.h"

#include <QApplication>
#include <QLabel>

using namespace CardTest;

namespace {

// The USB program with the family's firmware check on opening a unit.
struct UpdatingProgram : UsbTest::UsbProgram {
    // The base is built first, so the family already exists here. The factory has to be set before
    // a device is opened, since opening is what calls it.
    UpdatingProgram()
    {
        family.setUsbFirmwareCheckFactory(
            [](QWidget *window, VisibleUSBTessary *device) { return new TessaryFirmwareUpdate(window, device); });
    }
    // Hides the inherited method, so the tests in this file wait up to five seconds for a unit
    // without having to say so.
    VisibleUSBTessary *waitForUnit() { return UsbProgram::waitForUnit(5000); }
    // Null when no check is running, when the running check is of another type, or when the check
    // has no dialog, so a test must know that a dialog is up before it clicks in it.
    FirmwareUpdateDialog *dialog() const
    {
        auto *flow = qobject_cast<TessaryFirmwareUpdate *>(family.currentUpdate());
        return flow ? flow->dialog() : nullptr;
    }
    // The value -1 stands for no dialog, so a state can be compared or polled without a null check
    // while the flow comes and goes.
    int state() const { return dialog() ? dialog()->state() : -1; }
    bool waitForState(int state, int ms = 30000)
    {
        // The parameter hides the method of the same name, so this-> is needed; without it the
        // name would mean the wanted number.
        return UsbTest::waitFor([&] { return this->state() == state; }, ms);
    }
};

// Gives the information record of the package for one product as raw bytes. The length is passed
// explicitly because the record may contain zero bytes, at which a plain string conversion would
// stop.
QByteArray packageRecord(uint16_t product)
{
    TessaryXmegaFirmware package(product, true);
    uint8_t bytes[FirmwareInfoRecord::Size];
    package.Info().toBytes(bytes);
    return QByteArray(reinterpret_cast<char *>(bytes), sizeof bytes);
}

} // namespace

class TestUsbFirmwareUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void currentUnitOpensAtOnce();
    void declinedUpdateOpensNothing();
    void familyGoesWithACheckRunning();
    void updateThenTheCardOpens_data();
    void updateThenTheCardOpens();
    void failedUpdateNeverOpensTheCard_data();
    void failedUpdateNeverOpensTheCard();
    void unplugDuringTheUpdateEndsTheFlow();
};

void TestUsbFirmwareUpdate::initTestCase()
{
    Patchora::registerMetaTypes();
    EmbeddedFonts::registerAll();
    // Must be set before a package is first loaded, which packageRecord() and the updates both do,
    // so it belongs in the setup that runs ahead of all tests.
    qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR"));
    // The waits for the unit's restart, a hundredth of the real ones.
    TessaryFirmwareUpdate::setWaitScale(0.01);
}

void TestUsbFirmwareUpdate::currentUnitOpensAtOnce()
{
    UsbTest::PluggedUnit plugged("model=16,serial=CUR1");
    // The unit gets the very record that the package carries, so the check finds nothing to
    // update. It has to be in place before the unit is opened.
    plugged->model().setFirmwareRecord(packageRecord(0xBD9E));
    UpdatingProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    QVERIFY(program.open(device));
    QVERIFY(!program.family.currentUpdate());
    QVERIFY(!program.window.findChild<FirmwareUpdateDialog *>());
}

void TestUsbFirmwareUpdate::declinedUpdateOpensNothing()
{
    UsbTest::PluggedUnit plugged("model=4,serial=DEC1");
    UpdatingProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    // No card is returned because the dialog is still asking; the result of the question comes
    // later, through the event loop.
    QVERIFY(!program.open(device));
    QCOMPARE(program.state(), int(FirmwareUpdateDialog::UpdateNeeded));
    QCOMPARE(program.dialog()->noButton()->text(), QString("Cancel"));
    program.dialog()->noButton()->click();
    QVERIFY(UsbTest::waitFor([&] { return !program.family.currentUpdate(); }));
    QVERIFY(!program.window.findChild<TessaryProductCard *>());
    // Request 0x37 is the one that the erase-refused row further down makes the unit stall, so its
    // absence from the log shows that declining left the firmware alone.
    QVERIFY(plugged->model().requestLog().filter("41 37").isEmpty()); // nothing erased
}

void TestUsbFirmwareUpdate::familyGoesWithACheckRunning()
{
    UsbTest::PluggedUnit plugged("model=4,serial=END1");
    // These pointers turn null by themselves when their objects are deleted, so they can outlive
    // the program and show what became of both.
    QPointer<UsbFirmwareCheck> check;
    QPointer<FirmwareUpdateDialog> dialog;
    {
        UpdatingProgram program;
        VisibleUSBTessary *device = program.waitForUnit();
        QVERIFY(device);
        QVERIFY(!program.open(device));
        check = program.family.currentUpdate();
        dialog = program.dialog();
        QVERIFY(check);
        QVERIFY(dialog);
    }
    // The family owned the check; the check's dialog goes with the window.
    QVERIFY(!check);
    // The check must be gone as soon as the block ends, whereas the dialog may need a turn of the
    // event loop to be deleted.
    QVERIFY(UsbTest::waitFor([&] { return dialog.isNull(); }));
}

void TestUsbFirmwareUpdate::updateThenTheCardOpens_data()
{
    QTest::addColumn<QString>("spec");
    QTest::newRow("16 inputs") << "model=16,serial=UPD16";
    QTest::newRow("4 inputs") << "model=4,serial=UPD4";
}

void TestUsbFirmwareUpdate::updateThenTheCardOpens()
{
    QFETCH(QString, spec);
    UsbTest::PluggedUnit plugged(spec);
    UpdatingProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    program.open(device);
    QCOMPARE(program.state(), int(FirmwareUpdateDialog::UpdateNeeded));
    QList<int> progress;
    // Connected before the click, so the first progress report is not missed. The updater belongs
    // to the device, not to the dialog.
    connect(device->firmwareUpdater(), &DeviceFirmwareUpdater::firmwareUpdateProgress, [&](int p) { progress << p; });
    program.dialog()->yesButton()->click();
    // The state changes within the click itself, so the dialog cannot be answered a second time.
    QCOMPARE(program.state(), int(FirmwareUpdateDialog::Updating));
    QVERIFY(program.waitForState(FirmwareUpdateDialog::Restarting));
    QVERIFY(!progress.isEmpty());
    // Programming must have reported 100 by the time the unit restarts, as the restart has no
    // progress of its own here.
    QCOMPARE(progress.last(), 100);
    QVERIFY(program.waitForState(FirmwareUpdateDialog::Complete));
    // Success alone does not open the card; the flow waits until the user closes the dialog.
    QVERIFY(!program.window.findChild<TessaryProductCard *>());
    program.dialog()->closeButton()->click();
    QVERIFY(UsbTest::waitFor([&] { return program.window.findChild<TessaryProductCard *>() != nullptr; }));
    // The unit now carries the package.
    QVERIFY(device->firmwareUpdater()->firmwareIsCurrent());
}

// The rows break the update at three stages: at the erase, during the bulk transfer of the data,
// and at the commit, when the data has already been sent. All must end in the same failed state.
void TestUsbFirmwareUpdate::failedUpdateNeverOpensTheCard_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("erase refused") << "stall=0x37";
    QTest::newRow("write refused") << "stall=bulk,fault-after=2";
    QTest::newRow("commit never confirmed") << "stall=0x30,fault-after=1";
}

void TestUsbFirmwareUpdate::failedUpdateNeverOpensTheCard()
{
    QFETCH(QString, fault);
    // The fault is joined to the unit's spec, so it is active from the moment the unit is plugged
    // in.
    UsbTest::PluggedUnit plugged("model=16,serial=FAIL1," + fault);
    UpdatingProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    program.open(device);
    program.dialog()->yesButton()->click();
    QVERIFY(program.waitForState(FirmwareUpdateDialog::Failed));
    QCOMPARE(program.dialog()->singleLineLabel()->text(), QString("Updating the Tessary software failed."));
    program.dialog()->closeButton()->click();
    QVERIFY(UsbTest::waitFor([&] { return !program.family.currentUpdate(); }));
    QVERIFY(!program.window.findChild<TessaryProductCard *>());
    // The unit never left the bus, so the same device object is still valid, and it must not
    // report the package as current after a partial update.
    QVERIFY(!device->firmwareUpdater()->firmwareIsCurrent());

    // The unit answers as before and a second update completes.
    plugged->model().setFaults(Sim::UsbFaults());
    // Opening again starts a new check with a new dialog, which shows that the failed one left
    // nothing behind to block it.
    program.open(device);
    QCOMPARE(program.state(), int(FirmwareUpdateDialog::UpdateNeeded));
    program.dialog()->yesButton()->click();
    QVERIFY(program.waitForState(FirmwareUpdateDialog::Complete));
    program.dialog()->closeButton()->click();
    QVERIFY(UsbTest::waitFor([&] { return program.window.findChild<TessaryProductCard *>() != nullptr; }));
}

void TestUsbFirmwareUpdate::unplugDuringTheUpdateEndsTheFlow()
{
    UsbTest::PluggedUnit plugged("model=16,serial=GONE1,unplug-at=bulk,fault-after=4");
    UpdatingProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    program.open(device);
    program.dialog()->yesButton()->click();
    // The unit leaves the bus: the family drops it and the flow with it.
    QVERIFY(UsbTest::waitFor([&] { return !program.usbDevice() && !program.family.currentUpdate(); }, 30000));
    QVERIFY(!program.window.findChild<TessaryProductCard *>());
    // The dialog is waited for separately, because it may be deleted a little after the family has
    // let go of the check.
    QVERIFY(UsbTest::waitFor([&] { return !program.window.findChild<FirmwareUpdateDialog *>(); }));

    // Plugged in again, it is offered the update, which completes.
    plugged->model().setFaults(Sim::UsbFaults());
    QString error;
    // The emulated unit has to be fully off the bus before it can be plugged in again; an empty
    // path tells that.
    QVERIFY(UsbTest::waitFor([&] { return plugged->devicePath().isEmpty(); }));
    QVERIFY2(plugged->plug(&error), qPrintable(error));
    VisibleUSBTessary *again = nullptr;
    // The family makes a new entry for the returned unit, so the earlier device pointer must not
    // be used again. A unit can be listed before it is identified, hence the second condition.
    QVERIFY(UsbTest::waitFor([&] { return (again = program.usbDevice()) && again->isIdentified(); }, 10000));
    program.open(again);
    QCOMPARE(program.state(), int(FirmwareUpdateDialog::UpdateNeeded));
    program.dialog()->yesButton()->click();
    QVERIFY(program.waitForState(FirmwareUpdateDialog::Complete));
}

// The dialogs and cards are widgets, which need a QApplication.
TESSARY_USB_TEST_MAIN(TestUsbFirmwareUpdate, QApplication)
#include "tst_usbfirmwareupdate.moc"
