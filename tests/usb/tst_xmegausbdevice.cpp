// The XMEGA device against emulated units through libusb: which units open,
// register pages, every vendor request, memory writes in chunks, and the
// notifiers that turn devices into units of the right model.

#include "devicenotifier.h"
#include "faketessary.h"
#include "recordingfamily.h"
#include "tessarynotifier.h"
#include "usbfixture.h"
#include "xmegausbdevice.h"

#include <QGuiApplication>
#include <QtTest>

using namespace CVT::USB;
using CVT::TessaryAPI::ITessary;

namespace {

// A unit opened on its own transport device.
class OpenedUnit {
public:
    explicit OpenedUnit(const QString &spec) : plugged(spec)
    {
        // A filter with empty lists takes every device, so units with a changed vendor or product
        // would be taken too. A unit that cannot be opened still yields a device.
        const UsbDeviceFilter filter;
        // The callback runs during this call, so the device is already set on the next line if the
        // unit was found.
        notifier =
            CVTUsb_CreateDeviceNotifier(onArrival, this, nullptr, nullptr, &filter, family.nativeWindowHandle(), 0);
        // The result is null when the unit is refused, so tests must check the unit before they
        // use it.
        if (device)
            unit = XmegaUSBDevice::Create(device);
        // Opening sends requests of its own. They are dropped here, so a log compared later starts
        // with the test's first call.
        plugged->model().clearRequestLog();
    }
    ~OpenedUnit()
    {
        // The unit goes before the notifier. The device pointer was stored without a reference, so
        // nothing here may use it once the notifier is destroyed.
        if (unit)
            unit->Release();
        CVTUsb_DestroyDeviceNotifier(notifier);
    }
    // A control request is logged as type, request and value in hex, then the length in decimal:
    // "C1 53 0002 6" reads 6 bytes with request 0x53 from address 2. A bulk write is "BULK" and
    // its length.
    QStringList log() const { return plugged->model().requestLog(); }

    // First of the members, so the unit is on the bus before the constructor body creates the
    // notifier, and last to be destroyed.
    UsbTest::PluggedUnit plugged;
    RecordingFamily family;
    DeviceNotifier *notifier = nullptr;
    IUSBDevice *device = nullptr;
    XmegaUSBDevice *unit = nullptr;

private:
    static void onArrival(IUSBDevice *device, void *self) { static_cast<OpenedUnit *>(self)->device = device; }
};

class RecordingProgress : public XmegaUSBDevice::ProgressCallback {
public:
    QStringList reports;
    void Report(uint32_t done, uint32_t total) override { reports << QString("%1/%2").arg(done).arg(total); }
};

// The values repeat after 256 bytes but are shifted by one in each following block: byte 0 is 0,
// byte 1 is 7, and byte 256 is (1792 + 1) & 0xFF = 1. Data that lands one page off therefore does
// not compare equal.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

} // namespace

class TestXmegaUsbDevice : public QObject {
    Q_OBJECT

private slots:
    void opening_data();
    void opening();
    void registerPages();
    void registersCrossPagesAndFailedSelectionKeepsThePage();
    void bootloaderAndRestart();
    void emulatorFaults_data();
    void emulatorFaults();
    void memorySession();
    void eraseProgress();
    void writeEepromInChunks();
    void chunkSizes_data();
    void chunkSizes();
    void writeEepromFailures_data();
    void writeEepromFailures();
    void notifierTakesOurProductsOfBothModels();
    void oneProcessNotifier();
};

void TestXmegaUsbDevice::opening_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("bulkOut");
    QTest::addColumn<int>("bulkIn");
    QTest::newRow("application with bulk endpoints") << "model=16,serial=O1" << true << 1 << 2;
    // Interrupt IN, bulk OUT, bulk IN, bulk OUT: the first of each kind.
    QTest::newRow("more endpoints") << "model=16,serial=O5,extra-endpoints=true" << true << 2 << 3;
    // A bootloader opens without bulk endpoints, while the next row shows that an application must
    // have them. The 0 here means that there is no endpoint number to compare.
    QTest::newRow("bootloader without bulk endpoints")
        << "model=16,serial=O2,bootloader=true,bulk=false" << true << 0 << 0;
    QTest::newRow("application without bulk endpoints") << "model=4,serial=O3,bulk=false" << false << 0 << 0;
    // The unit stalls the request for the bootloader flag. Without an answer it is not known what
    // is running, and the opening fails.
    QTest::newRow("bootloader flag refused") << "model=4,serial=O4,stall=0x10" << false << 0 << 0;
}

void TestXmegaUsbDevice::opening()
{
    QFETCH(QString, spec);
    QFETCH(bool, opens);
    QFETCH(int, bulkOut);
    QFETCH(int, bulkIn);
    OpenedUnit u(spec);
    // The transport device has to arrive even where the unit is to be refused, so that the refusal
    // is known to come from XmegaUSBDevice::Create().
    QVERIFY(u.device);
    QCOMPARE(u.unit != nullptr, opens);
    if (u.unit && bulkOut) {
        QCOMPARE(int(u.unit->bulkOutEndpoint()), bulkOut);
        QCOMPARE(int(u.unit->bulkInEndpoint()), bulkIn);
        QCOMPARE(int(u.unit->bulkOutPacketSize()), 64);
    }
}

void TestXmegaUsbDevice::registerPages()
{
    OpenedUnit u("model=16,serial=R1,id=02005e10abcd");
    QVERIFY(u.unit);
    uint8_t id[6] = {};
    QVERIFY(u.unit->readRegisters(0x02, 6, id));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(id), 6), QByteArray::fromHex("02005e10abcd"));
    uint8_t ready = 0;
    QVERIFY(u.unit->readRegisters(0x10, 1, &ready));
    // A read of 0 bytes succeeds even with a null buffer and sends nothing: the log below has no
    // entry for it.
    QVERIFY(u.unit->readRegisters(0x10, 0, nullptr));
    // The page is selected once, before the first access only.
    QCOMPARE(u.log(), QStringList({"41 50 0000 0", "C1 53 0002 6", "C1 53 0010 1"}));
    const QByteArray name("Rack 7", 7);
    // The 7 bytes are written without a terminating zero, and the emulator's own registers are
    // compared, not a read back through the same device.
    QVERIFY(u.unit->writeRegisters(0x50, uint32_t(name.size()), reinterpret_cast<const uint8_t *>(name.constData())));
    QCOMPARE(u.plugged->model().registers(0x50, 7), name);
    // A read-only register refuses the write.
    const uint8_t byte = 1;
    QVERIFY(!u.unit->writeRegisters(0x10, 1, &byte));
}

void TestXmegaUsbDevice::registersCrossPagesAndFailedSelectionKeepsThePage()
{
    OpenedUnit u("model=4,serial=R2");
    QVERIFY(u.unit);
    // A whole 64 KiB page goes in transfers of 4096 bytes, usbfs's limit.
    const QByteArray page = pattern(0x10000);
    // The upper 16 bits of an address are the page, the lower ones the place in it, so 0x10000 is
    // the start of page 1. One request selects the page and 65536 / 4096 = 16 carry the data, 17
    // in all; the last starts at 0xF000.
    QVERIFY(u.unit->writeRegisters(0x10000, 0x10000, reinterpret_cast<const uint8_t *>(page.constData())));
    QCOMPARE(u.log().size(), 17);
    QCOMPARE(u.log().first(), QString("41 50 0001 0"));
    QCOMPARE(u.log().at(1), QString("41 52 0000 4096"));
    QCOMPARE(u.log().last(), QString("41 52 F000 4096"));
    QByteArray back(0x10000, '\0');
    QVERIFY(u.unit->readRegisters(0x10000, 0x10000, reinterpret_cast<uint8_t *>(back.data())));
    QCOMPARE(back, page);
    u.plugged->model().clearRequestLog();
    // Past the end of page 1 the unit has no page 2: the rest fails.
    uint8_t bytes[32] = {};
    // The read is split at the page boundary. 0x1FFF0 is place 0xFFF0 on page 1, where 16 bytes
    // are left; the other 16 would need page 2, and selecting that page is refused.
    QVERIFY(!u.unit->readRegisters(0x1FFF0, 32, bytes));
    QCOMPARE(u.log(), QStringList({"C1 53 FFF0 16", "41 50 0002 0"}));
    u.plugged->model().clearRequestLog();
    // The log shows no new selection. Had the refused page been remembered as the current one, a
    // request for page 1 would stand here before the read.
    QVERIFY(u.unit->readRegisters(0x10000, 4, bytes));
    QCOMPARE(u.log(), QStringList({"C1 53 0000 4"})); // still on page 1
}

void TestXmegaUsbDevice::bootloaderAndRestart()
{
    OpenedUnit u("model=16,serial=B1,bootloader=true");
    QVERIFY(u.unit);
    bool running = false;
    QVERIFY(u.unit->IsBootloaderRunning(&running));
    QVERIFY(running);
    // The bootloader answers no register requests.
    uint8_t byte = 0;
    // Register access needs the application, so code that may meet a bootloader has to ask for the
    // flag first.
    QVERIFY(!u.unit->readRegisters(0, 1, &byte));
    // Kept for the wait below. A unit that comes back gets another device path, and being plugged
    // alone would not show that it had left in between.
    const QString before = u.plugged->devicePath();
    QVERIFY(u.unit->RestartApplication());
    QCOMPARE(u.plugged->model().restarts(), 1);
    // The restarted unit leaves the bus and comes back running its application.
    QVERIFY(!u.unit->IsBootloaderRunning(&running));
    QVERIFY(UsbTest::waitFor([&] { return u.plugged->plugged() && u.plugged->devicePath() != before; }));
    // The emulator is asked directly, because the opened unit still belongs to the device that
    // left and its requests fail.
    QVERIFY(!u.plugged->model().bootloaderRunning());
}

void TestXmegaUsbDevice::emulatorFaults_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("reads"); // each read's value, -1 for a failed read
    QTest::newRow("no fault") << "model=16,serial=X1" << 0x00 << QList<int>({0x2A, 0x2A});
    // Corrupted reads still succeed, but with the bits inverted: 0x2A becomes 0xD5. Callers cannot
    // tell this from the result of the call.
    QTest::newRow("corrupted reads") << "model=16,serial=X2,corrupt=0x53" << 0x00 << QList<int>({0xD5, 0xD5});
    // The register reads 0 twice and 1 from the third read on, so the reads themselves count the
    // fault down.
    QTest::newRow("ready after two reads") << "model=4,serial=X3,ready-after=2" << 0x10 << QList<int>({0, 0, 1});
    QTest::newRow("stalled reads") << "model=4,serial=X4,stall=0x53" << 0x10 << QList<int>({-1, -1});
}

void TestXmegaUsbDevice::emulatorFaults()
{
    QFETCH(QString, spec);
    QFETCH(int, address);
    QFETCH(QList<int>, reads);
    OpenedUnit u(spec);
    QVERIFY(u.unit);
    QList<int> got;
    for (int i = 0; i < reads.size(); ++i) {
        uint8_t value = 0;
        // A register value lies between 0 and 255, so -1 cannot be mistaken for one.
        got << (u.unit->readRegisters(uint32_t(address), 1, &value) ? int(value) : -1);
    }
    QCOMPARE(got, reads);
    // Faults can be lifted between requests.
    u.plugged->model().setFaults(Sim::UsbFaults());
    uint8_t value = 0;
    QVERIFY(u.unit->readRegisters(0, 1, &value));
    // Register 0 differs between the models, 0x0E with 4 inputs and 0x2A with 16, so the expected
    // value follows the unit's options.
    QCOMPARE(value, uint8_t(u.plugged->model().options().inputs == 4 ? 0x0E : 0x2A));
}

void TestXmegaUsbDevice::memorySession()
{
    OpenedUnit u("model=16,serial=M1");
    QVERIFY(u.unit);
    EepromGeometry geometry;
    // The session has to be open before a chip can be selected, and the geometry asked for below
    // is that of the chip selected last.
    QVERIFY(!u.unit->SelectEepromChip(0)); // outside a session
    QVERIFY(u.unit->StartEepromSession());
    QVERIFY(u.unit->SelectEepromChip(1));
    QVERIFY(!u.unit->SelectEepromChip(2)); // no such memory
    QVERIFY(u.unit->GetEepromGeometry(&geometry));
    // 2 << 20 is 2097152 bytes, or 2 MiB, the size of chip 1.
    QCOMPARE(geometry.capacity, uint64_t(2u << 20));
    QCOMPARE(geometry.sectorSize, 0x1000u);
    QCOMPARE(geometry.pageSize, 256u);
    // Started as true, so that the false expected below must come from the call.
    bool busy = true;
    QVERIFY(u.unit->IsWriteBusy(&busy));
    QVERIFY(!busy);
    // A session left open by an earlier run is closed before a new one opens.
    u.plugged->model().clearRequestLog();
    // The session opened above is still open. The log shows the status read first, then 0x32 to
    // close the old session, the status again, and 0x31 to open the new one.
    QVERIFY(u.unit->StartEepromSession());
    QCOMPARE(u.log(), QStringList({"C1 30 0000 6", "41 32 0000 0", "C1 30 0000 6", "41 31 0000 0"}));
    QVERIFY(u.unit->EndEepromSession());
    QVERIFY(!u.plugged->model().sessionOpen());
}

void TestXmegaUsbDevice::eraseProgress()
{
    OpenedUnit u("model=16,serial=E1,busy=2");
    QVERIFY(u.unit);
    QVERIFY(u.unit->StartEepromSession());
    QVERIFY(u.unit->SelectEepromChip(0));
    // 64 MiB in sectors of 64 KiB are 1024 sectors, 0 to 1023. Two sectors from 1023 on would need
    // sector 1024, so the range is refused although its start is valid.
    QVERIFY(!u.unit->StartErase(1023, 2)); // past the end of 64 MiB in 64 KiB sectors
    // The arguments are the first sector and their count, so this erases sectors 4 to 13.
    QVERIFY(u.unit->StartErase(4, 10));
    EraseStatus status;
    uint32_t percent = 0;
    // With busy=2 the unit reports itself busy for two status requests. The first is halfway,
    // hence 50 percent; the third finds the erase done and gives 100.
    QVERIFY(u.unit->GetEraseStatus(&status));
    QVERIFY(status.busy);
    QVERIFY(status.progressValid);
    QVERIFY(status.percent(&percent));
    QCOMPARE(percent, 50u);
    QVERIFY(u.unit->GetEraseStatus(&status));
    QVERIFY(u.unit->GetEraseStatus(&status));
    QVERIFY(!status.busy);
    QVERIFY(status.percent(&percent));
    QCOMPARE(percent, 100u);
}

void TestXmegaUsbDevice::writeEepromInChunks()
{
    OpenedUnit u("model=16,serial=W1,busy=1");
    QVERIFY(u.unit);
    QVERIFY(u.unit->StartEepromSession());
    QVERIFY(u.unit->SelectEepromChip(0));
    // Sectors 1 and 2 cover bytes 65536 to 196607. The write below starts at page 256, which is
    // byte 256 * 256 = 65536, and ends at 165504, inside the erased range.
    QVERIFY(u.unit->StartErase(1, 2));
    u.plugged->model().clearRequestLog();
    // 99968 is three chunks of 32768 and a rest of 1664. The rest is 26 packets of 64 bytes but
    // six and a half pages of 256, the case in which the data ends on a packet but not on a page.
    const QByteArray data = pattern(99968);
    RecordingProgress progress;
    QVERIFY(u.unit->WriteEeprom(256, reinterpret_cast<const uint8_t *>(data.constData()), uint32_t(data.size()),
                                &progress));
    // 1664 bytes end on a packet but not on a page: a zero-length packet ends them.
    QCOMPARE(u.log(), QStringList({"41 39 0000 4", "C1 35 0000 16", "BULK 32768", "BULK 32768", "BULK 32768",
                                   "BULK 1664", "BULK 0", "BULK 0"}));
    // There is one report before any data has gone out and one after each of the four chunks, so a
    // user sees both 0 and the full total.
    QCOMPARE(progress.reports, QStringList({"0/4", "1/4", "2/4", "3/4", "4/4"}));
    QCOMPARE(u.plugged->model().memory(0, 256 * 256, uint32_t(data.size())), data);
    // WriteEeprom() returns when the data has been handed over, not when it is stored. A caller
    // must ask until the unit is no longer busy; with busy=1 that takes one more request.
    bool busy = false;
    QVERIFY(u.unit->IsWriteBusy(&busy));
    QVERIFY(busy); // still committing
    QVERIFY(u.unit->IsWriteBusy(&busy));
    QVERIFY(!busy);
}

void TestXmegaUsbDevice::chunkSizes_data()
{
    QTest::addColumn<uint32_t>("pageSize");
    QTest::addColumn<uint32_t>("packetSize");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<uint32_t>("chunk");
    // The chunk is the largest multiple of the page that fits into 32768 bytes, provided that page
    // and packet go together.
    QTest::newRow("256-byte pages, 64-byte packets") << 256u << 64u << true << 32768u;
    QTest::newRow("pages smaller than a packet") << 64u << 512u << true << 32768u;
    // Rounded up to whole packets, 100 bytes become 128, which is not a multiple of 100, so no
    // chunk could end on both a page and a packet.
    QTest::newRow("rounded unit not a multiple of the page") << 100u << 64u << false << 0u;
    // Ten pages of 3072 bytes are 30720. An eleventh would make 33792, more than 32768.
    QTest::newRow("3 KiB pages") << 3072u << 64u << true << 30720u;
    // 0x9000 is 36864, so not even one page fits into a chunk.
    QTest::newRow("a page larger than a chunk") << 0x9000u << 64u << false << 0u;
    QTest::newRow("page size 0") << 0u << 64u << false << 0u;
}

void TestXmegaUsbDevice::chunkSizes()
{
    QFETCH(uint32_t, pageSize);
    QFETCH(uint32_t, packetSize);
    QFETCH(bool, accepted);
    QFETCH(uint32_t, chunk);
    uint32_t unit = 0, got = 0;
    // The chunk is compared only when the sizes are accepted; after a refusal the outputs have no
    // meaning to the test.
    QCOMPARE(XmegaUSBDevice::chunkSizeFor(pageSize, packetSize, &unit, &got), accepted);
    if (accepted)
        QCOMPARE(got, chunk);
}

void TestXmegaUsbDevice::writeEepromFailures_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("log");
    // Writing 0 bytes counts as a failure and sends no request at all.
    QTest::newRow("nothing to write") << "model=16,serial=F1" << 0 << QStringList();
    // The log ends with the refused data: after a failed chunk neither a closing packet nor
    // anything else is sent.
    QTest::newRow("data refused") << "model=16,serial=F2,stall=bulk" << 1000
                                  << QStringList({"41 39 0000 4", "C1 35 0000 16", "BULK 1000"});
    // 40000 bytes would take a second chunk of 7232. It is missing from the log, because the write
    // stops at the first one that fails.
    QTest::newRow("unplugged mid-transfer")
        << "model=4,serial=F3,unplug-at=bulk" << 40000 << QStringList({"41 39 0000 4", "C1 35 0000 16", "BULK 32768"});
    QTest::newRow("write start refused") << "model=16,serial=F4,stall=0x39" << 10 << QStringList({"41 39 0000 4"});
}

void TestXmegaUsbDevice::writeEepromFailures()
{
    QFETCH(QString, spec);
    QFETCH(int, size);
    QFETCH(QStringList, log);
    OpenedUnit u(spec);
    QVERIFY(u.unit);
    QVERIFY(u.unit->StartEepromSession());
    QVERIFY(u.unit->SelectEepromChip(0));
    // Opening the session and choosing the chip are needed for a write but are not what is tested,
    // so their requests are dropped from the log.
    u.plugged->model().clearRequestLog();
    const QByteArray data = pattern(size);
    // The progress callback may be null.
    QVERIFY(!u.unit->WriteEeprom(0, reinterpret_cast<const uint8_t *>(data.constData()), uint32_t(size), nullptr));
    QCOMPARE(u.log(), log);
}

void TestXmegaUsbDevice::notifierTakesOurProductsOfBothModels()
{
    UsbTest::PluggedUnit a("model=16,serial=N16");
    UsbTest::PluggedUnit b("model=4,serial=N4");
    UsbTest::PluggedUnit foreign("model=16,serial=NF,vendor=0x1234");
    UsbTest::PluggedUnit broken("model=4,serial=NB,bulk=false"); // ours, but cannot be opened
    RecordingFamily family;
    TessaryXmegaNotifier notifier;
    QCOMPARE(notifier.filter().vendorIds, std::vector<uint16_t>({0x1EDB}));
    QCOMPARE(notifier.filter().productIds, std::vector<uint16_t>({0xBD9E, 0xBDD2}));
    QVERIFY(notifier.Start(family.nativeWindowHandle()));
    // A notifier can be started once; the second call fails and leaves the first start in force,
    // as the count below shows.
    QVERIFY(!notifier.Start(family.nativeWindowHandle()));
    // Four units are plugged. One is dropped by the filter for its vendor, and one passes it but
    // cannot be opened, so two remain.
    QCOMPARE(int(notifier.unitCount()), 2);
}

namespace {
// Product ids are recorded in place of the objects. They need no references, so nothing here keeps
// an object alive when the test counts the living ones at the end.
struct Announced {
    QList<int> arrived, removed;
};
void onTessaryArrival(ITessary *api, void *user)
{
    int id = 0;
    api->GetProductId(&id);
    static_cast<Announced *>(user)->arrived << id;
}
// The object still answers during the callback. Its id is read here because the object may be gone
// afterwards.
void onTessaryRemoval(ITessary *api, void *user)
{
    int id = 0;
    api->GetProductId(&id);
    static_cast<Announced *>(user)->removed << id;
}
} // namespace

void TestXmegaUsbDevice::oneProcessNotifier()
{
    UsbTest::PluggedUnit a("model=16,serial=P16");
    UsbTest::PluggedUnit b("model=4,serial=P4");
    RecordingFamily family;
    Announced announced;
    auto *notifier = CVT::TessaryAPI::CreateTessaryNotifier(&FakeTessary::create);
    QVERIFY(notifier);
    // While one notifier exists in the process a second cannot be made, and the call gives null.
    QVERIFY(!CVT::TessaryAPI::CreateTessaryNotifier(&FakeTessary::create));
    QVERIFY(notifier->Start(onTessaryArrival, &announced, onTessaryRemoval, &announced, family.nativeWindowHandle()));
    QVERIFY(!notifier->Start(onTessaryArrival, &announced, onTessaryRemoval, &announced, family.nativeWindowHandle()));
    // The units are found in no promised order, so the ids are sorted before they are compared.
    std::sort(announced.arrived.begin(), announced.arrived.end());
    QCOMPARE(announced.arrived, QList<int>({0xBD9E, 0xBDD2}));
    DeviceBroadcast broadcast;
    broadcast.path = b->devicePath().toStdString();
    // An event with another code is not handled, although the broadcast names a unit that is
    // present. The same broadcast then takes effect with DeviceRemoveComplete.
    QVERIFY(!notifier->HandleDeviceChange(0x8006, &broadcast));
    QVERIFY(notifier->HandleDeviceChange(DeviceRemoveComplete, &broadcast));
    QCOMPARE(announced.removed, QList<int>({0xBDD2}));
    QVERIFY(!notifier->HandleDeviceChange(DeviceRemoveComplete, &broadcast)); // gone already
    // Releasing the notifier announces the removal of the unit that is still present, so 0xBD9E
    // follows 0xBDD2 in the list. The callback's data must therefore still exist at this point. No
    // device API object is left afterwards.
    notifier->Release();
    QCOMPARE(announced.removed, QList<int>({0xBDD2, 0xBD9E}));
    QCOMPARE(FakeTessary::alive.load(), 0);
    // Once released, the process may make its notifier again.
    notifier = CVT::TessaryAPI::CreateTessaryNotifier(&FakeTessary::create);
    QVERIFY(notifier);
    notifier->Release();
}

TESSARY_USB_TEST_MAIN(TestXmegaUsbDevice, QGuiApplication)
#include "tst_xmegausbdevice.moc"
