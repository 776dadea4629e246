// tessaryctl and units attached by USB: the program runs as a user runs it,
// under the test's emulated bus, and what it writes is read back from the
// emulated unit's registers.

#include "ctlrunner.h"
#include "usbfixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

// Qt Test runs these slots in the order they are declared and pairs a slot with the `_data` slot
// of the same name, running it once per row. The tests plug in units of their own and reach them
// by serial number as `usb:SERIAL`, so a unit added to a test needs a serial number the others on
// the bus don't have.
class TestTessaryctlUsb : public QObject {
    Q_OBJECT

private slots:
    void discoverListsTheAttachedUnits();
    void discoverWithNoUnit();
    void setNetworkSettingsBeforeTheUnitIsOnTheNetwork();
    void backupAndRestoreCarryTheNetworkSettings();
    void applyReachesUnitsBySerial();
    void showPrintsWhatTheConnectionReads_data();
    void showPrintsWhatTheConnectionReads();
    void refusals_data();
    void refusals();
    void unplugDuringSet();
};

void TestTessaryctlUsb::discoverListsTheAttachedUnits()
{
    UsbTest::PluggedUnit a("model=16,serial=D16,name=Rack A,id=02005e10abcd");
    UsbTest::PluggedUnit slow("model=4,serial=D4,name=Truck,ready-after=3");
    const CtlTest::Run run = CtlTest::run({"discover", "--usb", "--json"});
    QCOMPARE(run.status, 0);
    const QJsonArray units = run.json().array();
    QCOMPARE(units.size(), 2);
    // Keyed by serial number, so the checks don't depend on the order in which the program lists
    // the units.
    QMap<QString, QJsonObject> bySerial;
    for (const QJsonValue &v : units)
        bySerial[v.toObject().value("serial").toString()] = v.toObject();
    const QJsonObject first = bySerial.value("D16");
    QCOMPARE(first.value("name").toString(), QString("Rack A"));
    QCOMPARE(first.value("model").toString(), QString("Tessary 16"));
    QCOMPARE(first.value("uniqueId").toString(), QString("02005e10abcd"));
    QCOMPARE(first.value("usb").toBool(), true);
    // The key must be there and hold null: a missing key reads as undefined in Qt, and `isNull()`
    // is false for that.
    QVERIFY(first.value("address").isNull());
    // Presence is checked on its own because `toBool()` and `toString()` turn a missing key into
    // false or an empty string. Without this, the `firmwareCurrent` check below would also pass if
    // the key were gone.
    for (const char *key : {"internalVersion", "releaseVersion", "smartPanel", "firmwareCurrent"})
        QVERIFY2(first.contains(key), key);
    // A fresh unit keeps no firmware record: its software is unknown, not current.
    QCOMPARE(first.value("firmware").toString(), QString("unknown"));
    QCOMPARE(first.value("firmwareCurrent").toBool(), false);
    // A unit that is slow to become ready is waited for.
    QCOMPARE(bySerial.value("D4").value("name").toString(), QString("Truck"));

    // The same two units, now as plain text. `usb:D16` is the form the other commands take as
    // their target, so a user can copy it from this list.
    const CtlTest::Run text = CtlTest::run({"discover", "--usb"});
    QCOMPARE(text.status, 0);
    QVERIFY2(text.out.contains("usb:D16") && text.out.contains("Truck"), qPrintable(text.out));
}

// An empty bus is not an error: the status is 0 in both forms. Units plugged in by an earlier test
// must be gone by now, or the list would not be empty.
void TestTessaryctlUsb::discoverWithNoUnit()
{
    const CtlTest::Run run = CtlTest::run({"discover", "--usb", "--json"});
    QCOMPARE(run.status, 0);
    // `array()` on a document that is not an array gives an empty array, so the size check alone
    // would pass on wrong output.
    QVERIFY(run.json().isArray());
    QCOMPARE(run.json().array().size(), 0);
    const CtlTest::Run text = CtlTest::run({"discover", "--usb"});
    QCOMPARE(text.out, QString("No units are attached by USB.\n"));
}

// One `set` command carries network, name, border and serial protocol settings, and each is then
// looked up in the unit's registers. A second `set` changes only the DHCP switch, to show that it
// leaves the stored address alone.
void TestTessaryctlUsb::setNetworkSettingsBeforeTheUnitIsOnTheNetwork()
{
    UsbTest::PluggedUnit unit("model=16,serial=NS1,name=Fresh");
    const CtlTest::Run run =
        CtlTest::run({"set", "usb:NS1", "--dhcp", "off", "--ip-address", "10.1.2.3", "--subnet-mask", "255.255.0.0",
                      "--gateway", "10.1.0.1", "--name", "Studio 9", "--border", "on", "--serial-protocol", "client"});
    QCOMPARE(run.status, 0);
    // The message uses the name just written, not "Fresh", which the unit had when the command
    // began.
    QVERIFY2(run.out.contains("\"Studio 9\" at usb:NS1"), qPrintable(run.out));
    // A reference to the live model, so the reads after the second command see what that command
    // wrote.
    Sim::UsbUnitModel &model = unit->model();
    QCOMPARE(model.registers(0x90, 1), QByteArray(1, '\0'));
    QCOMPARE(model.registers(0x94, 12), QByteArray::fromHex("0a010203ffff00000a010001"));
    // Eight characters and the closing zero byte make nine registers. Without the zero, the tail
    // of a longer old name could pass unnoticed.
    QCOMPARE(model.registers(0x50, 9), QByteArray("Studio 9") + '\0');
    QCOMPARE(model.registers(0xD7, 1), QByteArray(1, '\1'));
    // 1 stands for client here; the backup test below expects 0 for server.
    QCOMPARE(model.registers(0xB0, 1), QByteArray(1, '\1'));
    // Back to DHCP: the static ones stay stored.
    QCOMPARE(CtlTest::run({"set", "usb:NS1", "--dhcp", "on"}).status, 0);
    QCOMPARE(model.registers(0x90, 1), QByteArray(1, '\1'));
    QCOMPARE(model.registers(0x94, 4), QByteArray::fromHex("0a010203"));
}

// Settings go from one unit into a document and from there into another unit. The checks on the
// target's registers cover the whole way round, while those on the text pin the form of the
// document itself.
void TestTessaryctlUsb::backupAndRestoreCarryTheNetworkSettings()
{
    UsbTest::PluggedUnit source("model=16,serial=NB1,name=Source");
    UsbTest::PluggedUnit target("model=16,serial=NB2,name=Target");
    // The source is moved off DHCP first, so that the document has static addresses to carry and
    // the target has something to change.
    QCOMPARE(CtlTest::run({"set", "usb:NB1", "--dhcp", "off", "--ip-address", "10.1.2.3", "--subnet-mask",
                           "255.255.0.0", "--gateway", "10.1.0.1", "--serial-protocol", "server", "--tally", "on"})
                 .status,
             0);
    QTemporaryDir dir;
    const QString file = dir.filePath("nb1.yaml");
    const CtlTest::Run backup = CtlTest::run({"backup", "usb:NB1", file});
    QVERIFY2(backup.status == 0, qPrintable(backup.err));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString document = QString::fromUtf8(written.readAll());
    // The whole line is compared, so the order of the keys and the `off` spelling are pinned along
    // with the values.
    QVERIFY2(document.contains("network: {dhcp: off, address: 10.1.2.3, subnet-mask: 255.255.0.0, gateway: 10.1.0.1}"),
             qPrintable(document));
    QVERIFY(document.contains("serial-protocol: server"));
    // Labels are not reached over USB, so the document has none.
    QVERIFY(!document.contains("labels:\n"));
    // The document comes from NB1 and is restored to NB2: a different serial number is no
    // obstacle.
    const CtlTest::Run restore = CtlTest::run({"restore", "usb:NB2", file});
    QVERIFY2(restore.status == 0, qPrintable(restore.err));
    Sim::UsbUnitModel &model = target->model();
    QCOMPARE(model.registers(0x90, 1), QByteArray(1, '\0'));
    QCOMPARE(model.registers(0x94, 12), QByteArray::fromHex("0a010203ffff00000a010001"));
    QCOMPARE(model.registers(0xB0, 1), QByteArray(1, '\0'));
    QCOMPARE(model.registers(0xD9, 1), QByteArray(1, '\1'));
    // The name is part of the backup, so the target stops being "Target". Six characters and the
    // zero byte make seven.
    QCOMPARE(model.registers(0x50, 7), QByteArray("Source") + '\0');
}

// Three runs on one fleet file, and their order matters: the dry run must leave the unit as
// "Bench", the next run must report the change from "Bench" to "Rack U", and the last must find
// nothing to do.
void TestTessaryctlUsb::applyReachesUnitsBySerial()
{
    UsbTest::PluggedUnit unit("model=16,serial=FA1,name=Bench");
    QTemporaryDir dir;
    const QString file = dir.filePath("fleet.yaml");
    QFile fleet(file);
    QVERIFY(fleet.open(QIODevice::WriteOnly));
    // FA1 is plugged in and NOPE is not. The file thus shows that a missing unit is reported and
    // gives status 8 while the unit that is there is still handled.
    fleet.write("tessary-fleet: 1\nunits:\n"
                "  - match: {serial: FA1}\n    name: Rack U\n    video: {tally: on}\n"
                "    network: {dhcp: off, address: 10.9.8.7, subnet-mask: 255.0.0.0, gateway: 10.0.0.1}\n"
                "  - match: {serial: NOPE}\n    name: Gone\n");
    // Closing writes out what QFile still buffers; the program opens the file by its path and must
    // find it complete.
    fleet.close();
    Sim::UsbUnitModel &model = unit->model();
    // The snapshot starts at register 0, so a register's address is also its index:
    // `before.mid(0x50, 64)` is what registers 0x50 to 0x8F held before the run.
    const QByteArray before = model.registers(0, 256);
    const CtlTest::Run dry = CtlTest::run({"apply", file, "--dry-run", "--wait", "2"});
    QCOMPARE(dry.status, 8);
    QVERIFY2(dry.out.contains("\"Bench\" at usb:FA1: would change"), qPrintable(dry.out));
    QVERIFY(dry.out.contains("usb:NOPE: not found: no unit with the serial number \"NOPE\""));
    // No setting was written: name, network, serial protocol, video.
    QCOMPARE(model.registers(0x50, 64), before.mid(0x50, 64));
    QCOMPARE(model.registers(0x90, 16), before.mid(0x90, 16));
    QCOMPARE(model.registers(0xB0, 1), before.mid(0xB0, 1));
    // Nine registers from 0xD2 reach to 0xDA and so take in 0xD9, the one that tally sets in the
    // real run.
    QCOMPARE(model.registers(0xD2, 9), before.mid(0xD2, 9));
    const CtlTest::Run first = CtlTest::run({"apply", file, "--wait", "2"});
    QCOMPARE(first.status, 8);
    QVERIFY2(first.out.contains("usb:FA1: changed\n  name: \"Bench\" -> \"Rack U\""), qPrintable(first.out));
    QCOMPARE(model.registers(0x50, 7), QByteArray("Rack U") + '\0');
    QCOMPARE(model.registers(0xD9, 1), QByteArray(1, '\1'));
    QCOMPARE(model.registers(0x94, 4), QByteArray::fromHex("0a090807"));
    // The name in the message is now "Rack U", read from the unit, and the same file asks for no
    // further change.
    const CtlTest::Run second = CtlTest::run({"apply", file, "--wait", "2"});
    QVERIFY2(second.out.contains("\"Rack U\" at usb:FA1: unchanged"), qPrintable(second.out));
}

// The second column says whether the model has a serial protocol setting to show.
void TestTessaryctlUsb::showPrintsWhatTheConnectionReads_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("serialProtocol");
    QTest::newRow("16 inputs") << "model=16,serial=SH16,name=Show 16" << true;
    QTest::newRow("4 inputs") << "model=4,serial=SH4,name=Show 4" << false;
}

void TestTessaryctlUsb::showPrintsWhatTheConnectionReads()
{
    QFETCH(QString, spec);
    QFETCH(bool, serialProtocol);
    UsbTest::PluggedUnit unit(spec);
    // Both models get the value for client. The 4-input unit must still leave the setting out, so
    // the program has to decide by model and not by what the register holds.
    unit->model().setRegisters(0xB0, QByteArray(1, '\1'));
    const QString where = "usb:" + unit->serial();
    const CtlTest::Run run = CtlTest::run({"show", where, "--json"});
    QCOMPARE(run.status, 0);
    const QJsonObject o = run.json().object();
    QCOMPARE(o.value("name").toString(), unit->model().options().name);
    // Six registers from 0x02, written as twelve hex digits, the same form as the `id` given to
    // the unit in the discover test.
    QCOMPARE(o.value("uniqueId").toString(), QString::fromLatin1(unit->model().registers(0x02, 6).toHex()));
    // DHCP is on: the addresses in use.
    const QJsonObject network = o.value("network").toObject();
    QCOMPARE(network.value("dhcp").toBool(), true);
    QCOMPARE(network.value("address").toString(), QString("192.168.10.77"));
    QCOMPARE(network.value("subnetMask").toString(), QString("255.255.255.0"));
    QCOMPARE(network.value("gateway").toString(), QString("192.168.10.1"));
    // `contains` is compared, not a value: for the 4-input unit the key must be absent, not null
    // or empty.
    QCOMPARE(o.contains("serialProtocol"), serialProtocol);
    if (serialProtocol)
        QCOMPARE(o.value("serialProtocol").toString(), QString("client"));
    for (const char *key : {"layout", "outputFormat", "inputs", "views", "displayBorder"})
        QVERIFY2(o.contains(key), key);

    const CtlTest::Run text = CtlTest::run({"show", where});
    QCOMPARE(text.status, 0);
    QVERIFY2(text.out.contains("Address mode:    DHCP\nIP address:      192.168.10.77\n"), qPrintable(text.out));
    QVERIFY(text.out.contains("Port labels:     cannot be read over USB"));
}

// Serial numbers in the rows refer to the units `refusals` plugs in: RF1 is a ready 16-input unit,
// RF2 never gets ready, RF3 has 4 inputs and RF4 leaves the bus. In these rows status 2 means the
// unit was not reached, 3 that the request was turned down, and 1 that the command line itself is
// wrong.
void TestTessaryctlUsb::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("no such unit") << QStringList{"show", "usb:NOPE"} << 2 << "No unit with the serial number \"NOPE\"";
    QTest::newRow("empty serial") << QStringList{"show", "usb:"} << 1 << "needs the unit's serial number";
    QTest::newRow("port") << QStringList{"show", "usb:RF1", "--port", "9991"} << 1
                          << "--port is for units on the network";
    QTest::newRow("layout over USB") << QStringList{"set", "usb:RF1", "--layout", "2x2"} << 3
                                     << "The layout of the Tessary 16 cannot be changed over USB; nothing was sent.";
    QTest::newRow("labels over USB") << QStringList{"set", "usb:RF1", "--input-label", "1=Cam"} << 3
                                     << "cannot be changed over USB";
    // A fresh unit is on DHCP, so an address without `--dhcp off` in the same command is turned
    // down.
    QTest::newRow("static address under DHCP")
        << QStringList{"set", "usb:RF1", "--ip-address", "10.0.0.2"} << 3 << "needs --dhcp off";
    // Three parts where four are needed. A malformed address gives status 3, unlike a wrong word
    // for `--dhcp` or `--serial-protocol`, which gives 1.
    QTest::newRow("not an address") << QStringList{"set", "usb:RF1", "--dhcp", "off", "--gateway", "10.0.1"} << 3
                                    << "--gateway takes an IPv4 address";
    // Four parts, but 256 is one more than an octet can hold.
    QTest::newRow("octet too large") << QStringList{"set", "usb:RF1", "--dhcp", "off", "--ip-address", "10.0.0.256"}
                                     << 3 << "--ip-address takes an IPv4 address";
    // The word `server` is valid, so only the model can be the reason for this refusal.
    QTest::newRow("no serial protocol on 4 inputs")
        << QStringList{"set", "usb:RF3", "--serial-protocol", "server"} << 3
        << "The Tessary 4 has no serial protocol setting; nothing was sent.";
    QTest::newRow("serial protocol word") << QStringList{"set", "usb:RF1", "--serial-protocol", "rs422"} << 1
                                          << "--serial-protocol takes client or server";
    QTest::newRow("dhcp word") << QStringList{"set", "usb:RF1", "--dhcp", "maybe"} << 1 << "--dhcp takes on or off";
    // LABELS is replaced by the path of a real file before the run.
    QTest::newRow("label export") << QStringList{"labels", "export", "usb:RF1", "LABELS"} << 3
                                  << "cannot be read over USB; nothing was written";
    QTest::newRow("label import") << QStringList{"labels", "import", "usb:RF1", "LABELS"} << 3
                                  << "does not take over USB";
    QTest::newRow("never ready") << QStringList{"show", "usb:RF2", "--wait", "0.5"} << 2
                                 << "The unit at usb:RF2 did not get ready within 0.5 seconds.";
    // The wait must end early with its own message, and not as the timeout of the row above.
    QTest::newRow("unplugged while getting ready") << QStringList{"show", "usb:RF4", "--wait", "2"} << 2
                                                   << "The unit at usb:RF4 was unplugged before it got ready.";
    // A USB update has no port: no parser complaint about one.
    QTest::newRow("update of a unit never ready")
        << QStringList{"update", "usb:RF2", "--wait", "0.5"} << 2 << "did not get ready";
}

// All four units are on the bus for each row, so a row also shows that the program picks the right
// one among several.
void TestTessaryctlUsb::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, error);
    UsbTest::PluggedUnit unit("model=16,serial=RF1,name=Kept");
    UsbTest::PluggedUnit never("model=4,serial=RF2,ready-after=100000");
    UsbTest::PluggedUnit four("model=4,serial=RF3");
    // With so late a ready point the unit cannot become ready first, so leaving the bus is what
    // ends the wait.
    UsbTest::PluggedUnit leaving("model=4,serial=RF4,ready-after=100000,unplug-at=0x53,fault-after=2");
    QTemporaryDir dir;
    const QString file = dir.filePath("labels.txt");
    QFile labels(file);
    QVERIFY(labels.open(QIODevice::WriteOnly));
    labels.write("Input, 1, Camera 1\n");
    labels.close();
    // The match is case-sensitive, so the `labels` command word is left as it is.
    arguments.replaceInStrings("LABELS", file);
    const QByteArray before = unit->model().registers(0, 256);
    const CtlTest::Run run = CtlTest::run(arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    // Qt prints a warning with this prefix when a program asks for an option its parser was never
    // given. Such a line could stand beside the right message and status, so it is looked for
    // separately.
    QVERIFY2(!run.err.contains("QCommandLineParser"), qPrintable(run.err));
    // Nothing was written to the unit.
    QCOMPARE(unit->model().registers(0x50, 64), before.mid(0x50, 64));
    QCOMPARE(unit->model().registers(0x90, 16), before.mid(0x90, 16));
    QCOMPARE(unit->model().registers(0xB0, 1), before.mid(0xB0, 1));
    QCOMPARE(unit->model().registers(0xD2, 9), before.mid(0xD2, 9));
    // Nor to the label-set file.
    QVERIFY(labels.open(QIODevice::ReadOnly));
    // The exact old text must still be there, which also catches an export that empties the file
    // before it refuses.
    QCOMPARE(labels.readAll(), QByteArray("Input, 1, Camera 1\n"));
}

// The unit goes away while its name is being set. The program must not claim success: it says that
// the unit does not hold the name.
void TestTessaryctlUsb::unplugDuringSet()
{
    // Added and plugged in as two steps, so that the result of `plug` can be checked here.
    auto *unit = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=UP1,name=Leaving,unplug-at=0x52"));
    QString error;
    QVERIFY(unit->plug(&error));
    const CtlTest::Run run = CtlTest::run({"set", "usb:UP1", "--name", "Gone now"});
    // 5 sets this apart from status 2, which a unit that leaves before it is ready gives.
    QCOMPARE(run.status, 5);
    QVERIFY2(run.err.contains("does not hold the name"), qPrintable(run.err));
}

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included after it, as the
// next line does.
TESSARY_USB_TEST_MAIN(TestTessaryctlUsb, QCoreApplication)
#include "tst_tessaryctlusb.moc"
