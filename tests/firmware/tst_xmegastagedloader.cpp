// The staged loader against emulated units through libusb: a whole package
// programmed and read back from the unit's memory, a fault at every stage
// reported with the stage's name and leaving a unit that a second run
// programs, packages refused before anything is erased, and a unit found in
// its bootloader.

#include "deviceloaderdelegate.h"
#include "deviceloaderstatus.h"
#include "openedxmegaunit.h"
#include "tessaryxmegafirmware.h"
#include "xmegafirmwarestage.h"
#include "xmegastagedloader.h"
#include "xmegausbdevice.h"

#include <QGuiApplication>
#include <QtTest>

using namespace CVT::USB;

namespace {

// Stores percentage and text from the same call, so entries with the same index in both lists
// belong together.
class RecordingDelegate : public DeviceLoaderDelegate {
public:
    QList<int> percents;
    QList<QByteArray> texts;
    void StatusChanged(DeviceLoaderStatus &status) override
    {
        percents << status.Percent();
        texts << status.StatusText();
    }
};

// A package made of given items, for layouts no real package has.
class ItemPackage : public TessaryAPIXmegaFirmware {
public:
    // The item's size is the length of data, so an empty array makes an item of size 0, as the
    // refusal test uses.
    struct Item {
        uint8_t chip;
        uint32_t offset;
        QByteArray data;
    };
    explicit ItemPackage(QList<Item> items) : m_items(std::move(items)) {}
    int GetItemCount() override { return m_items.size(); }
    const uint8_t *GetItemData(int i) override
    {
        // The pointer leads into m_items, so it is valid only as long as the package lives.
        return reinterpret_cast<const uint8_t *>(m_items[i].data.constData());
    }
    uint32_t GetItemSize(int i) override { return uint32_t(m_items[i].data.size()); }
    uint8_t GetItemChip(int i) override { return m_items[i].chip; }
    uint32_t GetItemOffset(int i) override { return m_items[i].offset; }

private:
    QList<Item> m_items;
};

// Since i * 13 repeats every 256 bytes, i / 251 is added to shift later blocks. With seed 1, byte
// 0 is 1 and byte 256 is 2, so a block written 256 bytes off shows up in a compare.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed + i / 251) & 0xFF);
    return bytes;
}

// Every item of the package is in the unit's memory where it belongs.
bool holdsPackage(const OpenedUnit &u, TessaryAPIXmegaFirmware &package)
{
    for (int i = 0; i < package.GetItemCount(); ++i) {
        const QByteArray want(reinterpret_cast<const char *>(package.GetItemData(i)), int(package.GetItemSize(i)));
        // Reads back exactly the item's length, so bytes behind an item are not judged here. The
        // search ends at the first item that differs, and the warning names it.
        if (u.model().memory(package.GetItemChip(i), package.GetItemOffset(i), package.GetItemSize(i)) != want) {
            qWarning("item %d differs", i);
            return false;
        }
    }
    return true;
}

// A log line starts with the request and goes on with its values. Matching the start finds a
// request whatever its values were.
bool anyStartsWith(const QStringList &log, const QString &prefix)
{
    for (const QString &line : log)
        if (line.startsWith(prefix))
            return true;
    return false;
}

} // namespace

// Lets Qt store this list in a test column and fetch it again. It stands outside the unnamed
// namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(QList<ItemPackage::Item>)

class TestXmegaStagedLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR"));
        // Short bounds, so that a unit busy for ever fails within the test's time.
        XmegaFirmwareStage::PollLimits limits;
        limits.eraseBaseMs = 1500;
        limits.erasePerSectorMs = 0;
        limits.commitBaseMs = 2000;
        limits.commitPerChunkMs = 0;
        XmegaFirmwareStage::setPollLimits(limits);
    }
    void programsTheWholePackage();
    void faultAtAStage_data();
    void faultAtAStage();
    void refusedBeforeAnythingIsErased_data();
    void refusedBeforeAnythingIsErased();
    void itemEndingAtTheEndOfTheMemoryFits();
    void unitInItsBootloaderIsRestartedNotProgrammed();
    void sessionThatNeverClosesFailsInTime();
};

void TestXmegaStagedLoader::programsTheWholePackage()
{
    OpenedUnit u("model=16,serial=L1,busy=1");
    QVERIFY(u.unit);
    TessaryXmegaFirmware package(0xBD9E, false);
    // holdsPackage() is true for a package with no items, so a package that failed to load must be
    // caught here, with its reason in the output.
    QVERIFY2(!package.isEmpty(), qPrintable(package.errorString()));
    QCOMPARE(package.GetItemCount(), 3);
    RecordingDelegate delegate;
    QByteArray status;
    QVERIFY(XmegaStagedLoader::LoadFirmware(u.unit, package, &delegate, &status));
    QCOMPARE(status, QByteArray("Finished, please unplug device"));
    QVERIFY(holdsPackage(u, package));
    // The loader must close the session it opened, not just finish the writes.
    QVERIFY(!u.model().sessionOpen());
    // The unit now reports the package's information record.
    uint8_t recordState = 0;
    // Reads the one-byte state that the updater tests call recordState, where H stands for a
    // record being kept.
    QVERIFY(u.unit->readRegisters(0xB8, 1, &recordState));
    QCOMPARE(recordState, uint8_t('H'));

    // Five stages, each its fifth of the whole (a stage's share restarts at
    // 0 when its write begins, then climbs from 50 to 100).
    for (int p : qAsConst(delegate.percents))
        QVERIFY(p >= -1 && p <= 100);
    QCOMPARE(delegate.percents.last(), 100);
    QVERIFY(delegate.percents.contains(40 + 10)); // stage 2 at its half: (2 * 100 + 50) / 5
    // Offsets in status texts are hexadecimal without a prefix, so 2000000 here is 0x2000000.
    QVERIFY(delegate.texts.contains("Chip 0 offset 2000000: Writing Eeprom"));
    QVERIFY(delegate.texts.contains("Chip 0 offset 0: Finishing write"));
}

void TestXmegaStagedLoader::faultAtAStage_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("unplugs");
    QTest::newRow("unplugged mid-erase") << "unplug-at=0x38"
                                         << QByteArray("Chip 0 offset 0: ERROR: Unable to get erase progress") << true;
    QTest::newRow("unplugged mid-stream")
        << "unplug-at=bulk,fault-after=3" << QByteArray("Chip 0 offset 0: ERROR: Error writing eeprom") << true;
    QTest::newRow("unplugged before the commit")
        << "unplug-at=0x30,fault-after=1" << QByteArray("Chip 0 offset 0: ERROR: Unable to get write progress") << true;
    QTest::newRow("unplugged closing the session")
        << "unplug-at=0x32" << QByteArray("End Eeprom: ERROR: Unable to finish Eeprom session") << true;
    QTest::newRow("session refused") << "stall=0x31"
                                     << QByteArray("Begin Eeprom: ERROR: Unable to start Eeprom session") << false;
    QTest::newRow("erase refused") << "stall=0x37" << QByteArray("Chip 0 offset 0: ERROR: Unable to erase Eeprom")
                                   << false;
    QTest::newRow("second item's erase refused")
        << "stall=0x37,fault-after=1" << QByteArray("Chip 0 offset 2000000: ERROR: Unable to erase Eeprom") << false;
    QTest::newRow("write refused by the unit")
        << "stall=bulk,fault-after=5" << QByteArray("Chip 0 offset 0: ERROR: Error writing eeprom") << false;
    QTest::newRow("start of a write refused")
        << "stall=0x39" << QByteArray("Chip 0 offset 0: ERROR: Error writing eeprom") << false;
    // Units that never finish: every poll has a deadline, and the stage that ran out is named.
    QTest::newRow("session flag never clears")
        << "corrupt=0x30" << QByteArray("Begin Eeprom: ERROR: Eeprom session left open did not close within 5 seconds")
        << false;
    QTest::newRow("erase never ends") << "busy=forever,busy-at=erase"
                                      << QByteArray(
                                             "Chip 0 offset 0: ERROR: Eeprom erase did not end within 1.5 seconds")
                                      << false;
    QTest::newRow("commit never ends") << "busy=forever,busy-at=write"
                                       << QByteArray(
                                              "Chip 0 offset 0: ERROR: Eeprom write was not committed within 2 seconds")
                                       << false;
}

void TestXmegaStagedLoader::faultAtAStage()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, status);
    QFETCH(bool, unplugs);
    OpenedUnit u("model=16,serial=F1," + fault);
    QVERIFY(u.unit);
    TessaryXmegaFirmware package(0xBD9E, false);
    RecordingDelegate delegate;
    QByteArray text;
    QVERIFY(!XmegaStagedLoader::LoadFirmware(u.unit, package, &delegate, &text));
    // The stage's own error stays, not the general one that follows it.
    QCOMPARE(text, status);
    // An unplugged unit has left the bus (its removal ran) before it is replugged.
    QVERIFY(QTest::qWaitFor([&] { return u.plugged->devicePath().isEmpty() == unplugs; }, 3000));

    // Recoverable: the unit answers again and a second run programs it.
    u.model().setFaults(Sim::UsbFaults());
    if (unplugs)
        QVERIFY(u.reopen());
    // Starts as true, so the check below passes only if the call really wrote false.
    bool bootloader = true;
    QVERIFY(u.unit->IsBootloaderRunning(&bootloader));
    QVERIFY(!bootloader);
    // Uses the same package and delegate as the failed run, so nothing from that run may stand in
    // the way of a full one.
    QVERIFY(XmegaStagedLoader::LoadFirmware(u.unit, package, &delegate, &text));
    QCOMPARE(text, QByteArray("Finished, please unplug device"));
    QVERIFY(holdsPackage(u, package));
    QVERIFY(!u.model().sessionOpen());
}

void TestXmegaStagedLoader::refusedBeforeAnythingIsErased_data()
{
    QTest::addColumn<QList<ItemPackage::Item>>("items");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("status");
    // A harmless first item. The rows that fault a later item put it in front, so a loader that
    // checked items one at a time would already have erased for it.
    const QByteArray small = pattern(300, 1);
    // 0x10100 lies 0x100 past 0x10000, and the refusal expects it to be off a sector boundary.
    QTest::newRow("second item off a sector boundary")
        << QList<ItemPackage::Item>{{0, 0, small}, {0, 0x10100, small}} << QString()
        << QByteArray("Chip 0 offset 10100: ERROR: Eeprom data does not start on a sector boundary");
    // 0x1FF000 + 0x1001 = 0x200001, one byte more than 2 MiB. The start is aligned, so only the
    // length is wrong.
    QTest::newRow("last item past the end of the memory")
        << QList<ItemPackage::Item>{{0, 0, small}, {1, 0x1FF000, pattern(0x1001, 2)}} << QString()
        << QByteArray("Chip 1 offset 1ff000: ERROR: Eeprom data extends past end of Eeprom device");
    QTest::newRow("memory the unit does not have")
        << QList<ItemPackage::Item>{{0, 0, small}, {7, 0, small}} << QString()
        << QByteArray("Chip 7 offset 0: ERROR: Unable to set target Eeprom");
    // 0x10000 is an accepted start, so being empty is the item's only defect.
    QTest::newRow("empty item") << QList<ItemPackage::Item>{{0, 0, small}, {0, 0x10000, QByteArray()}} << QString()
                                << QByteArray("Chip 0 offset 10000: ERROR: Eeprom data is empty");
    // Here the package itself is good and the unit refuses the geometry request. Without the
    // geometry the loader must not go on to erase.
    QTest::newRow("geometry refused") << QList<ItemPackage::Item>{{0, 0, small}} << "stall=0x35"
                                      << QByteArray("Chip 0 offset 0: ERROR: Unable to get target Eeprom info");
}

void TestXmegaStagedLoader::refusedBeforeAnythingIsErased()
{
    QFETCH(QList<ItemPackage::Item>, items);
    QFETCH(QString, fault);
    QFETCH(QByteArray, status);
    // The comma is added only with a fault, so the specification does not end in an empty entry.
    OpenedUnit u("model=16,serial=V1" + (fault.isEmpty() ? QString() : "," + fault));
    QVERIFY(u.unit);
    ItemPackage package(items);
    RecordingDelegate delegate;
    QByteArray text;
    QVERIFY(!XmegaStagedLoader::LoadFirmware(u.unit, package, &delegate, &text));
    QCOMPARE(text, status);
    const QStringList log = u.log();
    // These prefixes stand for the erase, the start of a write and the data stream. None may
    // appear in the log, and the whole log is printed if one does.
    QVERIFY2(!anyStartsWith(log, "41 37") && !anyStartsWith(log, "41 39") && !anyStartsWith(log, "BULK"),
             qPrintable(log.join(", ")));
    QVERIFY(!u.model().sessionOpen());
    // The first item begins at 0 with pattern byte 1, so FF throughout shows that it was not
    // written.
    QCOMPARE(u.model().memory(0, 0, 16), QByteArray(16, char(0xFF)));
}

void TestXmegaStagedLoader::itemEndingAtTheEndOfTheMemoryFits()
{
    // Chip 1: 2 MiB in 4 KiB sectors. One byte ends exactly at its end; a
    // one-byte item erases one sector.
    OpenedUnit u("model=4,serial=E1");
    QVERIFY(u.unit);
    // 0x1FF000 + 0x1000 = 0x200000, exactly the end of the chip. Together with the row that is one
    // byte longer and refused, this fixes the limit from both sides.
    const QByteArray last = pattern(0x1000, 3);
    ItemPackage package({{1, 0x1FF000, last}, {0, 0x20000, QByteArray(1, 'x')}});
    QByteArray text;
    // No delegate is given, so the loader must also run without anyone listening to its progress.
    QVERIFY2(XmegaStagedLoader::LoadFirmware(u.unit, package, nullptr, &text), text.constData());
    QCOMPARE(u.model().memory(1, 0x1FF000, 0x1000), last);
    QVERIFY(u.log().contains("41 37 0000 8"));
    // The byte after the one-byte item must read FF, so the write may not leave other data behind
    // the item.
    QCOMPARE(u.model().memory(0, 0x20000, 2), QByteArray("x\xFF", 2));
}

void TestXmegaStagedLoader::unitInItsBootloaderIsRestartedNotProgrammed()
{
    OpenedUnit u("model=16,serial=B1,bootloader=true,bulk=false");
    QVERIFY(u.unit);
    TessaryXmegaFirmware package(0xBD9E, false);
    RecordingDelegate delegate;
    // Neither a unit in its bootloader nor a missing status buffer may break the call; it just
    // returns false.
    QVERIFY(!XmegaStagedLoader::LoadFirmware(u.unit, package, &delegate, nullptr));
    // Compares the complete log: one request that reads from the unit, then one that sends it a
    // command without data. An erase or write would make the list longer.
    QCOMPARE(u.log(), QStringList({"C1 10 0000 1", "41 12 0000 0"}));
    // Every stage completes skipped: 20, 40, ... 100.
    QVERIFY(delegate.percents.contains(20) && delegate.percents.contains(80));
    QCOMPARE(delegate.percents.last(), 100);
    // The restart may happen after the loader has returned, so the count is waited for. It must be
    // exactly one.
    QVERIFY(QTest::qWaitFor([&] { return u.model().restarts() == 1; }, 3000));
}

void TestXmegaStagedLoader::sessionThatNeverClosesFailsInTime()
{
    // The first run ends its session; the unit keeps reporting it open, so the
    // next run gives up on it (instead of polling for ever), and once the unit
    // behaves again a run programs it.
    OpenedUnit u("model=16,serial=S2,stuck-session=true");
    QVERIFY(u.unit);
    TessaryXmegaFirmware package(0xBD9E, false);
    QByteArray text;
    QVERIFY(XmegaStagedLoader::LoadFirmware(u.unit, package, nullptr, &text));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!XmegaStagedLoader::LoadFirmware(u.unit, package, nullptr, &text));
    QCOMPARE(text, QByteArray("Begin Eeprom: ERROR: Eeprom session left open did not close within 5 seconds"));
    QVERIFY(clock.elapsed() >= XmegaUSBDevice::DefaultSessionCloseWaitMs);
    QVERIFY(!anyStartsWith(u.log().mid(u.log().lastIndexOf("41 32 0000 0")), "41 37"));
    u.model().setFaults(Sim::UsbFaults());
    QVERIFY(XmegaStagedLoader::LoadFirmware(u.unit, package, nullptr, &text));
    QVERIFY(holdsPackage(u, package));
}

TESSARY_USB_TEST_MAIN(TestXmegaStagedLoader, QGuiApplication)
#include "tst_xmegastagedloader.moc"
