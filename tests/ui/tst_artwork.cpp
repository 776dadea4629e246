/*
 * Checks that the embedded pictures, fonts and licence text can be read, and that the stored pixel
 * copies match their PNGs. The resources are set up once before the first test, because the ":/"
 * paths are read from them. The picture tests walk kArtworkNames and reach the same pixels by
 * three routes: QImage on the path, StoredPixels::decode on the stored bytes, and resourcePixmap.
 * The byte format tests need no resources: they build tiny pictures in memory, encode them and
 * damage the result. A last pair compares the list with names written out by hand and opens the
 * fonts and the licence.
 */
#include "artworknames.h"
#include "embeddedfonts.h"
#include "resourcepixmap.h"
#include "storedpixels.h"

#include <QFile>
#include <QImage>
#include <QResource>
#include <QtTest>

// Every picture the screens ask for exists, at 1x and at exactly twice that at 2x.
class tst_Artwork : public QObject {
    Q_OBJECT
private slots:
    // QtTest finds this slot by its name and runs it before the others, data slots included.
    void initTestCase();
    void pictures_data();
    void pictures();
    void storedPixelsAreThePngs();
    void storedPixelsLayout();
    void storedPixelsRefuseWhatIsNotOnePicture_data();
    void storedPixelsRefuseWhatIsNotOnePicture();
    void aPictureWithoutStoredPixelsIsReadFromItsPng();
    void everyNameTheScreensUseIsListed();
    void fontsAndLicenceAreEmbedded();
};

void tst_Artwork::initTestCase()
{
    EmbeddedFonts::initResources();
}

// One row per name, so a missing picture fails under its own name and the remaining rows still
// run.
void tst_Artwork::pictures_data()
{
    QTest::addColumn<QString>("path");
    for (const char *name : kArtworkNames)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_Artwork::pictures()
{
    QFETCH(QString, path);
    const QImage normal(path);
    const QImage dense(path + QStringLiteral("@2x"));
    QVERIFY2(!normal.isNull(), qPrintable(path));
    QVERIFY2(!dense.isNull(), qPrintable(path + "@2x"));
    // QImage::size counts pixels, whatever the device pixel ratio, so a 20 x 10 picture needs a
    // dense one of exactly 40 x 20.
    QCOMPARE(dense.size(), normal.size() * 2);
    // Drawn, not blank: some pixel is not fully transparent.
    bool drawn = false;
    // A picture without an alpha channel converts to alpha 255 throughout and so counts as drawn.
    const QImage argb = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height() && !drawn; ++y)
        for (int x = 0; x < argb.width() && !drawn; ++x)
            drawn = qAlpha(argb.pixel(x, y)) > 0;
    QVERIFY2(drawn, qPrintable(path));
}

// The window reads the stored pixels; they must be the PNGs' own, at both
// sizes, premultiplied as Qt premultiplies.
void tst_Artwork::storedPixelsAreThePngs()
{
    // A plain loop rather than rows: the first mismatch ends the test, and the message gives the
    // path it stopped at.
    for (const char *name : kArtworkNames) {
        for (const QString &path : {QString::fromLatin1(name), QString::fromLatin1(name) + QStringLiteral("@2x")}) {
            const QResource stored(StoredPixels::resourceFor(path));
            QVERIFY2(stored.isValid(), qPrintable(path));
            // uncompressedData gives the plain bytes whether or not the resource compiler
            // compressed them.
            const QImage pixels = StoredPixels::decode(stored.uncompressedData());
            QVERIFY2(!pixels.isNull(), qPrintable(path));
            // QImage's == is false for differing formats, so the PNG is converted to the
            // premultiplied format before both comparisons.
            const QImage png = QImage(path, "png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(pixels == png, qPrintable(path));
            QVERIFY2(resourcePixmap(path).toImage() == png, qPrintable(path));
        }
    }
}

// The same bytes on every machine: magic, little-endian sides and pixels.
void tst_Artwork::storedPixelsLayout()
{
    QImage picture(2, 1, QImage::Format_ARGB32_Premultiplied);
    picture.setPixel(0, 0, 0xff112233u);
    // Each colour channel stays at or below the alpha 0x80, as a premultiplied pixel requires.
    picture.setPixel(1, 0, 0x80402010u);
    // Twelve header bytes, then four per pixel: 20 for this 2 x 1 picture. Little-endian order
    // turns 0xff112233 into 33 22 11 ff.
    const QByteArray expected = QByteArray::fromHex("54585031"
                                                    "02000000"
                                                    "01000000"
                                                    "332211ff"
                                                    "10204080");
    // Both directions are held against fixed bytes. A round trip alone would still pass if encode
    // and decode shared the same mistake.
    QCOMPARE(StoredPixels::encode(picture), expected);
    QCOMPARE(StoredPixels::decode(expected), picture);
}

void tst_Artwork::storedPixelsRefuseWhatIsNotOnePicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgba(10, 20, 30, 40));
    const QByteArray good = StoredPixels::encode(picture);
    // The undamaged 36 bytes (12 + 3 x 2 x 4) must decode, otherwise the refusals below would
    // prove nothing about the damage.
    QCOMPARE(StoredPixels::decode(good), picture);
    // Works on a copy, which detaches when data() is called, so good stays intact for the later
    // rows. Only the sides change; the length does not.
    auto withSides = [&good](quint32 width, quint32 height) {
        QByteArray bytes = good;
        qToLittleEndian<quint32>(width, bytes.data() + 4);
        qToLittleEndian<quint32>(height, bytes.data() + 8);
        return bytes;
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only, cut") << good.left(StoredPixels::HeaderSize - 1);
    QTest::newRow("another magic") << QByteArray("TXP2").append(good.mid(4));
    // 32 bytes where 3 x 2 pixels need 36. The next row has 37, so surplus bytes are refused as
    // well as missing ones.
    QTest::newRow("one pixel short") << good.left(good.size() - 4);
    QTest::newRow("one byte long") << QByteArray(good).append('\0');
    QTest::newRow("no width") << withSides(0, 2);
    QTest::newRow("no height") << withSides(3, 0);
    QTest::newRow("sides past the limit") << withSides(StoredPixels::MaximumSide + 1, 1);
    // 65536 x 65536 x 4 wraps a 32-bit size to 0: the header alone would match.
    QTest::newRow("sides whose size wraps") << withSides(65536, 65536).left(StoredPixels::HeaderSize);
    // Written big-endian: the sides read as 0x03000000 and 0x02000000.
    QByteArray bigEndian = good;
    qToBigEndian<quint32>(3, bigEndian.data() + 4);
    qToBigEndian<quint32>(2, bigEndian.data() + 8);
    QTest::newRow("sides in the other byte order") << bigEndian;
}

void tst_Artwork::storedPixelsRefuseWhatIsNotOnePicture()
{
    QFETCH(QByteArray, bytes);
    // A null image is how decode reports a refusal.
    QVERIFY(StoredPixels::decode(bytes).isNull());
}

// Where the resources hold no stored pixels, the PNG is read, premultiplied.
void tst_Artwork::aPictureWithoutStoredPixelsIsReadFromItsPng()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(5, 4, QImage::Format_ARGB32);
    // Half transparent on purpose: 200 at alpha 128 premultiplies to about 100, so a pixmap left
    // unconverted would not match. The transparent white pixel set next must become all zero.
    picture.fill(qRgba(200, 100, 50, 128));
    picture.setPixel(0, 0, qRgba(255, 255, 255, 0));
    // The name has no extension, like the resource names, so save has to be told the format.
    const QString path = dir.filePath(QStringLiteral("picture"));
    QVERIFY(picture.save(path, "png"));
    // Confirms that no stored copy exists for this path, so resourcePixmap has to take the PNG
    // route.
    QVERIFY(StoredPixels::resourceFor(path).isEmpty());
    const QImage read = resourcePixmap(path).toImage();
    QCOMPARE(read.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(read, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The check runs one way: a name used here but absent from kArtworkNames fails, while an extra
// entry there passes. Since the other picture tests walk that list, a picture left out of it would
// go untested.
void tst_Artwork::everyNameTheScreensUseIsListed()
{
    QStringList names{":/AboutIcon",
                      ":/Busy_Close",
                      ":/Card_Connection_USB",
                      ":/Checkbox",
                      ":/Checkbox_Active",
                      ":/Checkbox_Active_Disabled",
                      ":/Checkbox_Disabled",
                      ":/Checkbox_Hover",
                      ":/Cross",
                      ":/Cross_Hover",
                      ":/Dot_Off",
                      ":/Dot_On",
                      ":/Dropdown_Arrow",
                      ":/Dropdown_Arrow_Disabled",
                      ":/Field_Icon_Alert",
                      ":/Field_Icon_OK",
                      ":/Gallery",
                      ":/GalleryHover",
                      ":/Launcher_Connection_USB",
                      ":/LeftArrow",
                      ":/LeftArrow_Hover",
                      ":/List",
                      ":/ListHover",
                      ":/Lock",
                      ":/Lock_Push",
                      ":/Logo",
                      ":/NoDevice",
                      ":/Radio",
                      ":/Radio_Active",
                      ":/Radio_Active_Disabled",
                      ":/Radio_Disabled",
                      ":/Radio_Hover",
                      ":/RightArrow",
                      ":/RightArrow_Hover",
                      ":/Settings",
                      ":/Settings_Push",
                      ":/Setup",
                      ":/Setup_Hover",
                      ":/Tessary16",
                      ":/Tessary16Thumb",
                      ":/Tessary4",
                      ":/Tessary4Panel",
                      ":/Tessary4PanelThumb",
                      ":/Tessary4Thumb",
                      ":/Tick",
                      ":/View_1x1",
                      ":/View_2x2",
                      ":/View_3x3",
                      ":/View_4x4",
                      ":/Warning_Network",
                      ":/Warning_Panel",
                      ":/Warning_USB"};
    // The numbers are not padded: the names run from :/Busy_Frame_1 to :/Busy_Frame_12.
    for (int frame = 1; frame <= 12; ++frame)
        names << QStringLiteral(":/Busy_Frame_%1").arg(frame);
    QStringList listed;
    for (const char *name : kArtworkNames)
        listed << QString::fromLatin1(name);
    for (const QString &name : names)
        QVERIFY2(listed.contains(name), qPrintable(name));
}

void tst_Artwork::fontsAndLicenceAreEmbedded()
{
    for (const char *path : {":/OpenSans-Light", ":/OpenSans-Regular", ":/OpenSans-Semibold"}) {
        QFile font(QString::fromLatin1(path));
        QVERIFY2(font.open(QIODevice::ReadOnly), path);
        // A floor in bytes, so that an empty or stub file does not pass for a font.
        QVERIFY(font.size() > 10000);
    }
    QFile licence(QStringLiteral(":/fonts/LICENSE-Apache-2.0.txt"));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("Apache License"));
}

// Creates the application object that QPixmap needs. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_Artwork)
#include "tst_artwork.moc"
