// `tessaryctl update usb:SERIAL` as a user runs it, under the test's emulated
// bus: a unit programmed and then reporting the package, a current unit left
// alone, and a fault at a stage that exits non-zero naming the stage, after
// which the same command completes the update.

#include "ctlrunner.h"
#include "usbfixture.h"

#include <QCoreApplication>
#include <QtTest>

class TestTessaryctlUsbUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR")); }
    void updateThenCurrent();
    void faultAtAStage_data();
    void faultAtAStage();
};

void TestTessaryctlUsbUpdate::updateThenCurrent()
{
    UsbTest::PluggedUnit unit("model=4,serial=CU4");
    const CtlTest::Run run = CtlTest::run({"update", "usb:CU4"});
    QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains("Updated Tessary 4 at usb:CU4."), qPrintable(run.out));
    QVERIFY2(run.out.contains("Progress: 100%"), qPrintable(run.out));
    const CtlTest::Run again = CtlTest::run({"update", "usb:CU4"});
    QCOMPARE(again.status, 0);
    QVERIFY2(again.out.contains("is current; nothing was written."), qPrintable(again.out));
    QCOMPARE(CtlTest::run({"update", "usb:NOPE", "--wait", "1"}).status, 2);
}

void TestTessaryctlUsbUpdate::faultAtAStage_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("stage");
    QTest::newRow("erase refused") << "stall=0x37"
                                   << "Chip 0 offset 0: ERROR: Unable to erase Eeprom";
    QTest::newRow("write refused") << "stall=bulk,fault-after=2"
                                   << "ERROR: Error writing eeprom";
    QTest::newRow("commit not confirmed") << "stall=0x30,fault-after=1"
                                          << "ERROR: Unable to get write progress";
    // Its session flag reads open for ever: the update ends, naming the stage.
    QTest::newRow("session flag never clears")
        << "corrupt=0x30"
        << "Begin Eeprom: ERROR: Eeprom session left open did not close within 5 seconds";
}

void TestTessaryctlUsbUpdate::faultAtAStage()
{
    QFETCH(QString, fault);
    QFETCH(QString, stage);
    UsbTest::PluggedUnit unit("model=16,serial=FT16," + fault);
    const CtlTest::Run failed = CtlTest::run({"update", "usb:FT16"});
    QCOMPARE(failed.status, 5);
    QVERIFY2(failed.err.contains(stage), qPrintable(failed.err));
    QVERIFY(!failed.out.contains("Updated"));
    unit->model().setFaults(Sim::UsbFaults());
    const CtlTest::Run second = CtlTest::run({"update", "usb:FT16"});
    QVERIFY2(second.status == 0, qPrintable(second.out + second.err));
}

TESSARY_USB_TEST_MAIN(TestTessaryctlUsbUpdate, QCoreApplication)
#include "tst_tessaryctlusbupdate.moc"
