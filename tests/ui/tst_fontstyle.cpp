/*
 * Checks that style numbers give the right family, size and weight, and that the faces behind them
 * may come from a system folder without changing the drawn text. Registered faces and family
 * substitutions belong to the whole process, so the tests share them: the first slot registers the
 * faces, and the style table reads the resulting substitutions. The test of system copies clears
 * and rebuilds that state several times, and ends by registering from the regular folder so that
 * later tests find the faces again.
 */
#include "embeddedfonts.h"
#include "fontstyle.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class tst_FontStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void styles_data();
    void styles();
    void embeddedFacesAreUsed_data();
    void embeddedFacesAreUsed();
    void systemCopiesOnlyWhenIdentical_data();
    void systemCopiesOnlyWhenIdentical();
};

namespace {

// The order matters: the "face" column of the system copy test is an index into this list, 0 for
// light, 1 for regular and 2 for semibold.
const char *const kFaceFiles[] = {"OpenSans-Light.ttf", "OpenSans-Regular.ttf", "OpenSans-Semibold.ttf"};
// One style for each of the three faces, in the same order as the files.
const int kFaceStyles[] = {Light30, Regular13, Semibold13};

// Forgets every registered face and every style mapping, as at start.
void forgetFaces()
{
    // Both steps are needed: with the faces alone removed, the substitutions would still point at
    // families that are no longer registered.
    QFontDatabase::removeAllApplicationFonts();
    for (const char *family : {EmbeddedFonts::LightFamily, EmbeddedFonts::RegularFamily, EmbeddedFonts::SemiboldFamily})
        QFont::removeSubstitutions(QString::fromLatin1(family));
}

// A line in each of the three faces, as the window draws text.
QImage drawFaces()
{
    // Drawing into an image of fixed size and format makes two runs comparable pixel by pixel. The
    // baselines fall at 40, 85 and 130, so the third line still fits into the 150 rows.
    QImage image(420, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    int y = 40;
    for (int style : kFaceStyles) {
        painter.setFont(fontForStyle(style));
        painter.drawText(10, y, QStringLiteral("Studio C Multiview · Tessary 16 · 10.0.0.7"));
        y += 45;
    }
    return image;
}

} // namespace

void tst_FontStyle::initTestCase()
{
    // A failure here makes Qt Test skip the other tests, which would otherwise run on fallback
    // fonts.
    QVERIFY(EmbeddedFonts::registerAll());
}

void tst_FontStyle::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    // Weights use QFont's scale up to 99: 25 is light, 50 normal, 63 demi-bold and 75 bold.
    QTest::addColumn<int>("weight");
    // A style asks for the family of the embedded face its name stands for.
    const QString light = QFont::substitute(EmbeddedFonts::LightFamily);
    const QString regular = QFont::substitute(EmbeddedFonts::RegularFamily);
    const QString semibold = QFont::substitute(EmbeddedFonts::SemiboldFamily);
    // substitute() returns the name it was given when no substitution exists, so an unchanged name
    // means that registering the faces did not map it.
    QVERIFY(light != EmbeddedFonts::LightFamily && regular != EmbeddedFonts::RegularFamily
            && semibold != EmbeddedFonts::SemiboldFamily);
    QTest::newRow("0 Light30") << 0 << light << 30 << 25;
    QTest::newRow("1 Regular15") << 1 << regular << 15 << 50;
    QTest::newRow("2 Semibold15") << 2 << semibold << 15 << 63;
    QTest::newRow("3 Regular13") << 3 << regular << 13 << 50;
    QTest::newRow("4 Semibold13") << 4 << semibold << 13 << 63;
    QTest::newRow("5 Regular11") << 5 << regular << 11 << 50;
    QTest::newRow("6 Semibold11") << 6 << semibold << 11 << 63;
    QTest::newRow("7 Regular12") << 7 << regular << 12 << 50;
    QTest::newRow("8 Semibold12") << 8 << semibold << 12 << 63;
    QTest::newRow("11 Light21") << 11 << light << 21 << 25;
    // Numbers without a style, both in the gap at 9 and 10 and beyond either end, give bold Times
    // at 24 pixels and not an invalid font.
    QTest::newRow("9 falls back") << 9 << "Times" << 24 << 75;
    QTest::newRow("10 falls back") << 10 << "Times" << 24 << 75;
    QTest::newRow("12 falls back") << 12 << "Times" << 24 << 75;
    QTest::newRow("-1 falls back") << -1 << "Times" << 24 << 75;
}

// Looks at what the font asks for; whether a matching face is really found is checked in
// embeddedFacesAreUsed().
void tst_FontStyle::styles()
{
    QFETCH(int, style);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(int, weight);
    const QFont font = fontForStyle(style);
    QCOMPARE(font.family(), family);
    QCOMPARE(font.weight(), weight);
    QVERIFY(!font.italic());
    // Point size x dpi / 72 gives back the pixel size on the primary screen.
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // For example, 30 pixels at 96 dpi are 30 x 72 / 96 = 22.5 points, and 22.5 x 96 / 72 gives 30
    // again.
    QCOMPARE(font.pointSizeF(), pixels * 72.0 / dpi);
    QCOMPARE(qRound(font.pointSizeF() * dpi / 72.0), pixels);
}

void tst_FontStyle::embeddedFacesAreUsed_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("weight");
    QTest::newRow("light") << int(Light30) << 25;
    QTest::newRow("regular") << int(Regular13) << 50;
    QTest::newRow("semibold") << int(Semibold13) << 63;
}

// QFontInfo describes the face that was actually matched, so a silent fallback to another font
// shows up here, though QFont would still report the requested family.
void tst_FontStyle::embeddedFacesAreUsed()
{
    QFETCH(int, style);
    QFETCH(int, weight);
    const QFontInfo info(fontForStyle(style));
    QVERIFY2(info.family().startsWith(QLatin1String("Open Sans")), qPrintable(info.family()));
    QCOMPARE(info.weight(), weight);
}

// A face comes from the system's folder only when its file there is byte for
// byte the embedded one; anything else there (another version, a cut file, a
// FIFO, nothing) leaves the embedded face in use. The text looks the same
// either way.
void tst_FontStyle::systemCopiesOnlyWhenIdentical_data()
{
    QTest::addColumn<QString>("change"); // what the fixture folder's copies go through
    QTest::addColumn<int>("face");       // the face it happens to
    QTest::addColumn<int>("fromSystem");
    QTest::addColumn<int>("embedded");
    // In each row the last two numbers add up to 3, one for each face. The face index has no
    // effect in the first four rows, which alter no single file.
    QTest::newRow("identical copies") << "none" << 0 << 3 << 0;
    QTest::newRow("the build's own folder") << "build" << 0 << 3 << 0;
    QTest::newRow("no folder named") << "nofolder" << 0 << 0 << 3;
    QTest::newRow("an empty folder") << "empty" << 0 << 0 << 3;
    QTest::newRow("one byte differs") << "byte" << 1 << 2 << 1;
    QTest::newRow("cut short") << "cut" << 0 << 2 << 1;
    QTest::newRow("one byte longer") << "longer" << 2 << 2 << 1;
    QTest::newRow("a FIFO in its place") << "fifo" << 2 << 2 << 1;
    QTest::newRow("a folder in its place") << "folder" << 1 << 2 << 1;
}

// Draws the text with embedded faces as the reference, prepares a folder as the row says,
// registers from it, and compares both the counts and the drawing.
void tst_FontStyle::systemCopiesOnlyWhenIdentical()
{
    QFETCH(QString, change);
    QFETCH(int, face);
    QFETCH(int, fromSystem);
    QFETCH(int, embedded);
    const QString source = EmbeddedFonts::systemFolder();
    // The copies are made from these files, so without all three the rows cannot be set up, and
    // the test is skipped instead of failing.
    for (const char *file : kFaceFiles) {
        if (!QFile::exists(source + QLatin1Char('/') + QLatin1String(file)))
            QSKIP("the build's font folder is not on this machine");
    }

    // What the embedded faces draw, with no system copy taken.
    forgetFaces();
    // An empty folder name turns the system lookup off, so the three faces must be the embedded
    // ones.
    const EmbeddedFonts::Faces reference = EmbeddedFonts::registerFaces(QString());
    QCOMPARE(reference.embedded, 3);
    const QImage expected = drawFaces();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    if (change == QLatin1String("build")) {
        folder = source;
    } else if (change == QLatin1String("nofolder")) {
        folder.clear();
    } else if (change != QLatin1String("empty")) {
        for (int i = 0; i < 3; ++i) {
            const QString from = source + QLatin1Char('/') + QLatin1String(kFaceFiles[i]);
            const QString to = folder + QLatin1Char('/') + QLatin1String(kFaceFiles[i]);
            // Only the chosen face is altered. For "byte" with face 1, the light and semibold
            // files are exact copies and the regular one differs, which gives 2 from the system
            // and 1 embedded.
            if (i != face || change == QLatin1String("none")) {
                QVERIFY(QFile::copy(from, to));
                continue;
            }
            QFile in(from);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            // Flipping one bit in the middle keeps the length, so only comparing the content can
            // find it; the other two changes alter the length by one byte.
            if (change == QLatin1String("byte"))
                bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
            else if (change == QLatin1String("cut"))
                bytes.chop(1);
            else if (change == QLatin1String("longer"))
                bytes.append('\0');
            // Nothing ever writes to this FIFO, so code that simply opened it for reading would
            // hang here.
            if (change == QLatin1String("fifo")) {
                QVERIFY(::mkfifo(QFile::encodeName(to).constData(), 0600) == 0);
            } else if (change == QLatin1String("folder")) {
                QVERIFY(QDir().mkdir(to));
            } else {
                QFile out(to);
                QVERIFY(out.open(QIODevice::WriteOnly));
                // The file is closed when it goes out of scope, before the folder is read below.
                QCOMPARE(out.write(bytes), qint64(bytes.size()));
            }
        }
    }

    // Without this the faces registered for the reference would still be there and could draw the
    // text in place of the new ones.
    forgetFaces();
    const EmbeddedFonts::Faces faces = EmbeddedFonts::registerFaces(folder);
    QCOMPARE(faces.fromSystem, fromSystem);
    QCOMPARE(faces.embedded, embedded);
    // A rejected system file must lead to the embedded face, not to a face that is missing.
    QCOMPARE(faces.missing, 0);
    // Each style asks for the same family as with the embedded faces alone.
    for (int style : kFaceStyles) {
        const QFontInfo info(fontForStyle(style));
        QVERIFY2(info.family().startsWith(QLatin1String("Open Sans")), qPrintable(info.family()));
    }
    // The images must be equal pixel for pixel, whichever source each face came from.
    QCOMPARE(drawFaces(), expected);

    // Puts the process-wide state back, since the faces just registered may come from a temporary
    // folder that is about to be deleted.
    forgetFaces();
    QCOMPARE(EmbeddedFonts::registerFaces(EmbeddedFonts::systemFolder()).missing, 0);
}

QTEST_MAIN(tst_FontStyle)
#include "tst_fontstyle.moc"
