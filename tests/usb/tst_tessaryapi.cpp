// The device API against emulated units through libusb: every setting at its
// register, the encodings of the ready flag, the output-format bits, names
// and identifiers, values a unit must not report, the firmware-information
// mailbox, and a unit that is gone.

#include "apichain.h"
#include "tessaryregistermapper.h"

#include <QGuiApplication>
#include <QtTest>

#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

using CVT::TessaryAPI::ITessary;

namespace {

using ByteGetter = std::function<bool(ITessary *, uint8_t *)>;
using ByteSetter = std::function<bool(ITessary *, int)>;

// Register values are written in the tests as unsigned numbers up to 0xFF; the cast to char keeps
// the same eight bits, so comparing two arrays built from bytes compares the stored bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The vendor requests of the log that wrote registers ("41 52 OFFSET LENGTH").
QStringList registerWrites(const QStringList &log)
{
    // The prefix is six characters long, so "41 52 00DA 1" is kept as "00DA 1". Order and repeats
    // are preserved, which lets a test check the exact sequence of writes and not just the final
    // contents.
    QStringList writes;
    for (const QString &line : log)
        if (line.startsWith(QLatin1String("41 52 ")))
            writes << line.mid(6);
    return writes;
}

// An emulated unit plugged in and its device API object, once it arrived.
struct PluggedApi {
    // Members are initialised in the order they are declared, not as listed here: the unit is
    // plugged in first, then the chain starts its notifier, then the wait runs. Moving a
    // declaration below would break this. Destruction runs backwards, so the chain gives up its
    // references while the unit still exists. The api pointer is borrowed from the chain's list
    // and is null when nothing arrived in time, so each test checks it before use.
    explicit PluggedApi(const QString &spec) : plugged(spec), api(chain.waitForDevice()) {}
    UsbTest::PluggedUnit plugged;
    ApiChain chain;
    ITessary *api;
};

} // namespace

// QTest::addColumn and QFETCH carry values through QVariant, which needs these function types
// declared as metatypes.
Q_DECLARE_METATYPE(ByteGetter)
Q_DECLARE_METATYPE(ByteSetter)

class TestTessaryApi : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs a test with its table by name: the slot ending in _data runs first, and the
    // test then runs once for each row. Renaming one of a pair without the other leaves the test
    // without its columns, and QFETCH then aborts.
    void oneByteSettings_data();
    void oneByteSettings();
    void readyFlag_data();
    void readyFlag();
    void rangesOnReading_data();
    void rangesOnReading();
    void addressesAndIdentity();
    void setNameWritesByteByByte_data();
    void setNameWritesByteByByte();
    void outputFormatBitsKeepTheOthers_data();
    void outputFormatBitsKeepTheOthers();
    void fpgaVersionAndModelValues();
    void firmwareInformationMailbox_data();
    void firmwareInformationMailbox();
    void slowMailboxFromItsFirstRead_data();
    void slowMailboxFromItsFirstRead();
    void everyOperationFailsOnceTheUnitIsGone();
};

void TestTessaryApi::oneByteSettings_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<ByteGetter>("get");
    QTest::addColumn<ByteSetter>("set");
// The setting's name is pasted into both accessors and doubles as the row's label, so ROW(0xD3,
// Layout) tests GetLayout and SetLayout at 0xD3. The setter takes an int so that a value wider
// than a byte can be passed in.
#define ROW(addr, name)                                                                                                \
    QTest::newRow(#name) << addr << ByteGetter([](ITessary *t, uint8_t *v) { return t->Get##name(v); })                \
                         << ByteSetter([](ITessary *t, int v) { return t->Set##name(v); })
    ROW(0xDA, SoloEnabled);
    ROW(0xD3, Layout);
    ROW(0xD6, WidescreenSD);
    ROW(0xD7, DisplayBorder);
    ROW(0xD8, DisplayLabels);
    ROW(0xD5, DisplayAudioMeters);
    ROW(0xD9, DisplaySdiTally);
#undef ROW
}

void TestTessaryApi::oneByteSettings()
{
    QFETCH(int, address);
    QFETCH(ByteGetter, get);
    QFETCH(ByteSetter, set);
    PluggedApi unit("model=16,serial=OB1");
    QVERIFY(unit.api);
    // Clears the nine registers 0xD2 to 0xDA, which hold all the settings of the table, so that a
    // write straying to a neighbour shows up in the comparison at the end.
    unit.plugged->model().setRegisters(0xD2, QByteArray(9, '\0'));
    // The unit's value is read from this register and no other.
    unit.plugged->model().setRegisters(uint32_t(address), bytes({0x07}));
    uint8_t value = 0;
    QVERIFY(get(unit.api, &value));
    QCOMPARE(value, uint8_t(0x07));
    // Writing sends the low byte of the argument to the same register only.
    unit.plugged->model().clearRequestLog();
    // 0x101 has the low byte 0x01, which differs from the 0x07 stored before, so a write that did
    // nothing would be noticed.
    QVERIFY(set(unit.api, 0x101));
    QCOMPARE(registerWrites(unit.plugged->model().requestLog()),
             QStringList() << QString("%1 1").arg(address, 4, 16, QChar('0')).toUpper());
    QByteArray expected(9, '\0');
    // The array starts at 0xD2, so 0xD3 is index 1 and 0xDA is index 8, the last one. Index 0
    // belongs to no row here and must stay zero.
    expected[address - 0xD2] = 1;
    QCOMPARE(unit.plugged->model().registers(0xD2, 9), expected);
}

// The flag is not a plain boolean: both 0x00 and 0xFF mean not ready, while 0x01 and 0x80 mean
// ready.
void TestTessaryApi::readyFlag_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("ready");
    QTest::newRow("0x00") << 0x00 << false;
    QTest::newRow("0xFF") << 0xFF << false;
    QTest::newRow("0x01") << 0x01 << true;
    QTest::newRow("0x80") << 0x80 << true;
}

void TestTessaryApi::readyFlag()
{
    QFETCH(int, flag);
    QFETCH(bool, ready);
    PluggedApi unit("model=4,serial=RF1");
    QVERIFY(unit.api);
    unit.plugged->model().setRegisters(0x10, bytes({flag}));
    // Starts as the opposite of the expected answer, so a call that succeeds without writing its
    // output fails the comparison.
    bool answer = !ready;
    QVERIFY(unit.api->IsReady(&answer));
    QCOMPARE(answer, ready);
}

void TestTessaryApi::rangesOnReading_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("dhcp 1") << 0x90 << 1 << true;
    QTest::newRow("dhcp 0") << 0x90 << 0 << true;
    QTest::newRow("dhcp 2") << 0x90 << 2 << false;
    QTest::newRow("serial protocol 2") << 0xB0 << 2 << true;
    QTest::newRow("serial protocol 3") << 0xB0 << 3 << false;
}

void TestTessaryApi::rangesOnReading()
{
    QFETCH(int, address);
    QFETCH(int, stored);
    QFETCH(bool, accepted);
    PluggedApi unit("model=16,serial=RG1");
    QVERIFY(unit.api);
    unit.plugged->model().setRegisters(uint32_t(address), bytes({stored}));
    int value = -1;
    // The address also picks the getter: 0x90 is read through GetDhcp, and the other address in
    // the table, 0xB0, through GetSerialProtocol.
    const bool ok = address == 0x90 ? unit.api->GetDhcp(&value) : unit.api->GetSerialProtocol(&value);
    QCOMPARE(ok, accepted);
    // A refused value leaves the output as it was.
    QCOMPARE(value, accepted ? stored : -1);
}

void TestTessaryApi::addressesAndIdentity()
{
    PluggedApi unit("model=16,serial=AD1,id=02005E10ABCD");
    QVERIFY(unit.api);
    // Twelve hex digits and the terminating zero. The call is given no size, so the buffer has to
    // be large enough. The digits come back in lower case although the unit was specified with
    // upper case.
    char text[13] = {};
    QVERIFY(unit.api->GetUniqueIdString(text));
    QCOMPARE(QByteArray(text), QByteArray("02005e10abcd"));
    uint8_t id[6] = {};
    QVERIFY(unit.api->GetUniqueId(id));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(id), 6), QByteArray::fromHex("02005e10abcd"));
    int product = 0;
    QVERIFY(unit.api->GetProductId(&product));
    QCOMPARE(product, 0xBD9E);

    // Static settings go to their registers, first octet first.
    const uint8_t address[4] = {10, 1, 2, 3}, mask[4] = {255, 255, 0, 0}, gateway[4] = {10, 1, 0, 1};
    QVERIFY(unit.api->SetDhcp(0));
    QVERIFY(unit.api->SetIpAddress(address));
    QVERIFY(unit.api->SetSubnetMask(mask));
    QVERIFY(unit.api->SetGateway(gateway));
    QCOMPARE(unit.plugged->model().registers(0x90, 1), bytes({0}));
    // The three static settings lie back to back: address at 0x94, subnet mask at 0x98 and gateway
    // at 0x9C, four bytes each. One read of twelve bytes therefore checks their order as well as
    // their values.
    QCOMPARE(unit.plugged->model().registers(0x94, 12), bytes({10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 1}));
    uint8_t read[4] = {};
    QVERIFY(unit.api->GetIpAddress(read));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(read), 4), bytes({10, 1, 2, 3}));
    QVERIFY(unit.api->GetSubnetMask(read));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(read), 4), bytes({255, 255, 0, 0}));
    QVERIFY(unit.api->GetGateway(read));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(read), 4), bytes({10, 1, 0, 1}));
    // The addresses in use come from their own registers.
    unit.plugged->model().setRegisters(0xA0, bytes({172, 16, 0, 9, 255, 240, 0, 0, 172, 16, 0, 1}));
    QVERIFY(unit.api->SetDhcp(1));
    int dhcp = -1;
    QVERIFY(unit.api->GetDhcp(&dhcp));
    QCOMPARE(dhcp, 1);
    // Read back after DHCP is switched on rather than reusing the bytes stored above, so the
    // getters are compared with what the registers hold at that moment.
    const QByteArray inUse = unit.plugged->model().registers(0xA0, 12);
    QVERIFY(unit.api->GetCurrentIpAddress(read));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(read), 4), inUse.mid(0, 4));
    QVERIFY(unit.api->GetCurrentSubnetMask(read));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(read), 4), inUse.mid(4, 4));
    QVERIFY(unit.api->GetCurrentGateway(read));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(read), 4), inUse.mid(8, 4));

    QVERIFY(unit.api->SetSerialProtocol(2));
    QCOMPARE(unit.plugged->model().registers(0xB0, 1), bytes({2}));
    QVERIFY(!unit.api->HasSmartPanel());
    // Fills two neighbouring registers at once: 0xDB gets the 1 that makes HasSmartPanel answer
    // true, and 0xDC gets the 0x5A that ReadStatusDC returns.
    unit.plugged->model().setRegisters(0xDB, bytes({1, 0x5A}));
    QVERIFY(unit.api->HasSmartPanel());
    uint8_t status = 0;
    QVERIFY(unit.api->ReadStatusDC(&status));
    QCOMPARE(status, uint8_t(0x5A));
    // This call reports failure even with the unit present and answering, so a caller cannot take
    // false to mean that the unit is gone.
    QVERIFY(!unit.api->ApplyNetworkSettings());
}

void TestTessaryApi::setNameWritesByteByByte_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("stored");
    // The size counts the terminating zero: 9 covers eight characters and the zero, and 4 leaves
    // room for "Stu" only. Whatever size is given, at most 63 characters are stored, since the
    // name field has 64 registers and the last must hold the zero.
    QTest::newRow("eight characters") << QByteArray("Studio 4") << 9 << QByteArray("Studio 4");
    QTest::newRow("size shorter than the text") << QByteArray("Studio 4") << 4 << QByteArray("Stu");
    QTest::newRow("one hundred characters") << QByteArray(100, 'n') << 101 << QByteArray(63, 'n');
    QTest::newRow("empty") << QByteArray("") << 1 << QByteArray("");
}

void TestTessaryApi::setNameWritesByteByByte()
{
    QFETCH(QByteArray, name);
    QFETCH(int, size);
    QFETCH(QByteArray, stored);
    PluggedApi unit("model=16,serial=NM1");
    QVERIFY(unit.api);
    // Filling the field with 'x' proves that SetName writes the terminating zero itself; on a
    // zeroed field a missing terminator would go unnoticed.
    unit.plugged->model().setRegisters(0x50, QByteArray(64, 'x'));
    unit.plugged->model().clearRequestLog();
    QVERIFY(unit.api->SetName(size, name.constData()));
    QStringList expected;
    // The bound is inclusive because the terminator is a write of its own. "Studio 4" gives nine
    // one-byte writes, from 0050 up to 0058, and the empty name gives one.
    for (int i = 0; i <= stored.size(); ++i)
        expected << QString("%1 1").arg(0x50 + i, 4, 16, QChar('0')).toUpper();
    QCOMPARE(registerWrites(unit.plugged->model().requestLog()), expected);
    QCOMPARE(unit.plugged->model().registers(0x50, stored.size() + 1), stored + QByteArray(1, '\0'));
    char back[64];
    QVERIFY(unit.api->GetName(64, back));
    QCOMPARE(QByteArray(back), stored);
    QVERIFY(!unit.api->SetName(0, name.constData()));
    QVERIFY(!unit.api->SetName(size, nullptr));
}

void TestTessaryApi::outputFormatBitsKeepTheOthers_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("fiftyHz"); // which operation: Set50Hz or SetProgressive
    QTest::addColumn<bool>("value");
    QTest::addColumn<int>("after");
    // Bit 0x08 set means 59.94 Hz and clear means 50 Hz; bit 0x10 set means progressive. Choosing
    // 50 Hz on 0x18 thus clears 0x08 and leaves 0x10. The 0xE3 row has other bits set as well,
    // which must survive: 0xE3 with 0x10 added is 0xF3.
    QTest::newRow("50 Hz on 0x18") << 0x18 << true << true << 0x10;
    QTest::newRow("59.94 Hz on 0x10") << 0x10 << true << false << 0x18;
    QTest::newRow("interlaced on 0x18") << 0x18 << false << false << 0x08;
    QTest::newRow("progressive on 0xE3") << 0xE3 << false << true << 0xF3;
}

void TestTessaryApi::outputFormatBitsKeepTheOthers()
{
    QFETCH(int, before);
    QFETCH(bool, fiftyHz);
    QFETCH(bool, value);
    QFETCH(int, after);
    PluggedApi unit("model=4,serial=OF1");
    QVERIFY(unit.api);
    unit.plugged->model().setRegisters(0xD2, bytes({before}));
    QVERIFY(fiftyHz ? unit.api->Set50Hz(value) : unit.api->SetProgressive(value));
    QCOMPARE(unit.plugged->model().registers(0xD2, 1), bytes({after}));
    bool is50Hz = false, progressive = false;
    QVERIFY(unit.api->Get50Hz(&is50Hz));
    QVERIFY(unit.api->GetProgressive(&progressive));
    QCOMPARE(is50Hz, !(after & 0x08));
    QCOMPARE(progressive, bool(after & 0x10));
}

void TestTessaryApi::fpgaVersionAndModelValues()
{
    using namespace CVT::TessaryAPI;
    QCOMPARE(mapperForProduct(0xBD9E)->InputCount(), 16);
    QCOMPARE(mapperForProduct(0xBD9E)->OutputCount(), 18);
    QCOMPARE(mapperForProduct(0xBDD2)->InputCount(), 4);
    QCOMPARE(mapperForProduct(0xBDD2)->OutputCount(), 6);
    QVERIFY(!mapperForProduct(0x1234));

    PluggedApi unit("model=4,serial=FP1");
    QVERIFY(unit.api);
    // The 7 is a marker that neither outcome would produce. GetFpgaVersion writes the second
    // output only on a mismatch, setting it to 0, so a caller has to initialise it before the
    // call.
    int version = 0, matches = 7;
    QVERIFY(unit.api->GetFpgaVersion(&version, &matches));
    QCOMPARE(version, 0x0E);
    QCOMPARE(matches, 7); // left alone when it is the expected one
    unit.plugged->model().setRegisters(0x00, bytes({0x2A}));
    QVERIFY(unit.api->GetFpgaVersion(&version, &matches));
    QCOMPARE(version, 0x2A);
    QCOMPARE(matches, 0);
}

void TestTessaryApi::firmwareInformationMailbox_data()
{
    QTest::addColumn<int>("lag");
    QTest::addColumn<bool>("delivered");
    // The lag is the number of stale reads before the right echo appears. Five reads are allowed,
    // so a lag of 4 succeeds on the last of them and a lag of 5 fails.
    QTest::newRow("answers at once") << 0 << true;
    QTest::newRow("answers on the fifth read") << 4 << true;
    QTest::newRow("answers too late") << 5 << false;
}

void TestTessaryApi::slowMailboxFromItsFirstRead_data()
{
    QTest::addColumn<int>("lag");
    for (int lag = 1; lag <= 4; ++lag)
        QTest::newRow(qPrintable(QString("lag %1").arg(lag))) << lag;
}

void TestTessaryApi::slowMailboxFromItsFirstRead()
{
    // A mailbox never asked before starts at {0, 0}: its echo already names
    // index 0, so the stale 0 must not pass for the record's first byte.
    QFETCH(int, lag);
    // The lag is part of the unit's specification so that it applies from the very first read.
    // Setting it after a successful transfer would test a different starting echo.
    PluggedApi unit(QString("model=16,serial=FW2,mailbox-lag=%1").arg(lag));
    QVERIFY(unit.api);
    QByteArray record(72, '\0');
    // The bytes run from 0xA0 to 0xE7, so none is zero and a stale 0 taken for data cannot match
    // at any index.
    for (int i = 0; i < record.size(); ++i)
        record[i] = char(0xA0 + i);
    unit.plugged->model().setFirmwareRecord(record);
    QByteArray buffer(72, '\0');
    QVERIFY(unit.api->GetFirmwareInfoData(buffer.data(), 72));
    QCOMPARE(buffer, record);
    // And again, with the echo left at the last index.
    buffer.fill('\0');
    QVERIFY(unit.api->GetFirmwareInfoData(buffer.data(), 72));
    QCOMPARE(buffer, record);
}

void TestTessaryApi::firmwareInformationMailbox()
{
    QFETCH(int, lag);
    QFETCH(bool, delivered);
    PluggedApi unit("model=16,serial=FW1");
    QVERIFY(unit.api);
    uint8_t state = 0;
    QVERIFY(unit.api->GetFirmwareInfoState(&state));
    QCOMPARE(state, uint8_t(0));
    QByteArray record(72, '\0');
    for (int i = 0; i < record.size(); ++i)
        record[i] = char(0xFF - i); // the first byte's echo would match a stale 0xFF
    unit.plugged->model().setFirmwareRecord(record);
    QVERIFY(unit.api->GetFirmwareInfoState(&state));
    // The state is separate from the record's contents: the record's bytes run from 0xFF down to
    // 0xB8, and 'H' is not among them.
    QCOMPARE(state, uint8_t('H'));
    QByteArray buffer(72, '\0');
    // Besides checking an undelayed transfer, this leaves the echo at the last index, 71, which is
    // where the delayed transfer below has to start from.
    QVERIFY(unit.api->GetFirmwareInfoData(buffer.data(), 72));
    QCOMPARE(buffer, record);

    // A slow mailbox: its echo still names the last index for `lag` reads.
    Sim::UsbFaults faults;
    faults.mailboxLagReads = lag;
    unit.plugged->model().setFaults(faults);
    QTemporaryFile said;
    QVERIFY(said.open());
    // Standard output is diverted to the temporary file at descriptor level to capture what the
    // call prints. Flushing first keeps earlier text out of the file, and flushing again before
    // the restore puts the call's own text into it. No check stands between the two dup2 calls,
    // because a failing QVERIFY returns at once and would leave the output diverted.
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(said.handle(), 1);
    buffer.fill('\0');
    const bool ok = unit.api->GetFirmwareInfoData(buffer.data(), 72);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    QCOMPARE(ok, delivered);
    // The duplicated descriptor shares its file position with the temporary file, so after
    // printing the position is at the end and must be moved back before reading.
    said.seek(0);
    if (delivered) {
        QCOMPARE(buffer, record);
        QCOMPARE(said.readAll(), QByteArray());
    } else {
        QCOMPARE(said.readAll(), QByteArray("--- GetFirmwareInfoData: readRegisters not ready\n"));
    }
    QVERIFY(!unit.api->GetFirmwareInfoData(nullptr, 72));
    QVERIFY(!unit.api->GetFirmwareInfoData(buffer.data(), 0));
}

void TestTessaryApi::everyOperationFailsOnceTheUnitIsGone()
{
    // Built by hand instead of through PluggedApi because the test has to pull the unit out while
    // the chain is still running.
    auto *unit = UsbTest::bus()->addUnit(UsbTest::options("model=16,serial=GONE1"));
    QString error;
    QVERIFY(unit->plug(&error));
    ApiChain chain;
    ITessary *api = chain.waitForDevice();
    QVERIFY(api);
    api->AddRef(); // held past the removal, as a card holds it
    unit->unplug();
    // The chain drops its own reference when the removal message is handled, so an empty list
    // shows that the notifier has finished with the unit. From here on the reference taken above
    // is what keeps the object alive.
    QVERIFY(UsbTest::waitFor([&] { return chain.devices.empty(); }));
    bool ready = true;
    QVERIFY(!api->IsReady(&ready));
    // Outputs differ on failure: IsReady and ReadStatusDC overwrite theirs with false and 0, while
    // GetName and GetCurrentIpAddress leave the caller's buffer as it was.
    QVERIFY(!ready);
    char name[64] = "kept";
    QVERIFY(!api->GetName(64, name));
    QCOMPARE(QByteArray(name), QByteArray("kept"));
    uint8_t address[4] = {1, 2, 3, 4};
    QVERIFY(!api->GetCurrentIpAddress(address));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(address), 4), bytes({1, 2, 3, 4}));
    QVERIFY(!api->SetName(5, "name"));
    QVERIFY(!api->Set50Hz(true));
    QVERIFY(!api->HasSmartPanel());
    uint8_t status = 9;
    QVERIFY(!api->ReadStatusDC(&status));
    QCOMPARE(status, uint8_t(0));
    // Release returns the references that remain, so 0 shows that nobody else still held the
    // object. The pointer must not be used after this.
    QCOMPARE(api->Release(), 0);
}

TESSARY_USB_TEST_MAIN(TestTessaryApi, QGuiApplication)
#include "tst_tessaryapi.moc"
