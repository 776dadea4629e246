// The package and information-record layouts pinned byte by byte: the bytes
// here are spelled out by hand, so a wrong field table in the program shows up
// as a difference even where its reader and writer agree with each other.

#include "firmwareinforecord.h"
#include "firmwarepackagelayout.h"
#include "firmwarepackagewriter.h"
#include "packagefixture.h"

#include "tessaryxmegafirmware.h"

#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {

// A digest of zeros (the parser does not judge it) and one stored section:
// image 2 on chip 1 at 0x00102030, version 0x0A0B0C0D, the data "DATA".
QByteArray goodPackage()
{
    // The digest takes bytes 0x00 to 0x1F, so the section starts at 0x20: its length sits at 0x28,
    // the header length at 0x2C, the compression at 0x2E, the uncompressed size at 0x30 and the
    // version at 0x34. The record starts at 0x38 and the data at 0x50, so the file ends at 0x54.
    // The section length 0x34 is 48 header bytes plus 4 data bytes. The fault rows patch these
    // positions by number, so a change of layout here moves their expected offsets too.
    return QByteArray(32, '\0')
           + QByteArray::fromHex("BDBD 000000000000 00000034 0030 00 00 00000004 0A0B0C0D"
                                 "0000 0018 00102030 01 02 0001 1EDBBD9E 0000000000000000"
                                 "44415441");
}

const uint8_t *bytes(const QByteArray &data)
{
    // The pointer leads into the array's own storage, so the array has to stay alive and unchanged
    // while it is used.
    return reinterpret_cast<const uint8_t *>(data.constData());
}

} // namespace

class tst_FirmwarePackageLayout : public QObject {
    Q_OBJECT

private slots:
    void readsEveryField();
    void faultsNameTheirOffset_data();
    void faultsNameTheirOffset();
    void fileOver4GiBIsRefusedUnread();
    void writerLaysOutSections();
    void fixtureLaysOutSections();
    void informationRecordBytes();
};

void tst_FirmwarePackageLayout::readsEveryField()
{
    const QByteArray file = goodPackage();
    FirmwarePackageLayout layout;
    QVERIFY2(layout.parse(bytes(file), size_t(file.size())), qPrintable(layout.errorString()));
    QCOMPARE(layout.sections().size(), size_t(1));
    const FirmwareSectionHeader &s = layout.sections()[0];
    QCOMPARE(s.fileOffset, size_t(0x20));
    QCOMPARE(s.sectionLength, 0x34u);
    QCOMPARE(s.headerLength, uint16_t(48));
    QCOMPARE(s.compression, uint8_t(0));
    QCOMPARE(s.flags, uint8_t(0));
    QCOMPARE(s.uncompressedSize, 4u);
    QCOMPARE(s.imageVersion, 0x0A0B0C0Du);
    // Offsets count from the start of the file, digest included: 0x20 + 48 = 0x50. The data length
    // is what the header leaves of the section, 52 - 48 = 4.
    QCOMPARE(s.dataOffset(), size_t(0x50));
    QCOMPARE(s.dataLength(), 4u);
    QCOMPARE(s.targets.size(), size_t(1));
    const FirmwareTargetRecord &t = s.targets[0];
    // The first record follows the 24 fixed bytes of the section header: 0x20 + 24 = 0x38.
    QCOMPARE(t.fileOffset, size_t(0x38));
    QCOMPARE(t.recordLength, uint16_t(24));
    QCOMPARE(t.offset, 0x00102030u);
    QCOMPARE(t.chip, uint8_t(1));
    QCOMPARE(t.imageId, uint8_t(2));
    QCOMPARE(t.targetKind, uint16_t(1));
    QCOMPARE(t.chipId, 0x1EDBBD9Eu);
}

void tst_FirmwarePackageLayout::faultsNameTheirOffset_data()
{
    // A cut or patchAt of -1 leaves that step out. The last column, whole, counts the sections
    // read completely before the fault.
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("patchAt");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QByteArray>("append");
    QTest::addColumn<qulonglong>("offset");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("whole");

    const auto row = [](const char *name, int cut, int patchAt, const char *patch, const char *append,
                        qulonglong offset, const char *message, int whole = 0) {
        QTest::newRow(name) << cut << patchAt << QByteArray::fromHex(patch) << QByteArray::fromHex(append) << offset
                            << QString::fromLatin1(message) << whole;
    };
    row("header cut off", 42, -1, "", "", 0x20,
        "section header at 0x20 is cut off by the end of the file (10 bytes of 24)");
    row("magic", -1, 0x20, "BDBC", "", 0x20, "section at 0x20 has magic 0xBDBC, not 0xBDBD");
    // 0x002F is 47, one below the 24 fixed bytes plus one full record of 24.
    row("header length below 48", -1, 0x2C, "002F", "", 0x2C, "section at 0x20 has a header length of 47, below 48");
    // With both lengths at 48 no data would be left. The fault is reported at the section length,
    // 0x28, not at the header length beside it.
    row("header length not below section length", -1, 0x28, "00000030", "", 0x28,
        "section at 0x20 has a header length of 48, not below its section length 48");
    row("compression", -1, 0x2E, "02", "", 0x2E, "section at 0x20 has unknown compression 2");
    row("more data than uncompressed", -1, 0x30, "00000003", "", 0x30,
        "section at 0x20 holds 4 data bytes, more than its uncompressed size 3");
    // Stored data has to match its claimed size exactly: 4 bytes against a claim of 3 and 4
    // against 5 are both faults, each with its own message.
    row("stored size mismatch", -1, 0x30, "00000005", "", 0x30,
        "stored section at 0x20 holds 4 data bytes but claims 5");
    // The patch runs over three fields: compression becomes 1, flags stay 0 and the size becomes
    // 0x10000000. The fault has to name the size at 0x30, not 0x2E where the patch begins.
    row("compressed size impossible", -1, 0x2E, "01 00 10000000", "", 0x30,
        "compressed section at 0x20 claims an impossible uncompressed size 268435456 for 4 bytes of data");
    // Marked as compressed with a size of 4096, the 256 - 48 = 208 bytes of data are plausible, so
    // only the end is wrong: 0x20 + 0x100 = 0x120, beyond 0x54.
    row("section past the end", -1, 0x28, "00000100 0030 01 00 00001000", "", 0x28,
        "section at 0x20 is 256 bytes long and runs past the end of the file at 0x54");
    row("record length 15", -1, 0x3A, "000F", "", 0x3A, "target record at 0x38 has length 15, not 16 to 24");
    row("record length 25", -1, 0x3A, "0019", "", 0x3A, "target record at 0x38 has length 25, not 16 to 24");
    row("target kind 3", -1, 0x42, "0003", "", 0x42, "target record at 0x38 has target kind 3, not below 3");
    // A 16-byte record leaves the next one 12 bytes before the end of the file.
    row("record cut off", -1, 0x3A, "0010", "", 0x48, "target record at 0x48 is cut off by the end of the file");
    // The appended 24-byte header with magic 0 stands directly behind the good section, which
    // therefore counts as whole.
    row("second section broken", -1, -1, "", "0000 000000000000 00000034 0030 00 00 00000004 00000000", 0x54,
        "section at 0x54 has magic 0x0, not 0xBDBD", 1);
}

void tst_FirmwarePackageLayout::faultsNameTheirOffset()
{
    QFETCH(int, cut);
    QFETCH(int, patchAt);
    QFETCH(QByteArray, patch);
    QFETCH(QByteArray, append);
    QFETCH(qulonglong, offset);
    QFETCH(QString, message);
    QFETCH(int, whole);
    QByteArray file = goodPackage();
    // As many bytes are replaced as the patch holds, so everything behind it keeps its offset.
    if (patchAt >= 0)
        file.replace(patchAt, patch.size(), patch);
    if (cut >= 0)
        file.truncate(cut);
    file.append(append);
    FirmwarePackageLayout layout;
    QVERIFY(!layout.parse(bytes(file), size_t(file.size())));
    QCOMPARE(layout.errorString(), message);
    QCOMPARE(qulonglong(layout.errorOffset()), offset);
    // A fault anywhere empties sections(), even of those that parsed well before it; they can be
    // seen only through sectionsBeforeFault().
    QVERIFY(layout.sections().empty());
    QCOMPARE(layout.sectionsBeforeFault().size(), size_t(whole));
}

void tst_FirmwarePackageLayout::fileOver4GiBIsRefusedUnread()
{
    // Only the size is judged; not one byte of the claimed size is touched.
    const QByteArray file = goodPackage();
    FirmwarePackageLayout layout;
    // 0x100000000 is 2^32, the first size that does not fit in 32 bits. Only 84 bytes stand behind
    // the pointer, so a parser that trusted the size would read outside the array.
    QVERIFY(!layout.parse(bytes(file), size_t(0x100000000ull)));
    QCOMPARE(layout.errorString(), QStringLiteral("the file is larger than 4 GiB"));
    QCOMPARE(layout.errorOffset(), size_t(0));
}

// The bytes tessary-pack writes, apart from the digest.
void tst_FirmwarePackageLayout::writerLaysOutSections()
{
    FirmwarePackageImage image;
    image.chip = 1;
    image.offset = 0x00102030;
    image.imageId = 2;
    image.imageVersion = 0x0A0B0C0D;
    image.data = "DATA";
    QByteArray package;
    QString error;
    // One image goes in and three sections come out: the image, the release version and the sample
    // mark. The first has to equal the section of goodPackage(), including the full chip id,
    // though only 0xBD9E is passed in.
    QVERIFY2(FirmwarePackageWriter::build(0xBD9E, {image}, "2.1.1", Fixture::testPrefix(), package, error),
             qPrintable(error));
    // The section length 0x40 is 48 + 16, because the five characters of the release are filled up
    // with zeros to 16 bytes.
    const QByteArray release = QByteArray::fromHex("BDBD 000000000000 00000040 0030 00 02 00000010 00000000"
                                                   "0000 0018 00000000 00 00 0001 1EDBBD9E 0000000000000000")
                               + QByteArray("2.1.1").leftJustified(16, '\0');
    // Then the mark of a sample: a kind-2 section, which never reaches a unit.
    const QByteArray markText(FirmwarePackageLayout::SampleMark);
    // Both lengths depend on the mark's text, so four zero bytes hold the place of each. They are
    // filled in below, high byte first: the section length at byte 8 of the section and the
    // uncompressed size at byte 16.
    QByteArray mark = QByteArray::fromHex("BDBD 000000000000") + QByteArray(4, '\0') + QByteArray::fromHex("0030 00 02")
                      + QByteArray(4, '\0')
                      + QByteArray::fromHex("00000000 0000 0018 00000000 00 00 0001 1EDBBD9E 0000000000000000")
                      + markText;
    qToBigEndian<quint32>(quint32(48 + markText.size()), reinterpret_cast<uchar *>(mark.data()) + 8);
    qToBigEndian<quint32>(quint32(markText.size()), reinterpret_cast<uchar *>(mark.data()) + 16);
    QCOMPARE(package.mid(32).toHex(' '), (goodPackage().mid(32) + release + mark).toHex(' '));
    // The reader tells a sample from a package without the mark.
    QVERIFY(TessaryXmegaFirmware(0xBD9E, false, package, Fixture::testPrefix()).isSample());
    QVERIFY(TessaryXmegaFirmware(0xBD9E, true, package, QByteArray()).isSample());
    const TessaryXmegaFirmware unmarked(0xBD9E, true, goodPackage(), QByteArray());
    // Checked first, so that the missing mark is reported for a package that did load and not for
    // an empty one.
    QVERIFY(!unmarked.isEmpty());
    QVERIFY(!unmarked.isSample());
    // The byte comparison skipped the first 32 bytes, so the digest is checked here, with the
    // prefix the package was built with.
    QVERIFY(FirmwarePackageLayout::digestMatches(Fixture::testPrefix(), bytes(package), size_t(package.size())));
}

// The tests' own packages have the same layout, down to records shorter than 24 bytes.
void tst_FirmwarePackageLayout::fixtureLaysOutSections()
{
    Fixture::Section s = Fixture::image(2, 0x0A0B0C0D, 1, 0x00102030);
    // image() supplies 64 + 2 = 66 data bytes for image 2; they give way to the four bytes
    // goodPackage() holds.
    s.data = "DATA";
    QCOMPARE(Fixture::package({s}).mid(32).toHex(' '), goodPackage().mid(32).toHex(' '));

    // From here the fields contradict each other on purpose: the header length is set to 0x0102,
    // or 258, while the header really takes 24 + 16 + 20 = 60 bytes. The fixture has to write such
    // values as they are set, or it could not build faulty packages.
    s.magic = 0x1234;
    s.flags = 3;
    s.compression = 1;
    s.uncompressedSize = 0x01020304;
    s.targets[0].recordLength = 16;
    s.targets[0].targetKind = 2;
    s.targets.push_back(Fixture::Target());
    s.targets[1].recordLength = 20;
    s.targets[1].chipId = 0x55667788;
    s.headerLength = 0x0102;
    s.sectionLength = 0x0A0B0C0D;
    // The record length decides how many zero bytes follow the chip id: none for a length of 16,
    // four for a length of 20.
    const QByteArray expected = QByteArray::fromHex("1234 000000000000 0A0B0C0D 0102 01 03 01020304 0A0B0C0D"
                                                    "0000 0010 00102030 01 02 0002 1EDBBD9E"
                                                    "0000 0014 00000000 00 01 0001 55667788 00000000"
                                                    "44415441");
    QCOMPARE(Fixture::package({s}).mid(32).toHex(' '), expected.toHex(' '));
}

void tst_FirmwarePackageLayout::informationRecordBytes()
{
    FirmwareInfoRecord record;
    record.magic = FirmwareInfoRecord::Magic;
    record.entryCount = 2;
    record.reserved[1] = 0x5A;
    // Five characters are copied without a terminator, so the other eleven bytes must already be
    // zero. Reading the version back as a C string below depends on that too.
    std::memcpy(record.releaseVersion, "2.1.1", 5);
    record.entries[0] = {1, 0, {0, 0}, 0x02000000, 0x00020101};
    record.entries[1] = {2, 3, {0x11, 0x22}, 0x00400000, 0xA0B0C0D0};
    // Unlike the package, this record stores its numbers low byte first: the offset 0x02000000
    // becomes 00 00 00 02 and the version 0x00020101 becomes 01 01 02 00. A head of 24 bytes and
    // four entries of 12 make 72 bytes, with the two unused entries zero.
    const QByteArray expected = QByteArray::fromHex("EDABEDAB 02 005A00") + QByteArray("2.1.1").leftJustified(16, '\0')
                                + QByteArray::fromHex("01 00 0000 00000002 01010200"
                                                      "02 03 1122 00004000 D0C0B0A0")
                                + QByteArray(24, '\0');
    uint8_t out[FirmwareInfoRecord::Size];
    record.toBytes(out);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex(' '), expected.toHex(' '));

    FirmwareInfoRecord read;
    QVERIFY(FirmwareInfoRecord::fromBytes(bytes(expected), size_t(expected.size()), read));
    QCOMPARE(read.magic, FirmwareInfoRecord::Magic);
    QCOMPARE(read.entryCount, uint8_t(2));
    QCOMPARE(read.reserved[1], uint8_t(0x5A));
    QCOMPARE(QByteArray(read.releaseVersion), QByteArray("2.1.1"));
    QCOMPARE(read.entries[1].chip, uint8_t(3));
    QCOMPARE(read.entries[1].reserved[1], uint8_t(0x22));
    QCOMPARE(read.entries[1].offset, 0x00400000u);
    QCOMPARE(read.entries[1].imageVersion, 0xA0B0C0D0u);
    // One byte short of the full record, 71 instead of 72, has to be refused.
    QVERIFY(!FirmwareInfoRecord::fromBytes(bytes(expected), size_t(expected.size() - 1), read));
}

QTEST_GUILESS_MAIN(tst_FirmwarePackageLayout)
#include "tst_firmwarepackagelayout.moc"
