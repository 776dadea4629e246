// Units attached by USB in the family, end to end through libusb: arrival,
// identification on the 200 ms poll, the provisional name of a slow unit, a
// unit that never identifies itself, unplugging at each stage, the network
// appearance of the same unit hidden while it is attached, and the USB
// connection reading and writing the unit's registers on every call.

#include "bonjourinfo.h"
#include "devicelist.h"
#include "tessaryfamily.h"
#include "tessaryusbconnection.h"
#include "usbconnectioncontroller.h"
#include "usbfixture.h"
#include "visibleusbtessary.h"

#include <QGuiApplication>
#include <QtTest>

#include <memory>

using namespace Patchora;

namespace {

// The family as the window sees it: every signal, in order, with the name
// the device had when it was sent.
class WatchedFamily {
public:
    // Qt calls directly connected slots in the order they were connected, so a log entry is
    // written before the list takes in the same event. The lambdas capture this without a context
    // object and are cut off only when the family is destroyed.
    WatchedFamily()
    {
        QObject::connect(&family, &ProductFamilyBase::deviceArrived, [this](VisibleDevice *d) { note("arrived", d); });
        QObject::connect(&family, &ProductFamilyBase::deviceRemoved, [this](VisibleDevice *d) { note("removed", d); });
        QObject::connect(&family, &ProductFamilyBase::deviceInfoChanged,
                         [this](VisibleDevice *d) { note("changed", d); });
        // The window's list, as the gallery and the list view show it.
        QObject::connect(&family, &ProductFamilyBase::deviceArrived, &list, &DeviceList::onDeviceAdded);
        QObject::connect(&family, &ProductFamilyBase::deviceRemoved, &list, &DeviceList::onDeviceRemoved);
        QObject::connect(&family, &ProductFamilyBase::deviceInfoChanged, &list, &DeviceList::onDeviceInfoChanged);
    }
    // The names in the device list, in its order.
    QStringList listed() const
    {
        // Names are read from the devices at the time of the call, while the log keeps the name
        // each device had when its signal was sent. After a rename the two can therefore differ.
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names << list.device(i)->name();
        return names;
    }

    // The one USB device of the family, once the controller handed it over.
    VisibleUSBTessary *usbDevice() const
    {
        // Returns the first USB device found, or null while there is none. Tests use that null as
        // the condition to wait on, so it must not be treated as a failure here.
        for (VisibleTessary *d : family.devices())
            if (auto *usb = dynamic_cast<VisibleUSBTessary *>(d))
                return usb;
        return nullptr;
    }
    void tick(int count = 1)
    {
        // The slot is called directly, so the work of a tick is done when this returns, and no
        // event loop runs between the ticks of one call that could let the real timer add another.
        // The slot is named by a string, which the compiler does not check when onTimer is
        // renamed.
        for (int i = 0; i < count; ++i)
            QMetaObject::invokeMethod(family.usbController(), "onTimer", Qt::DirectConnection);
    }

    // Members are destroyed in reverse order: the family goes first, while the list and the log
    // that its signals reach still exist. Moving the family above them would leave those signals
    // with dead receivers during teardown.
    QStringList log;
    DeviceList list;
    TessaryFamily family;

private:
    void note(const char *what, VisibleDevice *d)
    {
        // The type is found by cast at the moment of the signal, so a removed device must still be
        // whole when deviceRemoved is sent. Passing the three values to one arg() call fills them
        // in a single pass, so a percent sign and digit inside a device name is not replaced
        // again.
        const auto *usb = dynamic_cast<VisibleUSBTessary *>(d);
        log << QString("%1 %2 %3").arg(what, usb ? "usb" : "net", d->name());
    }
};

// A record as discovery would deliver it. The device is listed under the instance name and not
// under the "name" entry, which is why the tests expect "Rack A". The "unique id" entry is what
// pairs it with a USB unit.
BonjourInfo networkRecord(const QByteArray &instance, const QString &uniqueId)
{
    BonjourInfo info(BonjourDevice(instance, "_corvantide._tcp.", "local."), QString());
    info.txtRecord.insert("class", "Tessary");
    info.txtRecord.insert("name", "Corvantide Tessary 16");
    info.txtRecord.insert("unique id", uniqueId);
    return info;
}

// Each value becomes exactly one byte, zeros included, so the result can be compared with a
// register block byte for byte. Only the low 8 bits are kept: 0x91 and 255 are fine, 256 would
// become 0.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class TestUsbFamily : public QObject {
    Q_OBJECT

private slots:
    void readyUnitAppearsIdentified_data();
    void readyUnitAppearsIdentified();
    void slowUnitShownUnderItsProvisionalNameThenRenamed();
    void unitThatNeverIdentifiesIsGivenUp();
    void unplugWhileIdentifying_data();
    void unplugWhileIdentifying();
    void twinHiding_data();
    void twinHiding();
    void startTwiceKeepsOneNotifier();
    void twoUnitsShareTheTimerAndKeepTheirOwnTicks();
    void connectionWritesEverySettingAtOnce();
    void connectionOutputFormat_data();
    void connectionOutputFormat();
    void connectionNetworkSettings();
    void connectionAfterUnplugGivesFallbacks();
};

// The model column is the id that modelId() reports, not the number of inputs: the 16-input unit
// reports 13, and it is the 4-input unit that reports 16.
void TestUsbFamily::readyUnitAppearsIdentified_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("emptyNameRegister");
    QTest::newRow("16 inputs") << "model=16,serial=F16,name=Studio A,id=02005e10abcd"
                               << "Studio A" << 13 << false;
    QTest::newRow("4 inputs") << "model=4,serial=F4,name=Truck,id=02005e10abce"
                              << "Truck" << 16 << false;
    // This row has no name in its spec, and the test also fills the 64-byte name register with
    // zeros. The unit is ready at once, so the expected name is the fallback for an empty register
    // and not the provisional one.
    QTest::newRow("empty name") << "model=4,serial=F0,id=02005e10abcf"
                                << "Local USB Tessary" << 16 << true;
}

void TestUsbFamily::readyUnitAppearsIdentified()
{
    QFETCH(QString, spec);
    QFETCH(QString, name);
    QFETCH(int, model);
    QFETCH(bool, emptyNameRegister);
    UsbTest::PluggedUnit plugged(spec);
    if (emptyNameRegister)
        plugged->model().setRegisters(0x50, QByteArray(64, '\0'));
    // The watcher is connected before start(), so no signal can be missed.
    WatchedFamily watched;
    watched.family.start();
    // Present units arrive during start but are shown only after a tick.
    QCOMPARE(watched.family.usbController()->pendingCount(), 1);
    QVERIFY(watched.log.isEmpty());
    QVERIFY(UsbTest::waitFor([&] { return !watched.log.isEmpty(); }));
    // Exactly one entry, already with the final name: a unit that is ready on its first tick never
    // passes through the provisional name and sends no separate change.
    QCOMPARE(watched.log, QStringList() << "arrived usb " + name);
    QCOMPARE(watched.listed(), QStringList() << name);
    VisibleUSBTessary *device = watched.usbDevice();
    QVERIFY(device->isIdentified());
    // The unique id is the six bytes from register 0x02 written as twelve hex digits, the same
    // form as the id in the spec, for example 02005e10abcd.
    QCOMPARE(device->uniqueId(), plugged->model().registers(0x02, 6).toHex());
    QCOMPARE(device->modelId(), model);
    // The badge is only required when its picture is built into the test program; without that
    // resource both pixmaps are null and the check passes.
    QVERIFY(!device->launcherBadge().isNull() || QPixmap(":/Launcher_Connection_USB").isNull());
    // Identified on the first tick: the poll has stopped and nothing follows.
    QVERIFY(!watched.family.usbController()->isPolling());
    // Longer than one 200 ms poll interval, so a tick that should not come would have had time to
    // add an entry.
    QTest::qWait(250);
    QCOMPARE(watched.log.size(), 1);
}

void TestUsbFamily::slowUnitShownUnderItsProvisionalNameThenRenamed()
{
    // The ready flag reads 0 seven times: five ticks unseen, then shown, then
    // identified on the third tick of its second phase.
    UsbTest::PluggedUnit plugged("model=16,serial=SL1,name=Late Rack,ready-after=7");
    WatchedFamily watched;
    watched.family.start();
    // Ticks are driven by hand and no event loop runs in this test after start(), so the counts
    // are exact. Four ticks take four of the seven zero answers and the unit is still pending; the
    // fifth moves it to settling and shows it.
    watched.tick(4);
    QVERIFY(watched.log.isEmpty());
    watched.tick();
    QCOMPARE(watched.log, QStringList() << "arrived usb Connecting, please wait...");
    QVERIFY(!watched.usbDevice()->isIdentified());
    QCOMPARE(watched.family.usbController()->settlingCount(), 1);
    // Ticks six and seven use up the last two zero answers and must stay silent. The eighth reads
    // the flag as ready, and the one change signal carries the real name.
    watched.tick(2);
    QCOMPARE(watched.log.size(), 1);
    watched.tick(1);
    QCOMPARE(watched.log, QStringList() << "arrived usb Connecting, please wait..."
                                        << "changed usb Late Rack");
    QCOMPARE(watched.family.usbController()->settlingCount(), 0);
    QVERIFY(!watched.family.usbController()->isPolling());
}

// The flag would need 100000 reads to become ready, far more than the test makes, so this follows
// the path where patience runs out: 5 pending ticks and then 100 settling ticks, 105 in all.
void TestUsbFamily::unitThatNeverIdentifiesIsGivenUp()
{
    auto *unit = UsbTest::bus()->addUnit(UsbTest::options("model=4,serial=NV1,ready-after=100000"));
    QString error;
    QVERIFY(unit->plug(&error));
    WatchedFamily watched;
    watched.family.start();
    watched.tick(5);
    QCOMPARE(watched.log, QStringList() << "arrived usb Connecting, please wait...");
    // Ninety-nine settling ticks leave the provisional name in place; the next one, the hundredth,
    // ends the wait. This pair of calls pins the limit from both sides.
    watched.tick(99);
    QCOMPARE(watched.log.size(), 1);
    watched.tick();
    QCOMPARE(watched.log, QStringList() << "arrived usb Connecting, please wait..."
                                        << "changed usb Local USB Tessary");
    // Giving up also counts as identified, so isIdentified() means that the identification is
    // over, not that the unit ever reported itself ready.
    QVERIFY(watched.usbDevice()->isIdentified());
    QVERIFY(!watched.family.usbController()->isPolling());
    // Unplugged, nothing of it is left.
    unit->unplug();
    // The removal reaches the family through the event loop, so it has to be waited for; checking
    // straight after unplug() would be too early.
    QVERIFY(UsbTest::waitFor([&] { return watched.family.devices().empty(); }));
    QCOMPARE(watched.log.last(), QString("removed usb Local USB Tessary"));
    QCOMPARE(watched.family.usbController()->pendingCount() + watched.family.usbController()->settlingCount(), 0);
}

// Two ticks leave the unit pending, five bring it to settling. A unit that was never announced
// must not be announced as removed either, hence the empty list; one that was shown is removed
// under the provisional name it still has.
void TestUsbFamily::unplugWhileIdentifying_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("still pending") << 2 << QStringList();
    QTest::newRow("shown, settling") << 5
                                     << (QStringList() << "arrived usb Connecting, please wait..."
                                                       << "removed usb Connecting, please wait...");
}

void TestUsbFamily::unplugWhileIdentifying()
{
    QFETCH(int, ticks);
    QFETCH(QStringList, heard);
    auto *unit = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=UI1,ready-after=100000"));
    QString error;
    QVERIFY(unit->plug(&error));
    WatchedFamily watched;
    watched.family.start();
    watched.tick(ticks);
    unit->unplug();
    USBConnectionController *controller = watched.family.usbController();
    // The sum covers both stages, so the same wait serves both rows: the unit sits in one list or
    // the other when it is pulled.
    QVERIFY(UsbTest::waitFor([&] { return controller->pendingCount() + controller->settlingCount() == 0; }));
    QCOMPARE(watched.log, heard);
    QVERIFY(watched.family.devices().empty());
    watched.tick(); // the tick that finds both lists empty stops the poll
    QVERIFY(!controller->isPolling());
}

// Each list is the exact order of signals. The network entry must go before the USB one appears or
// takes its real name, so the window never lists the same unit twice under its own names. With the
// USB unit first, the network arrival is silent.
void TestUsbFamily::twinHiding_data()
{
    QTest::addColumn<bool>("networkFirst");
    QTest::addColumn<int>("readyAfter");
    QTest::addColumn<QStringList>("whilePlugged");
    QTest::newRow("network, then USB") << true << 0
                                       << (QStringList() << "arrived net Rack A"
                                                         << "removed net Rack A"
                                                         << "arrived usb Rack A (usb)");
    // With six zero answers the unit is shown on its fifth tick and identified on its seventh. In
    // between its id is not known, so the provisional entry and the network entry stand side by
    // side, and the network one is removed only at identification.
    QTest::newRow("network, then a slow USB unit") << true << 6
                                                   << (QStringList() << "arrived net Rack A"
                                                                     << "arrived usb Connecting, please wait..."
                                                                     << "removed net Rack A"
                                                                     << "changed usb Rack A (usb)");
    QTest::newRow("USB, then network") << false << 0 << (QStringList() << "arrived usb Rack A (usb)");
}

void TestUsbFamily::twinHiding()
{
    QFETCH(bool, networkFirst);
    QFETCH(int, readyAfter);
    QFETCH(QStringList, whilePlugged);
    // One id goes into both the network record and the USB unit, and it is all they share: the
    // names differ on purpose so that each log line and list entry tells which appearance it is.
    const QString id = "7c2e0d00aa01";
    const BonjourInfo record = networkRecord("Rack A", id);
    WatchedFamily watched;
    watched.family.start();
    if (networkFirst)
        QVERIFY(watched.family.networkDeviceFound(record));
    auto *unit = UsbTest::bus()->addUnit(UsbTest::options(
        QString("model=16,serial=TW1,name=Rack A (usb),id=%1,ready-after=%2").arg(id).arg(readyAfter)));
    QString error;
    QVERIFY(unit->plug(&error));
    // The real timer runs here: the slow row needs seven ticks of 200 ms, about 1.4 seconds, well
    // inside the limit. Waiting for identification matters, because until then the slow unit has
    // not hidden its network twin.
    QVERIFY(UsbTest::waitFor([&] { return watched.usbDevice() && watched.usbDevice()->isIdentified(); }, 5000));
    QVERIFY(UsbTest::waitFor([&] { return !watched.family.usbController()->isPolling(); }));
    // The hidden twin stays among the family's devices, so the count is 2 although the log and the
    // window's list show one. It was added last, which is why back() is the network device in this
    // order of arrival.
    if (!networkFirst) {
        QVERIFY(watched.family.networkDeviceFound(record));
        QCOMPARE(int(watched.family.devices().size()), 2);
        QVERIFY(watched.family.devices().back()->isHidden());
    }
    QCOMPARE(watched.log, whilePlugged);
    QCOMPARE(watched.listed(), QStringList() << "Rack A (usb)");
    // Emptied so that the wait below counts only what the unplugging causes.
    watched.log.clear();
    // Unplugged, the network appearance is back.
    unit->unplug();
    QVERIFY(UsbTest::waitFor([&] { return watched.log.size() == 2; }));
    // The USB entry leaves before the network one returns, so the list never holds both. The
    // network device is announced as a new arrival although no new record was received for it.
    QCOMPARE(watched.log, QStringList() << "removed usb Rack A (usb)"
                                        << "arrived net Rack A");
    QCOMPARE(watched.listed(), QStringList() << "Rack A");
    QCOMPARE(int(watched.family.devices().size()), 1);
    QVERIFY(!watched.family.devices().front()->isHidden());
}

void TestUsbFamily::startTwiceKeepsOneNotifier()
{
    UsbTest::PluggedUnit plugged("model=16,serial=ST1");
    WatchedFamily watched;
    watched.family.start();
    watched.family.start();
    // A second registration with libusb would report the attached unit again and make this 2.
    QCOMPARE(watched.family.usbController()->pendingCount(), 1);
    QVERIFY(UsbTest::waitFor([&] { return watched.log.size() == 1; }));
    // Gives a late duplicate arrival time to come in before the devices are counted.
    QTest::qWait(50);
    QCOMPARE(int(watched.family.devices().size()), 1);
}

void TestUsbFamily::twoUnitsShareTheTimerAndKeepTheirOwnTicks()
{
    UsbTest::PluggedUnit first("model=16,serial=TT1,ready-after=100000");
    WatchedFamily watched;
    USBConnectionController *controller = watched.family.usbController();
    // The timer is found as a child object of the controller. Exactly one may exist, and the count
    // is repeated at the end after two units have gone through it.
    const QList<QTimer *> timers = controller->findChildren<QTimer *>();
    QCOMPARE(timers.size(), 1);
    QTimer *timer = timers.first();
    watched.family.start();
    timer->stop(); // the test counts the ticks itself
    // Gives the first unit a lead of two ticks, so that a count shared between the units would
    // show up as a wrong moment for the second.
    watched.tick(2);
    UsbTest::PluggedUnit second("model=4,serial=TT2,ready-after=100000");
    QVERIFY(UsbTest::waitFor([&] { return controller->pendingCount() == 2; }));
    QVERIFY(timer->isActive()); // the arrival started it again
    timer->stop();
    // The first unit now has 2 + 3 = 5 ticks and is shown; the second has only 3 and stays
    // pending. With one common count both would appear here.
    watched.tick(3);
    QCOMPARE(watched.log.size(), 1); // the first unit, after its fifth tick
    QCOMPARE(controller->pendingCount(), 1);
    // The fourth tick of the second unit must still show nothing; the fifth, below, does.
    watched.tick(1);
    QCOMPARE(watched.log.size(), 1);
    watched.tick(1);
    QCOMPARE(watched.log.size(), 2); // the second, after five ticks of its own
    QCOMPARE(controller->settlingCount(), 2);
    QCOMPARE(controller->findChildren<QTimer *>().size(), 1);
}

void TestUsbFamily::connectionWritesEverySettingAtOnce()
{
    UsbTest::PluggedUnit plugged("model=16,serial=CN1,name=Desk");
    WatchedFamily watched;
    watched.family.start();
    QVERIFY(UsbTest::waitFor([&] { return watched.usbDevice(); }));
    // createConnection() hands over a plain pointer that the caller owns, and the smart pointer
    // frees it on every way out, including a failed check that returns early.
    std::unique_ptr<TessaryConnection> connection(watched.usbDevice()->createConnection());
    QCOMPARE(connection->accessChannel(), int(TessaryConnection::UsbAccess));
    QVERIFY(connection->isConnected());
    QCOMPARE(connection->modelId(), 13);
    QCOMPARE(connection->portCount(Input), 16);
    QCOMPARE(connection->portCount(Output), 18);
    // The USB channel's masks: network settings and the name here, labels not.
    QVERIFY(connection->networkSettingsAccess() & connection->accessChannel());
    QVERIFY(connection->nameAccess() & connection->accessChannel());
    QVERIFY(!(connection->accessChannel() & (connection->inputLabelAccess() | connection->outputLabelAccess())));
    Sim::UsbUnitModel &unit = plugged->model();

    // The register is checked with no sendChanges() in between. The accented letter takes two
    // bytes in UTF-8, so seven characters become eight bytes, and the ninth is the terminating
    // zero.
    connection->setName(QString::fromUtf8("Régie 2"));
    QCOMPARE(unit.registers(0x50, 9), QByteArray("R\xc3\xa9gie 2") + '\0');
    QCOMPARE(connection->name(), QString("Desk")); // the name it was opened with

    // The layout is spread over two registers. Layout1x1 sets 0xDA to 1; Layout2x2 has to put 0xDA
    // back to 0 as well as write its own 1 to 0xD3, or the unit would still count as showing one
    // picture.
    connection->setViewLayout(Layout1x1);
    QCOMPARE(unit.registers(0xDA, 1), bytes({1}));
    QCOMPARE(connection->viewLayout(), Layout1x1);
    connection->setViewLayout(Layout2x2);
    QCOMPARE(unit.registers(0xDA, 1), bytes({0}));
    QCOMPARE(unit.registers(0xD3, 1), bytes({1}));
    QCOMPARE(connection->viewLayout(), Layout2x2);

    // Five switches fill the five registers from 0xD5, one byte each. Only the labels are turned
    // off, so the single 0 at 0xD8 shows that their byte is the fourth.
    connection->setWidescreenSD(true);
    connection->setDisplayBorder(true);
    connection->setDisplayLabels(false);
    connection->setDisplayAudioMeters(true);
    connection->setDisplaySdiTally(true);
    QCOMPARE(unit.registers(0xD5, 5), bytes({1, 1, 1, 0, 1}));
    // Written behind the connection's back, so the getter can only see it by reading the unit
    // again.
    unit.setRegisters(0xD8, bytes({0x40})); // any nonzero byte is on
    QVERIFY(connection->displayLabels() && connection->widescreenSD() && connection->displaySdiTally());
    connection->setDisplayBorder(false);
    QVERIFY(!connection->displayBorder());

    connection->setSerialProtocol(LeitchClient);
    QCOMPARE(unit.registers(0xB0, 1), bytes({1}));
    QCOMPARE(connection->serialProtocol(), LeitchClient);

    // Nothing is left to send, yet the signal must still come, once and before sendChanges()
    // returns, since code that closes after saving may be waiting for it.
    QSignalSpy sent(connection.get(), &TessaryConnection::allChangesSent);
    connection->sendChanges();
    QCOMPARE(sent.count(), 1);
}

// The format is held in the two bits 0x18, giving the steps 0x00, 0x08, 0x10 and 0x18; the same
// bits mean different formats on the two models, so reading depends on the model.
void TestUsbFamily::connectionOutputFormat_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("bitsAfter");
    QTest::newRow("16: 50i") << "model=16,serial=OF16" << 0x00 << int(Format50i) << int(Format60p) << 0x18;
    QTest::newRow("16: 60p") << "model=16,serial=OF16" << 0x18 << int(Format60p) << int(Format50i) << 0x00;
    // The other bits must survive: 0x81 has both format bits clear and reads as 50i; writing 50p
    // adds 0x10 and gives 0x91, with 0x80 and 0x01 untouched.
    QTest::newRow("16: other bits kept") << "model=16,serial=OF16" << 0x81 << int(Format50i) << int(Format50p) << 0x91;
    QTest::newRow("4: 2160p2997") << "model=4,serial=OF4" << 0x18 << int(Format2160p2997) << int(Format1080i50) << 0x00;
    QTest::newRow("4: 1080i5994") << "model=4,serial=OF4" << 0x08 << int(Format1080i5994) << int(Format2160p25) << 0x10;
    QTest::newRow("4: written by the 16-input number")
        << "model=4,serial=OF4" << 0x00 << int(Format1080i50) << int(Format60p) << 0x18;
    // The value 8 has no entry, so the register keeps its 0x08 instead of being cleared or given a
    // stray bit.
    QTest::newRow("outside the table writes nothing") << "model=16,serial=OF16" << 0x08 << int(Format60i) << 8 << 0x08;
}

void TestUsbFamily::connectionOutputFormat()
{
    QFETCH(QString, spec);
    QFETCH(int, bits);
    QFETCH(int, reads);
    QFETCH(int, write);
    QFETCH(int, bitsAfter);
    UsbTest::PluggedUnit plugged(spec);
    plugged->model().setRegisters(0xD2, bytes({bits}));
    WatchedFamily watched;
    watched.family.start();
    QVERIFY(UsbTest::waitFor([&] { return watched.usbDevice(); }));
    std::unique_ptr<TessaryConnection> connection(watched.usbDevice()->createConnection());
    QCOMPARE(int(connection->outputFormat()), reads);
    // The cast lets a row pass a number that is no named format, which the last row relies on.
    connection->setOutputFormat(OutputFormat(write));
    QCOMPARE(plugged->model().registers(0xD2, 1), bytes({bitsAfter}));
}

void TestUsbFamily::connectionNetworkSettings()
{
    UsbTest::PluggedUnit plugged("model=16,serial=NW1");
    Sim::UsbUnitModel &unit = plugged->model();
    WatchedFamily watched;
    watched.family.start();
    QVERIFY(UsbTest::waitFor([&] { return watched.usbDevice(); }));
    std::unique_ptr<TessaryConnection> connection(watched.usbDevice()->createConnection());
    // With DHCP the addresses in use are shown, not the stored ones.
    unit.setRegisters(0x90, bytes({1}));
    TessaryNetworkSettings shown = connection->networkSettings();
    QVERIFY(shown.dhcp);
    // The addresses in use start at 0xA0, apart from the stored ones at 0x94. The casts below turn
    // each byte into an unsigned number; a plain char would be inserted by arg() as a character.
    const QByteArray inUse = unit.registers(0xA0, 12);
    QCOMPARE(shown.address, QString("%1.%2.%3.%4")
                                .arg(uint8_t(inUse[0]))
                                .arg(uint8_t(inUse[1]))
                                .arg(uint8_t(inUse[2]))
                                .arg(uint8_t(inUse[3])));
    // Makes sure the two blocks really differ; if they held the same address, the comparison above
    // could not tell which one was read.
    QVERIFY(shown.address != QLatin1String("192.168.10.50"));

    TessaryNetworkSettings wanted;
    wanted.dhcp = false;
    wanted.address = "10.0.7.21";
    wanted.mask = "255.255.252.0";
    wanted.gateway = "10.0.4.1";
    connection->setNetworkSettings(wanted);
    QCOMPARE(unit.registers(0x90, 1), bytes({0}));
    // One block of twelve bytes in the order address, mask, gateway, four bytes each, which
    // differs from the order in which the fallback test checks them.
    QCOMPARE(unit.registers(0x94, 12), bytes({10, 0, 7, 21, 255, 255, 252, 0, 10, 0, 4, 1}));
    shown = connection->networkSettings();
    QVERIFY(!shown.dhcp);
    QCOMPARE(shown.address, wanted.address);
    QCOMPARE(shown.mask, wanted.mask);
    QCOMPARE(shown.gateway, wanted.gateway);
    // Parts that are not numbers are 0; numbers are cut to 8 bits.
    wanted.address = "10.x.300.-1";
    connection->setNetworkSettings(wanted);
    // The parts are 10, then 0 for the letter, then 300 - 256 = 44, and -1 as 255. Nothing is
    // rejected, so input has to be checked before it gets here.
    QCOMPARE(unit.registers(0x94, 4), bytes({10, 0, 44, 255}));
    // DHCP on leaves the stored addresses alone.
    wanted.dhcp = true;
    connection->setNetworkSettings(wanted);
    QCOMPARE(unit.registers(0x90, 1), bytes({1}));
    QCOMPARE(unit.registers(0x94, 4), bytes({10, 0, 44, 255}));
}

void TestUsbFamily::connectionAfterUnplugGivesFallbacks()
{
    auto *plugged = UsbTest::bus()->addUnit(UsbTest::options("model=4,serial=FB1,name=Gone"));
    QString error;
    QVERIFY(plugged->plug(&error));
    WatchedFamily watched;
    watched.family.start();
    QVERIFY(UsbTest::waitFor([&] { return watched.usbDevice(); }));
    std::unique_ptr<TessaryConnection> connection(watched.usbDevice()->createConnection());
    // The last value the unit accepted is true, so the false read after the unplugging is a
    // fallback and not a remembered setting.
    connection->setDisplayBorder(true);
    plugged->unplug(); // in the middle of an edit
    QVERIFY(UsbTest::waitFor([&] { return watched.family.devices().empty(); }));
    // The connection outlives its visible device; its calls fail quietly.
    connection->setDisplayBorder(false);
    connection->setName("After");
    // Each getter that needs the unit returns a fixed value when its read fails. The layout and
    // the format are ordinary values, so a caller cannot tell from them that the unit is gone.
    QVERIFY(!connection->displayBorder());
    QCOMPARE(connection->viewLayout(), Layout4x4);
    QCOMPARE(connection->outputFormat(), Format1080i5994);
    QCOMPARE(connection->serialProtocol(), SerialProtocolUnknown);
    const TessaryNetworkSettings settings = connection->networkSettings();
    QVERIFY(!settings.dhcp);
    QCOMPARE(settings.address, QString("0.0.0.0"));
    QCOMPARE(settings.gateway, QString("0.0.0.0"));
    QCOMPARE(settings.mask, QString("0.0.0.0"));
    // The name and the port count still answer correctly, because they do not depend on reading
    // the unit after it has gone.
    QCOMPARE(connection->name(), QString("Gone"));
    QCOMPARE(connection->portCount(Input), 4);
}

// Pixmaps are used for the badge, and Qt needs a QGuiApplication for them; no widgets are created,
// so QApplication is not required.
TESSARY_USB_TEST_MAIN(TestUsbFamily, QGuiApplication)
#include "tst_usbfamily.moc"
