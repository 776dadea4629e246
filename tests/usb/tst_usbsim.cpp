// The emulator's USB side as a program (--usb, --run) and as one unit
// reachable both ways: a change over USB reaches the network unit's state and
// its clients, a change over the network shows in the registers.

#include "cusbdevice.h"
#include "driverinstance.h"
#include "simfixture.h"
#include "usbfixture.h"
#include "usbnetworklink.h"
#include "xmegausbdevice.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtTest>

namespace {

// The directory comes from TESSARY_RUNTIME_DIR, so that variable must name the place of the built
// emulator before the command-line rows run.
QString simProgram()
{
    return qEnvironmentVariable("TESSARY_RUNTIME_DIR") + "/tessary-unit-sim";
}

// The caller owns the returned unit and must release it. The result is null when the driver
// connection cannot be opened, which is why the test checks the pointer before using it.
XmegaUSBDevice *openUnit(Sim::SimUsbUnit *unit)
{
    CVT::USB::DriverInstance *instance = CVT::USB::ConnectToDriverWithPath(unit->devicePath().toStdString(), 0, 0);
    if (!instance)
        return nullptr;
    CVT::USB::CUSBDevice *device = CVT::USB::DeviceInterfaceForInstance(instance);
    // Each layer's local reference is dropped once the next layer has been built on it, so the
    // caller is left with one object to release.
    instance->Release();
    XmegaUSBDevice *xmega = XmegaUSBDevice::Create(device);
    device->Release();
    return xmega;
}

// Returns the text up to the first zero byte, so padding behind the name does not disturb a
// comparison. A failed read gives a text that equals none of the expected names: a direct
// comparison then shows it, and a waiting loop just tries again.
QByteArray nameOf(XmegaUSBDevice *unit)
{
    char name[64] = {};
    if (!unit->readRegisters(0x50, sizeof name, reinterpret_cast<uint8_t *>(name)))
        return "(failed)";
    return QByteArray(name);
}

} // namespace

class TestUsbSim : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void oneUnitReachableBothWays();
};

// In these rows a refused argument ends with status 2, while options that are well formed but do
// not fit the network units end with 1. Otherwise the status is that of the command behind --run.
void TestUsbSim::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // found in standard output and error together
    QTest::newRow("command's status") << QStringList({"--usb", "model=16,serial=T1", "--run", "sh", "-c", "exit 3"})
                                      << 3 << QString();
    // This row also covers both spellings, "--usb spec" and "--usb=spec". The spaces in the
    // expected text are part of lsusb's own layout and must match exactly.
    QTest::newRow("a tool we did not write sees both units") << QStringList(
        {"--usb", "model=16,serial=T16A", "--usb=model=4,serial=T4B", "--run", "lsusb", "-v", "-d", "1edb:"})
                                                             << 0 << "iSerial                 3 T16A";
    QTest::newRow("run without a unit") << QStringList({"--run", "true"}) << 2 << "needs at least one \"--usb\"";
    QTest::newRow("bad model") << QStringList({"--usb", "model=5,serial=X", "--run", "true"}) << 2 << "must be 16 or 4";
    QTest::newRow("no serial") << QStringList({"--usb", "model=16", "--run", "true"}) << 2 << "needs a serial number";
    QTest::newRow("same serial twice") << QStringList(
        {"--usb", "model=16,serial=A", "--usb", "model=4,serial=A", "--run", "true"})
                                       << 2 << "Two USB units have the serial number \"A\"";
    QTest::newRow("shares a network unit that is not there")
        << QStringList({"--usb", "model=16,serial=S1,unit=1", "--run", "true"}) << 1
        << "names --unit 1, but there are only 0";
    // The unit= key counts from 1: unit=1 names the first --unit, here a model 4, which a model 16
    // on USB cannot share.
    QTest::newRow("shares a network unit of another model") << QStringList(
        {"--unit", "model=4,address=127.0.0.61,port=0", "--usb", "model=16,serial=S2,unit=1", "--run", "true"})
                                                            << 1 << "are different models";
}

void TestUsbSim::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    if (arguments.contains("lsusb") && QStandardPaths::findExecutable("lsusb").isEmpty())
        QSKIP("lsusb (usbutils) is not installed");
    QProcess sim;
    sim.setProcessChannelMode(QProcess::MergedChannels);
    // --quiet goes in front because the rows end with --run and a command that has arguments of
    // its own.
    sim.start(simProgram(), QStringList{"--quiet"} + arguments);
    // This also fails when the program could not be started.
    QVERIFY2(sim.waitForFinished(30000), "the emulator did not end");
    const QString text = QString::fromUtf8(sim.readAll());
    // The text is checked before the status, so a row that goes wrong prints what the emulator
    // said.
    QVERIFY2(text.contains(output), qPrintable(text));
    QCOMPARE(sim.exitCode(), status);
}

void TestUsbSim::oneUnitReachableBothWays()
{
    auto network = SimTest::startUnit("127.0.0.62", 16);
    auto *usb = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=BOTH"));
    // Declared after the network unit and so destroyed before it: the link works on references to
    // both units.
    Sim::UsbNetworkLink link(*usb, *network);
    QString error;
    QVERIFY2(usb->plug(&error), qPrintable(error));
    XmegaUSBDevice *unit = openUnit(usb);
    QVERIFY(unit);
    QCOMPARE(nameOf(unit), QByteArray("Rack A"));

    QTcpSocket client;
    client.connectToHost(QHostAddress("127.0.0.62"), network->port());
    QVERIFY(client.waitForConnected(3000));
    // peek() leaves the bytes in the buffer, so a prelude that comes in pieces is searched as a
    // whole on the next try. readAll() then empties the buffer, and later checks see new text
    // only.
    QVERIFY(UsbTest::waitFor([&] { return client.bytesAvailable() && client.peek(1 << 16).contains("END PRELUDE:"); }));
    client.readAll();

    // Over USB: the network state changes and its client hears of it.
    const QByteArray name("Over USB", 9);
    // Nine bytes for eight characters: the ninth is the terminating zero, which ends the name
    // whatever a longer earlier name left in the registers behind it.
    QVERIFY(unit->writeRegisters(0x50, uint32_t(name.size()), reinterpret_cast<const uint8_t *>(name.constData())));
    const uint8_t layout2x2 = 1;
    QVERIFY(unit->writeRegisters(0xD3, 1, &layout2x2));
    QVERIFY(UsbTest::waitFor([&] { return network->state().friendlyName() == "Over USB"; }));
    QVERIFY(UsbTest::waitFor([&] { return network->state().configuration().layout == Patchora::Layout2x2; }));
    QVERIFY(UsbTest::waitFor([&] { return client.readAll().contains("Friendly name: Over USB"); }));

    // Over the network: the registers follow.
    client.write("PATCHORA DEVICE:\nFriendly name: From the network\n\n");
    // Each try reads the registers over USB again, since the change needs the event loop to get
    // from the socket to the unit.
    QVERIFY(UsbTest::waitFor([&] { return nameOf(unit) == "From the network"; }));
    unit->Release();
    usb->unplug();
}

// The class with Q_OBJECT is declared in this source file, so moc's output has to be included
// here, after the class.
TESSARY_USB_TEST_MAIN(TestUsbSim, QGuiApplication)
#include "tst_usbsim.moc"
