// The product card of a unit attached by USB, through libusb against an
// emulated unit: the USB channel's access (network settings editable, no
// label-set menu), Save writing the registers at once and closing, and the
// unit unplugged during an edit and during Save.

#include "cardfooter.h"
#include "cardheader.h"
#include "cardpushbutton.h"
#include "connectionlostdialog.h"
#include "elidedlabel.h"
#include "embeddedfonts.h"
#include "flatimagebutton.h"
#include "settingslineedit.h"
#include "tessaryusbconnection.h"
#include "usbconnectioncontroller.h"
#include "usbprogram.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>

using namespace CardTest;
using UsbTest::UsbProgram;

namespace {

QByteArray nameRegister(Sim::UsbUnitModel &unit)
{
    const QByteArray raw = unit.registers(0x50, 64);
    return raw.left(raw.indexOf('\0'));
}

} // namespace

class TestUsbCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cardOverUsb_data();
    void cardOverUsb();
    void saveWritesTheUnitAndCloses();
    void dhcpOrStaticOverUsb_data();
    void dhcpOrStaticOverUsb();
    void emptiedNameKeepsSaveOffAndDropsNothing();
    void settingsFollowTheUnit();
    void unplugWhileEditing_data();
    void unplugWhileEditing();
    void unplugWhileReadingShowsTheUnitLost_data();
    void unplugWhileReadingShowsTheUnitLost();
};

void TestUsbCard::initTestCase()
{
    Patchora::registerMetaTypes();
    EmbeddedFonts::registerAll();
}

void TestUsbCard::cardOverUsb_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("serialControl");
    QTest::addColumn<bool>("dhcp");
    QTest::newRow("16 inputs, static") << "model=16,serial=CU16,name=Gallery 16" << true << false;
    QTest::newRow("4 inputs, DHCP") << "model=4,serial=CU4,name=Gallery 4" << false << true;
}

void TestUsbCard::cardOverUsb()
{
    QFETCH(QString, spec);
    QFETCH(bool, serialControl);
    QFETCH(bool, dhcp);
    UsbTest::PluggedUnit plugged(spec);
    plugged->model().setRegisters(0x90, QByteArray(1, char(dhcp ? 1 : 0)));
    UsbProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    TessaryProductCard *card = program.open(device);
    QVERIFY(card);
    // Nothing to wait for over USB: the settings are there at once.
    QVERIFY(program.settingsShown());
    QCOMPARE(program.labelEdit()->text(), plugged->model().options().name);
    ConfigurationSettings *configure = program.configure();
    QVERIFY(configure->addressEdit() && configure->maskEdit() && configure->gatewayEdit());
    // Over USB the unit offers the DHCP choice: the addresses can be typed
    // while it uses a static address, and show the addresses in use under DHCP.
    QVERIFY(configure->ipSettingGroup());
    QCOMPARE(configure->ipSettingGroup()->checkedId(), dhcp ? 0 : 1);
    QCOMPARE(configure->addressEdit()->isEnabled(), !dhcp);
    QCOMPARE(configure->addressEdit()->text(), dhcp ? QString("192.168.10.77") : QString("192.168.10.50"));
    QCOMPARE(bool(configure->leitchGroup()), serialControl);
    // Labels cannot be changed over USB: the footer has no label-set menu.
    QVERIFY(!card->settingsPage()->footer()->settingsButton()->isVisibleTo(card->settingsPage()));
}

void TestUsbCard::saveWritesTheUnitAndCloses()
{
    UsbTest::PluggedUnit plugged("model=16,serial=SV1,name=Before");
    Sim::UsbUnitModel &unit = plugged->model();
    unit.setRegisters(0x90, QByteArray(1, '\0')); // static address, so the fields hold the stored one
    UsbProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    QStringList changed;
    QObject::connect(&program.family, &ProductFamilyBase::deviceInfoChanged,
                     [&](VisibleDevice *d) { changed << d->name(); });
    TessaryProductCard *card = program.open(device);
    QVERIFY(program.settingsShown());
    ConfigurationSettings *configure = program.configure();
    QCOMPARE(configure->addressEdit()->text(), QString("192.168.10.50"));
    retype(program.labelEdit(), "After");
    retype(configure->addressEdit(), "10.20.30.40");
    retype(configure->maskEdit(), "255.255.0.0");
    retype(configure->gatewayEdit(), "10.20.0.1");
    QTest::mouseClick(card->settingsPage()->footer()->saveButton(), Qt::LeftButton);
    // Applied at once, and the card closes without waiting for anything.
    QCOMPARE(nameRegister(unit), QByteArray("After"));
    const QByteArray expected = QByteArray::fromHex("0a141e28ffff00000a140001");
    QCOMPARE(unit.registers(0x94, 12), expected);
    QVERIFY(waitUntil([&] { return program.card.isNull() || !program.card->isVisible(); }, 2000));
    // The family re-reads the unit, which tells its new name.
    QCOMPARE(changed, QStringList() << "After");
    QCOMPARE(device->name(), QString("After"));
}

void TestUsbCard::dhcpOrStaticOverUsb_data()
{
    QTest::addColumn<bool>("fromDhcp");
    QTest::newRow("DHCP to a static address") << true;
    QTest::newRow("static address to DHCP") << false;
}

void TestUsbCard::dhcpOrStaticOverUsb()
{
    QFETCH(bool, fromDhcp);
    UsbTest::PluggedUnit plugged("model=16,serial=DH1,name=Bench");
    Sim::UsbUnitModel &unit = plugged->model();
    unit.setRegisters(0x90, QByteArray(1, char(fromDhcp ? 1 : 0)));
    UsbProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    TessaryProductCard *card = program.open(device);
    QVERIFY(program.settingsShown());
    ConfigurationSettings *configure = program.configure();
    QButtonGroup *choice = configure->ipSettingGroup();
    QVERIFY(choice);
    QCOMPARE(choice->button(0)->text(), QString("DHCP"));
    QCOMPARE(choice->button(1)->text(), QString("Static IP"));
    // Switching fills the fields from the unit and opens them only for a static address.
    QTest::mouseClick(choice->button(fromDhcp ? 1 : 0), Qt::LeftButton);
    QCOMPARE(configure->addressEdit()->isEnabled(), fromDhcp);
    QCOMPARE(configure->addressEdit()->text(), fromDhcp ? QString("192.168.10.77") : QString("192.168.10.50"));
    if (fromDhcp) {
        retype(configure->addressEdit(), "10.20.30.40");
        retype(configure->maskEdit(), "255.255.0.0");
        retype(configure->gatewayEdit(), "10.20.0.1");
    }
    QTest::mouseClick(card->settingsPage()->footer()->saveButton(), Qt::LeftButton);
    QCOMPARE(unit.registers(0x90, 1), QByteArray(1, char(fromDhcp ? 0 : 1)));
    if (fromDhcp)
        QCOMPARE(unit.registers(0x94, 12), QByteArray::fromHex("0a141e28ffff00000a140001"));
    QVERIFY(waitUntil([&] { return program.card.isNull() || !program.card->isVisible(); }, 2000));
}

void TestUsbCard::emptiedNameKeepsSaveOffAndDropsNothing()
{
    UsbTest::PluggedUnit plugged("model=16,serial=EN1,name=Kept Name");
    Sim::UsbUnitModel &unit = plugged->model();
    unit.setRegisters(0x90, QByteArray(1, '\0'));
    UsbProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    TessaryProductCard *card = program.open(device);
    QVERIFY(program.settingsShown());
    ConfigurationSettings *configure = program.configure();
    retype(configure->addressEdit(), "10.20.30.40");
    retype(program.labelEdit(), "");
    // A unit's name cannot be emptied: Save is off and the field is marked.
    CardPushButton *save = card->settingsPage()->footer()->saveButton();
    QVERIFY(!save->isEnabled());
    QCOMPARE(program.labelEdit()->statusMode(), SettingsLineEdit::StatusMode::Alert);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(nameRegister(unit), QByteArray("Kept Name"));
    // A name again: Save writes both, nothing left behind.
    retype(program.labelEdit(), "New Name");
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(nameRegister(unit), QByteArray("New Name"));
    QCOMPARE(unit.registers(0x94, 4), QByteArray::fromHex("0a141e28"));
}

void TestUsbCard::settingsFollowTheUnit()
{
    UsbTest::PluggedUnit plugged("model=16,serial=FL1,name=Bench");
    Sim::UsbUnitModel &unit = plugged->model();
    unit.setRegisters(0x90, QByteArray(1, '\0'));
    unit.setRegisters(0xB0, QByteArray(1, '\0'));
    UsbProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    TessaryProductCard *card = program.open(device);
    QVERIFY(program.settingsShown());
    static_cast<TessaryUSBConnection *>(card->connection())->setFollowIntervalForTesting(50);
    ConfigurationSettings *configure = program.configure();
    QCOMPARE(configure->leitchGroup()->checkedId(), 1); // server

    // The front panel changes the address and the protocol: the tab follows.
    unit.setRegisters(0x94, QByteArray::fromHex("0a000005"));
    unit.setRegisters(0xB0, QByteArray(1, '\1'));
    QVERIFY(waitUntil([&] { return configure->addressEdit()->text() == "10.0.0.5"; }, 3000));
    QVERIFY(waitUntil([&] { return configure->leitchGroup()->checkedId() == 0; }, 3000));
    // Renamed at the front panel: the name field, the card header and the gallery follow.
    unit.setRegisters(0x50, QByteArray("Panel Name\0", 11));
    QVERIFY(waitUntil([&] { return program.labelEdit()->text() == "Panel Name"; }, 3000));
    QVERIFY(waitUntil([&] { return device->name() == "Panel Name"; }, 3000));
    QCOMPARE(card->header()->nameLabel()->text(), QString("Panel Name"));
    // The panel turns DHCP on: the choice and the fields follow.
    unit.setRegisters(0x90, QByteArray(1, '\1'));
    QVERIFY(waitUntil([&] { return configure->ipSettingGroup()->checkedId() == 0; }, 3000));
    QVERIFY(!configure->addressEdit()->isEnabled());

    // What the user touched stays as typed.
    QTest::mouseClick(configure->ipSettingGroup()->button(1), Qt::LeftButton);
    retype(configure->gatewayEdit(), "10.0.0.254");
    QTest::mouseClick(configure->leitchGroup()->button(1), Qt::LeftButton);
    unit.setRegisters(0x9C, QByteArray::fromHex("0a000001"));
    unit.setRegisters(0xB0, QByteArray(1, '\2'));
    unit.setRegisters(0x90, QByteArray(1, '\0'));
    QTest::qWait(300);
    QCOMPARE(configure->gatewayEdit()->text(), QString("10.0.0.254"));
    QCOMPARE(configure->ipSettingGroup()->checkedId(), 1);
    QCOMPARE(configure->leitchGroup()->checkedId(), 1);
}

void TestUsbCard::unplugWhileEditing_data()
{
    QTest::addColumn<bool>("duringSave");
    QTest::newRow("during an edit") << false;
    QTest::newRow("during Save") << true;
}

void TestUsbCard::unplugWhileEditing()
{
    QFETCH(bool, duringSave);
    auto *unit = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=UE1,name=Bench"));
    QString error;
    QVERIFY(unit->plug(&error));
    UsbProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    TessaryProductCard *card = program.open(device);
    QVERIFY(program.settingsShown());
    retype(program.labelEdit(), "Never there");
    if (duringSave) {
        Sim::UsbFaults faults;
        faults.unplugAtRequest = 0x52; // the first register write of Save pulls the cable
        unit->model().setFaults(faults);
        QTest::mouseClick(card->settingsPage()->footer()->saveButton(), Qt::LeftButton);
    } else {
        unit->unplug();
    }
    QVERIFY(waitUntil([&] { return program.family.devices().empty(); }, 3000));
    USBConnectionController *controller = program.family.usbController();
    QCOMPARE(controller->pendingCount() + controller->settlingCount(), 0);
    if (duringSave) {
        // Save ended at once: the card is closed, whatever the unit took.
        QVERIFY(waitUntil([&] { return program.card.isNull() || !program.card->isVisible(); }, 2000));
    } else {
        // The card says the unit is gone and holds no connection to it.
        QVERIFY(program.connectingShown());
        QVERIFY(!card->settingsPage());
    }
    QVERIFY(nameRegister(unit->model()) != QByteArray("Never there"));
}

void TestUsbCard::unplugWhileReadingShowsTheUnitLost_data()
{
    QTest::addColumn<bool>("unplug");    // or the unit stays but refuses its registers
    QTest::addColumn<int>("readsFirst"); // register reads of the card answered before the fault
    QTest::newRow("unplugged at the first setting") << true << 0;
    QTest::newRow("unplugged in the middle") << true << 3;
    QTest::newRow("unplugged at the network settings") << true << 10;
    QTest::newRow("stops answering in the middle") << false << 3;
}

void TestUsbCard::unplugWhileReadingShowsTheUnitLost()
{
    QFETCH(bool, unplug);
    QFETCH(int, readsFirst);
    auto *unit =
        UsbTest::bus()->addUnit(UsbTest::options(QStringLiteral("model=16,serial=UR%1%2").arg(unplug).arg(readsFirst)));
    QString error;
    QVERIFY(unit->plug(&error));
    UsbProgram program;
    VisibleUSBTessary *device = program.waitForUnit();
    QVERIFY(device);
    Sim::UsbFaults faults;
    (unplug ? faults.unplugAtRequest : faults.stallRequest) = 0x53;
    faults.faultAfter = readsFirst;
    unit->model().setFaults(faults);
    TessaryProductCard *card = program.open(device);
    QVERIFY(card);
    // The card says the unit is lost and shows none of what it could not read.
    QVERIFY(waitUntil([&] { return card->connectionLostDialog() && card->connectionLostDialog()->isVisible(); }, 3000));
    QVERIFY(program.connectingShown());
    QVERIFY(!card->settingsPage());
    if (unplug)
        QVERIFY(waitUntil([&] { return program.family.devices().empty(); }, 3000));
    // Its Close button closes the card.
    QTest::mouseClick(card->connectionLostDialog()->closeButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return program.card.isNull() || !program.card->isVisible(); }, 2000));
}

TESSARY_USB_TEST_MAIN(TestUsbCard, QApplication)
#include "tst_usbcard.moc"
