#include "firmwarepackagewriter.h"
#include "packagefixture.h"
#include "tessaryxmegafirmware.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Fixture;

class tst_TessaryXmegaFirmware : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writtenPackageReadsBack();
    void incompressibleImageIsStored();
    void packageEdgeCases_data();
    void packageEdgeCases();
    void informationRecordIsLastItem_data();
    void informationRecordIsLastItem();
    void internalVersionsAndMatchesImage();
    void unitCurrent_data();
    void unitCurrent();
    void brokenFilesGiveEmptyPackage_data();
    void brokenFilesGiveEmptyPackage();
    void inflateFailureReportsNoData();
    void missingFileAndUnknownProduct();
    void packageSearch();

private:
    // The default product is the 16-input model, which image() also produces sections for unless
    // told otherwise.
    std::unique_ptr<TessaryXmegaFirmware> read(const QByteArray &file, bool headersOnly, uint16_t product = 0xBD9E);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void tst_TessaryXmegaFirmware::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Returns null if the content could not be written in full. Path and prefix are passed explicitly,
// so neither the package search nor the program's own key takes part.
std::unique_ptr<TessaryXmegaFirmware> tst_TessaryXmegaFirmware::read(const QByteArray &content, bool headersOnly,
                                                                     uint16_t product)
{
    const QString path = m_dir.filePath(QStringLiteral("package-%1.bin").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return nullptr;
    // The file is closed first so that everything written is on disk when the reader opens it.
    file.close();
    return std::make_unique<TessaryXmegaFirmware>(product, headersOnly, path, testPrefix());
}

void tst_TessaryXmegaFirmware::writtenPackageReadsBack()
{
    QByteArray fpga(200000, '\0');
    for (int i = 0; i < fpga.size(); ++i)
        fpga[i] = char((i * 7) ^ (i >> 9));
    const QByteArray app(3000, 'a');
    std::vector<FirmwarePackageImage> images(2);
    images[0] = {0, 0x0, 1, 0x00010203, true, fpga};
    images[1] = {1, 0x100000, 2, 0xA0B0C0D0, false, app};
    QByteArray bytes;
    QString error;
    QVERIFY2(FirmwarePackageWriter::build(0xBDD2, images, "3.0.7", testPrefix(), bytes, error), qPrintable(error));

    auto fw = read(bytes, false, 0xBDD2);
    QVERIFY2(!fw->isEmpty(), qPrintable(fw->errorString()));
    QCOMPARE(fw->GetItemCount(), 3);
    QCOMPARE(fw->GetItemSize(0), uint32_t(fpga.size()));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(fw->GetItemData(0)), fpga.size()), fpga);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(fw->GetItemData(1)), app.size()), app);
    QCOMPARE(fw->GetItemChip(1), uint8_t(1));
    QCOMPARE(fw->GetItemOffset(1), 0x100000u);
    QCOMPARE(fw->GetItemOffset(2), 0x710000u);
    // The release text the writer put into a kind-2 section is never read.
    QCOMPARE(fw->GetReleaseVersion(), QStringLiteral("2.1.1"));
    QCOMPARE(fw->internalVersionsText(), QByteArray("01:00:00000000:00010203-02:01:00100000:A0B0C0D0"));

    // Read from memory, the items are the package's own bytes: whatever the
    // caller then does with its copy leaves them as they were.
    QByteArray callers(bytes.constData(), bytes.size());
    TessaryXmegaFirmware inMemory(0xBDD2, false, callers, testPrefix());
    callers.fill('\0');
    callers.clear();
    QVERIFY2(!inMemory.isEmpty(), qPrintable(inMemory.errorString()));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(inMemory.GetItemData(0)), fpga.size()), fpga);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(inMemory.GetItemData(1)), app.size()), app);

    // The other model finds nothing of its own in it.
    QVERIFY(read(bytes, false, 0xBD9E)->isEmpty());
}

// Data that compression would make larger is stored instead, so the package
// stays readable.
void tst_TessaryXmegaFirmware::incompressibleImageIsStored()
{
    QByteArray noise(100, '\0');
    // Unsigned multiplication wraps without undefined behaviour, so the same irregular bytes come
    // out on every run and platform.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    std::vector<FirmwarePackageImage> images(1);
    // Compression is asked for in both images. A compressed stream for a single byte is longer
    // than that byte, so the writer has to fall back to storing it.
    images[0] = {0, 0x0, 1, 0x00010203, true, QByteArray(1, 'x')};
    images.push_back({0, 0x1000, 2, 0x00010204, true, noise});
    QByteArray bytes;
    QString error;
    QVERIFY2(FirmwarePackageWriter::build(0xBDD2, images, "3.0.7", testPrefix(), bytes, error), qPrintable(error));
    auto fw = read(bytes, false, 0xBDD2);
    QVERIFY2(!fw->isEmpty(), qPrintable(fw->errorString()));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(fw->GetItemData(0)), 1), QByteArray(1, 'x'));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(fw->GetItemData(1)), noise.size()), noise);
}

void tst_TessaryXmegaFirmware::packageEdgeCases_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("product");
    QTest::addColumn<bool>("headersOnly");
    // The item count includes the information record, the version text doesn't: one image gives 2
    // items and one entry.
    QTest::addColumn<int>("items");
    QTest::addColumn<QByteArray>("versions");

    // The low 16 bits of a record's chip id select the product: 0x1EDBBD9E belongs to 0xBD9E. Two
    // of the three sections are that model's, one is 0xBDD2's.
    const QByteArray twoModels = package(
        {image(1, 0x11, 0, 0, 0x1EDBBD9E), image(1, 0x22, 0, 0, 0x1EDBBDD2), image(2, 0x33, 1, 0x10000, 0x1EDBBD9E)});
    QTest::newRow("16-input model lists its own sections")
        << twoModels << 0xBD9E << false << 3 << QByteArray("01:00:00000000:00000011-02:01:00010000:00000033");
    QTest::newRow("4-input model lists its own section")
        << twoModels << 0xBDD2 << false << 2 << QByteArray("01:00:00000000:00000022");

    QByteArray wrongDigest = package({image(1, 0x11)});
    // The first 32 bytes of a file are its digest, so this flips one bit there and leaves the
    // sections intact.
    wrongDigest[5] = char(wrongDigest[5] ^ 0x40);
    QTest::newRow("wrong digest: empty") << wrongDigest << 0xBD9E << false << 0 << QByteArray();
    // Reading headers only skips the digest comparison, so the same file is refused or accepted
    // depending on the mode.
    QTest::newRow("wrong digest, headers only: still parsed")
        << wrongDigest << 0xBD9E << true << 2 << QByteArray("01:00:00000000:00000011");
    // The file agrees with its own digest, but that was computed with a prefix other than the one
    // read() passes.
    QTest::newRow("other prefix: empty") << package({image(1, 0x11)}, QByteArray(20, 'x')) << 0xBD9E << false << 0
                                         << QByteArray();

    // The only record that names this model is of target kind 2.
    Section kind2Target = image(1, 0x11);
    kind2Target.targets[0].targetKind = 2;
    QTest::newRow("record of another target kind is not selected")
        << package({kind2Target, image(2, 0x22)}) << 0xBD9E << false << 2 << QByteArray("02:00:00000000:00000022");

    // First record is the other model's, second this model's: the second selects.
    Section secondRecord = image(3, 0x44, 2, 0x20000, 0x1EDBBDD2);
    // Id, chip and offset come from the matching record, giving 05:01:00030000, while the version
    // 0x44 belongs to the section and is the same for either record.
    Target mine;
    mine.chip = 1;
    mine.imageId = 5;
    mine.offset = 0x30000;
    secondRecord.targets.push_back(mine);
    QTest::newRow("first matching record supplies chip, offset, id")
        << package({secondRecord}) << 0xBD9E << false << 2 << QByteArray("05:01:00030000:00000044");

    Section setApart = image(2, 0x99);
    setApart.flags = 2;
    QTest::newRow("kind-2 section is neither item nor entry")
        << package({image(1, 0x11), setApart}) << 0xBD9E << false << 2 << QByteArray("01:00:00000000:00000011");
    Section kindOne = image(2, 0x99);
    kindOne.flags = 3; // bit 0 wins: kind 1
    QTest::newRow("kind-1 section is an entry") << package({image(1, 0x11), kindOne}) << 0xBD9E << false << 3
                                                << QByteArray("01:00:00000000:00000011-02:00:00000000:00000099");

    // The information record has room for four entries. The fifth image is still an item to
    // upload, 5 + 1 = 6, but appears in neither the record nor the version text.
    std::vector<Section> five;
    for (uint8_t id = 1; id <= 5; ++id)
        five.push_back(image(id, id));
    QTest::newRow("five sections: five items and the record, four entries")
        << package(five) << 0xBD9E << false << 6
        << QByteArray("01:00:00000000:00000001-02:00:00000000:00000002-03:00:00000000:00000003-"
                      "04:00:00000000:00000004");

    // A 16-byte record is still read as 24 bytes: the file must reach 24 bytes
    // past its start, here into the 8 data bytes after the header.
    Section shortRecord = image(1, 0x11);
    shortRecord.targets = {Target(), Target()};
    // The first record is turned over to the other model, so the match has to come from the short
    // second one.
    shortRecord.targets[0].chipId = 0x1EDBBDD2;
    shortRecord.targets[1].recordLength = 16;
    shortRecord.data = QByteArray(8, 'z');
    QTest::newRow("16-byte record read as 24 bytes, file long enough")
        << package({shortRecord}) << 0xBD9E << false << 2 << QByteArray("01:00:00000000:00000011");
    // 16 bytes of record and 7 of data are 23, one short of the 24 that are read.
    shortRecord.data = QByteArray(7, 'z');
    QTest::newRow("16-byte record read as 24 bytes, file one byte short")
        << package({shortRecord}) << 0xBD9E << false << 0 << QByteArray();
    // 72 bytes are the digest and 40 bytes more, which doesn't complete the first 48-byte section
    // header.
    QTest::newRow("file of 72 bytes is too short for a full read")
        << package({image(1, 0x11)}).left(72) << 0xBD9E << false << 0 << QByteArray();
}

void tst_TessaryXmegaFirmware::packageEdgeCases()
{
    QFETCH(QByteArray, file);
    QFETCH(int, product);
    QFETCH(bool, headersOnly);
    QFETCH(int, items);
    QFETCH(QByteArray, versions);

    auto fw = read(file, headersOnly, uint16_t(product));
    QCOMPARE(fw->GetItemCount(), items);
    QCOMPARE(fw->internalVersionsText(), versions);
    // This holds for the empty packages too, because a package without images matches any text.
    QCOMPARE(fw->MatchesInternalVersions(versions.constData()), true);
    if (items > 0) {
        QCOMPARE(fw->GetReleaseVersion(), QStringLiteral("2.1.1"));
        // Six items are five images and the record, and min(5, 4) gives the four entries; with two
        // items it is one.
        QCOMPARE(fw->Info().entryCount, uint8_t(qMin(items - 1, 4)));
        QVERIFY(!fw->MatchesInternalVersions("01:00:00000000:00000000"));
    } else {
        QVERIFY(!fw->errorString().isEmpty());
        QCOMPARE(fw->GetReleaseVersion(), QString());
    }
}

void tst_TessaryXmegaFirmware::informationRecordIsLastItem_data()
{
    // The two models keep the information record at different offsets, so the offset follows from
    // the product and not from the file.
    QTest::addColumn<int>("product");
    QTest::addColumn<uint32_t>("infoOffset");
    QTest::newRow("16-input model") << 0xBD9E << 0x3BC0000u;
    QTest::newRow("4-input model") << 0xBDD2 << 0x710000u;
}

void tst_TessaryXmegaFirmware::informationRecordIsLastItem()
{
    QFETCH(int, product);
    QFETCH(uint32_t, infoOffset);
    const uint32_t chipId = 0x1EDB0000u + uint32_t(product);
    auto fw = read(package({image(1, 1, 0, 0, chipId), image(2, 2, 1, 0x1000, chipId), image(3, 3, 2, 0x2000, chipId)}),
                   false, uint16_t(product));
    // Three images take the indices 0 to 2, which puts the record at 3.
    QCOMPARE(fw->GetItemCount(), 4);
    QCOMPARE(fw->GetItemSize(3), 72u);
    QCOMPARE(fw->GetItemChip(3), uint8_t(0));
    QCOMPARE(fw->GetItemOffset(3), infoOffset);
    FirmwareInfoRecord record;
    // The item's bytes are parsed back, which checks the layout that would be sent to a unit and
    // not just the object in memory.
    QVERIFY(FirmwareInfoRecord::fromBytes(fw->GetItemData(3), 72, record));
    QCOMPARE(record.magic, 0xABEDABEDu);
    QCOMPARE(record.entryCount, uint8_t(3));
    QCOMPARE(QByteArray(record.releaseVersion), QByteArray("2.1.1"));
    QCOMPARE(record.entries[2].offset, 0x2000u);
    // Beyond the last item there is nothing.
    QCOMPARE(fw->GetItemData(4), static_cast<const uint8_t *>(nullptr));
    // An index past the end or below zero yields zero and causes no error, so a caller can't tell
    // it from an empty item by the size alone.
    QCOMPARE(fw->GetItemSize(4), 0u);
    QCOMPARE(fw->GetItemOffset(4), 0u);
    QCOMPARE(fw->GetItemSize(-1), 0u);
}

void tst_TessaryXmegaFirmware::internalVersionsAndMatchesImage()
{
    auto fw = read(package({image(1, 0x00010203, 0, 0), image(2, 0xA0B0C0D0, 1, 0x100000)}), true);
    // One entry takes 23 characters. Four of them with three hyphens make 95, so 96 bytes hold the
    // longest text and its terminator.
    char buffer[96];
    QVERIFY(fw->GetInternalVersions(buffer, sizeof buffer));
    QCOMPARE(QByteArray(buffer), QByteArray("01:00:00000000:00010203-02:01:00100000:A0B0C0D0"));
    // A short buffer gets a cut, terminated text rather than an overrun.
    char small[10];
    // Ten bytes leave nine characters beside the terminator. The call still returns true, so the
    // result doesn't reveal that the text was cut.
    QVERIFY(fw->GetInternalVersions(small, sizeof small));
    QCOMPARE(QByteArray(small), QByteArray("01:00:000"));
    // With size 0 there isn't even room for the terminator, and the call fails.
    QVERIFY(!fw->GetInternalVersions(buffer, 0));

    // 7 is an index this package can't produce, so the checks below prove that the position was
    // written.
    int position = 7;
    QVERIFY(fw->MatchesImage(2, 0xA0B0C0D0, 1, 0x100000, &position));
    QCOMPARE(position, 1);
    // The position is found by image id and set even when the rest differs: here the version is
    // off by one, but image 2 is still at index 1. Just an unknown id gives -1.
    QVERIFY(!fw->MatchesImage(2, 0xA0B0C0D1, 1, 0x100000, &position));
    QCOMPARE(position, 1);
    QVERIFY(!fw->MatchesImage(9, 0, 0, 0, &position));
    QCOMPARE(position, -1);
    // The texts are compared as they are, not as numbers: small letters in one version are enough
    // for a mismatch.
    QVERIFY(!fw->MatchesInternalVersions("01:00:00000000:00010203-02:01:00100000:a0b0c0d0"));
}

void tst_TessaryXmegaFirmware::unitCurrent_data()
{
    QTest::addColumn<uint32_t>("magic");
    QTest::addColumn<int>("entryCount");
    QTest::addColumn<uint32_t>("secondVersion");
    QTest::addColumn<bool>("current");
    QTest::newRow("same images") << 0xABEDABEDu << 2 << 0x22u << true;
    QTest::newRow("one image older") << 0xABEDABEDu << 2 << 0x21u << false;
    // The one image the unit names is current, but a record that doesn't cover every package image
    // can't count as current.
    QTest::newRow("unit lists fewer images") << 0xABEDABEDu << 1 << 0x22u << false;
    QTest::newRow("record without magic") << 0u << 2 << 0x22u << false;
    // 200 fits the one-byte count but is far beyond the four entries a record holds, so it has to
    // be turned down before entries are compared.
    QTest::newRow("forged entry count") << 0xABEDABEDu << 200 << 0x22u << false;
}

void tst_TessaryXmegaFirmware::unitCurrent()
{
    QFETCH(uint32_t, magic);
    QFETCH(int, entryCount);
    QFETCH(uint32_t, secondVersion);
    QFETCH(bool, current);
    auto fw = read(package({image(1, 0x11, 0, 0), image(2, 0x22, 1, 0x8000)}), true);
    // Starting from the package's own record means that a row fails on account of the one field it
    // changes.
    FirmwareInfoRecord unit = fw->Info();
    unit.magic = magic;
    unit.entryCount = uint8_t(entryCount);
    unit.entries[1].imageVersion = secondVersion;
    QCOMPARE(fw->IsUnitCurrent(unit), current);
}

void tst_TessaryXmegaFirmware::brokenFilesGiveEmptyPackage_data()
{
    QTest::addColumn<QByteArray>("file");
    // The valid starting point for the cut files: a stored section followed by a compressed one.
    const QByteArray good = package({image(1, 0x11), compressed(QByteArray(4000, 'c'), 2)});
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("digest only") << good.left(32);
    // The digest takes 32 bytes, so 8 bytes of the 48-byte header are left. At 100 bytes the
    // header is whole and the data breaks off after 20.
    QTest::newRow("cut inside the first header") << good.left(40);
    QTest::newRow("cut inside the first data") << good.left(100);
    QTest::newRow("cut inside the last data") << good.left(good.size() - 1);
    // The sections have to end exactly where the file ends; ten spare zero bytes are not taken as
    // padding.
    QTest::newRow("trailing bytes after the last section") << good + QByteArray(10, '\0');

    // Builds a package of one valid section with a single change, so that its rejection can be put
    // down to that change. The lambdas in the rows capture nothing, which is why they convert to a
    // plain function pointer.
    const auto one = [](void (*change)(Section &)) {
        Section s = image(1, 0x11);
        change(s);
        return package({s});
    };
    QTest::newRow("bad magic") << one([](Section &s) { s.magic = 0xBDBC; });
    QTest::newRow("section length forged huge") << one([](Section &s) { s.sectionLength = 0xFFFFFFFF; });
    QTest::newRow("section length equal to header") << one([](Section &s) { s.sectionLength = 48; });
    // A reader that steps from section to section by this length would never get past a zero.
    QTest::newRow("section length zero") << one([](Section &s) { s.sectionLength = 0; });
    QTest::newRow("header length below 48") << one([](Section &s) { s.headerLength = 47; });
    QTest::newRow("header length forged to 0xFFFF") << one([](Section &s) { s.headerLength = 0xFFFF; });
    QTest::newRow("compression 2") << one([](Section &s) { s.compression = 2; });
    QTest::newRow("uncompressed size below data") << one([](Section &s) { s.uncompressedSize = 10; });
    // For stored data the two sizes have to agree, so a claim of nearly 2 GiB is refused instead
    // of being handed out as the item's size.
    QTest::newRow("stored section claiming more than it holds")
        << one([](Section &s) { s.uncompressedSize = 0x7FFFFFFF; });
    // Refused from the header alone, as the headers-only pass confirms, and so before any buffer
    // of that size is needed.
    QTest::newRow("compressed size forged to 4 GiB") << one([](Section &s) {
        s = compressed(QByteArray(100, 'x'));
        s.uncompressedSize = 0xFFFFFFF0;
    });
    // 16 and 24 are record lengths the edge cases above accept; 15 and 25 lie just outside, and 0
    // would not lead on to a next record.
    QTest::newRow("record length 15") << one([](Section &s) { s.targets[0].recordLength = 15; });
    QTest::newRow("record length 25") << one([](Section &s) { s.targets[0].recordLength = 25; });
    QTest::newRow("record length 0") << one([](Section &s) { s.targets[0].recordLength = 0; });
    QTest::newRow("target kind 3") << one([](Section &s) { s.targets[0].targetKind = 3; });
    QTest::newRow("no record names this model") << one([](Section &s) { s.targets[0].chipId = 0x1EDBBDD2; });
    QTest::newRow("only a kind-2 section") << one([](Section &s) { s.flags = 2; });

    QByteArray noise(5000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    QTest::newRow("noise") << noise;
    // A second, broken section spoils the whole package: nothing partial is kept.
    Section broken = image(2, 0x22);
    broken.compression = 7;
    QTest::newRow("good section then broken one") << package({image(1, 0x11), broken});
}

void tst_TessaryXmegaFirmware::brokenFilesGiveEmptyPackage()
{
    QFETCH(QByteArray, file);
    // Broken files stay broken whether or not the digest is checked.
    QByteArray redigested = file;
    // A file shorter than 32 bytes has no complete digest to replace and is used as it is.
    if (redigested.size() >= 32) {
        const QByteArray d = FirmwarePackageLayout::computeDigest(
            testPrefix(), reinterpret_cast<const uint8_t *>(redigested.constData()), size_t(redigested.size()));
        // With a fitting digest the full read gets as far as the sections. Otherwise the digest
        // check would reject the file first and the damage named by the row would go untested.
        redigested.replace(0, 32, d);
    }
    // The headers-only pass shows that the structure checks don't depend on the digest or on
    // unpacking the data.
    for (bool headersOnly : {false, true}) {
        auto fw = read(redigested, headersOnly);
        QVERIFY(fw->isEmpty());
        QCOMPARE(fw->GetItemCount(), 0);
        QCOMPARE(fw->GetItemData(0), static_cast<const uint8_t *>(nullptr));
        QCOMPARE(fw->GetItemSize(0), 0u);
        QCOMPARE(fw->GetReleaseVersion(), QString());
        char buffer[96];
        QVERIFY(!fw->GetInternalVersions(buffer, sizeof buffer));
        // An empty package has nothing to offer, so any unit counts as up to date with it and a
        // broken file triggers no update.
        QVERIFY(fw->MatchesInternalVersions("anything"));
        QVERIFY(!fw->errorString().isEmpty());
    }
}

void tst_TessaryXmegaFirmware::inflateFailureReportsNoData()
{
    // Two bytes inside the compressed stream are inverted while the section header stays valid, so
    // the damage can't show before the data is unpacked.
    Section garbage = compressed(QByteArray(1000, 'g'));
    garbage.data[5] = char(garbage.data[5] ^ 0xFF);
    garbage.data[6] = char(garbage.data[6] ^ 0xFF);
    Section wrongSize = compressed(QByteArray(1000, 'g'), 2);
    // The stream is intact and unpacks to 1000 bytes, but the header promises 1500.
    wrongSize.uncompressedSize = 1500;
    auto fw = read(package({garbage, wrongSize}), false);
    // Both images are still listed: opening a package doesn't unpack its data, so the failure
    // belongs to the item and not to the package.
    QCOMPARE(fw->GetItemCount(), 3);
    // The second pass makes sure that a failed unpacking is remembered or repeated with the same
    // result, and never leaves half-filled data behind. Asking for the size first shows that it,
    // too, drops to 0.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QCOMPARE(fw->GetItemSize(0), 0u);
        QCOMPARE(fw->GetItemData(0), static_cast<const uint8_t *>(nullptr));
        QCOMPARE(fw->GetItemSize(1), 0u);
        QCOMPARE(fw->GetItemData(1), static_cast<const uint8_t *>(nullptr));
    }
    // The information record isn't compressed, so it stays available beside the two unusable
    // images.
    QCOMPARE(fw->GetItemSize(2), 72u);
}

void tst_TessaryXmegaFirmware::missingFileAndUnknownProduct()
{
    TessaryXmegaFirmware missing(0xBD9E, true, m_dir.filePath(QStringLiteral("absent.bin")), testPrefix());
    QCOMPARE(missing.GetItemCount(), 0);
    QVERIFY(missing.errorString().contains(QStringLiteral("absent.bin")));

    // The file is valid, but the product isn't one of the two models, so the package stays empty.
    auto other = read(package({image(1, 0x11)}), false, 0x1234);
    QCOMPARE(other->GetItemCount(), 0);
}

// The program's own packages come from the folder of the executable, then the
// installed data folder; TESSARY_FIRMWARE_DIR replaces both.
void tst_TessaryXmegaFirmware::packageSearch()
{
    // A value inherited from the environment would replace the two default folders checked next.
    qunsetenv(TessaryXmegaFirmware::DirectoryVariable);
    const QStringList installed = TessaryXmegaFirmware::packageDirectories();
    QCOMPARE(installed.size(), 2);
    QCOMPARE(installed.at(0), QCoreApplication::applicationDirPath());
    QVERIFY2(installed.at(1).endsWith(QStringLiteral("/share/tessary-setup")), qPrintable(installed.at(1)));

    QTemporaryDir own;
    QTemporaryDir empty;
    // The file name is formed from the product number in small hexadecimal letters.
    QFile file(own.filePath(QStringLiteral("data-bd9e.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(package({image(1, 0x11)}));
    file.close();

    qputenv(TessaryXmegaFirmware::DirectoryVariable, own.path().toLocal8Bit());
    QCOMPARE(TessaryXmegaFirmware::packageDirectories(), QStringList{own.path()});
    QCOMPARE(TessaryXmegaFirmware::packagePath(0xBD9E), file.fileName());
    // No path is given, so the constructor searches for the file. Headers only is essential here:
    // the file was made with the test prefix, and a full read would compare its digest using the
    // program's own key.
    TessaryXmegaFirmware found(0xBD9E, true);
    QVERIFY2(!found.isEmpty(), qPrintable(found.errorString()));
    // The other model has no package there, and the message says where it looked.
    TessaryXmegaFirmware other(0xBDD2, true);
    QVERIFY(other.isEmpty());
    QCOMPARE(other.errorString(), QStringLiteral("The firmware package data-bdd2.bin is not in %1.").arg(own.path()));

    // The folder exists but holds no package. The result is an empty path, without falling back to
    // the default folders.
    qputenv(TessaryXmegaFirmware::DirectoryVariable, empty.path().toLocal8Bit());
    QVERIFY(TessaryXmegaFirmware::packagePath(0xBD9E).isEmpty());
    qunsetenv(TessaryXmegaFirmware::DirectoryVariable);
}

QTEST_GUILESS_MAIN(tst_TessaryXmegaFirmware)
#include "tst_tessaryxmegafirmware.moc"
