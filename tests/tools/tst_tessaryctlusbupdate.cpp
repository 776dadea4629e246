// `tessaryctl update usb:SERIAL` as a user runs it, under the test's emulated
// bus: a unit programmed and then reporting the package, a current unit left
// alone, and a fault at a stage that exits non-zero naming the stage, after
// which the same command completes the update.

#include "ctlrunner.h"
#include "firmwareinforecord.h"
#include "tessaryxmegafirmware.h"
#include "usbfixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

class TestTessaryctlUsbUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR")); }
    void updateThenCurrent();
    void faultAtAStage_data();
    void faultAtAStage();
    void newerUnitIsNotTakenBack();
    void slowMailboxIsWaitedOut_data();
    void slowMailboxIsWaitedOut();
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
    // The list says so too, from the record the unit now keeps.
    const CtlTest::Run listed = CtlTest::run({"discover", "--usb", "--json"});
    QCOMPARE(listed.json().array().first().toObject().value("firmware").toString(), QString("current"));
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

void TestTessaryctlUsbUpdate::newerUnitIsNotTakenBack()
{
    // The unit keeps the package's record with its first image one version on.
    UsbTest::PluggedUnit unit("model=16,serial=NW16");
    const TessaryXmegaFirmware package(0xBD9E, true);
    FirmwareInfoRecord record = package.Info();
    ++record.entries[0].imageVersion;
    uint8_t bytes[FirmwareInfoRecord::Size];
    record.toBytes(bytes);
    unit->model().setFirmwareRecord(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes));
    const CtlTest::Run kept = CtlTest::run({"update", "usb:NW16"});
    QVERIFY2(kept.status == 0, qPrintable(kept.err));
    QVERIFY2(kept.out.contains("runs newer software than the package; nothing was written"), qPrintable(kept.out));
    QCOMPARE(unit->model().memory(0, 0, 4), QByteArray(4, char(0xFF)));
    const CtlTest::Run forced = CtlTest::run({"update", "usb:NW16", "--force"});
    QVERIFY2(forced.status == 0, qPrintable(forced.out + forced.err));
    QVERIFY2(forced.out.contains("This is a downgrade") && forced.out.contains("Updated"), qPrintable(forced.out));
}

void TestTessaryctlUsbUpdate::slowMailboxIsWaitedOut_data()
{
    QTest::addColumn<int>("lag");
    QTest::newRow("one read") << 1;
    QTest::newRow("four reads") << 4;
}

void TestTessaryctlUsbUpdate::slowMailboxIsWaitedOut()
{
    // A programmed unit is reported as programmed, and then as current.
    QFETCH(int, lag);
    UsbTest::PluggedUnit unit(QString("model=16,serial=ML%1,mailbox-lag=%1").arg(lag));
    const QString serial = QString("usb:ML%1").arg(lag);
    const CtlTest::Run first = CtlTest::run({"update", serial});
    QVERIFY2(first.status == 0, qPrintable(first.out + first.err));
    QVERIFY2(first.out.contains("Updated Tessary 16"), qPrintable(first.out));
    const CtlTest::Run second = CtlTest::run({"update", serial});
    QVERIFY2(second.status == 0 && second.out.contains("is current"), qPrintable(second.out + second.err));
}

TESSARY_USB_TEST_MAIN(TestTessaryctlUsbUpdate, QCoreApplication)
#include "tst_tessaryctlusbupdate.moc"
