#include "embeddedfonts.h"
#include "fontstyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class tst_FontStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void styles_data();
    void styles();
    void embeddedFacesAreUsed_data();
    void embeddedFacesAreUsed();
};

void tst_FontStyle::initTestCase()
{
    QVERIFY(EmbeddedFonts::registerAll());
}

void tst_FontStyle::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("weight");
    // A style asks for the family of the embedded face its name stands for.
    const QString light = QFont::substitute(EmbeddedFonts::LightFamily);
    const QString regular = QFont::substitute(EmbeddedFonts::RegularFamily);
    const QString semibold = QFont::substitute(EmbeddedFonts::SemiboldFamily);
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
    QTest::newRow("9 falls back") << 9 << "Times" << 24 << 75;
    QTest::newRow("10 falls back") << 10 << "Times" << 24 << 75;
    QTest::newRow("12 falls back") << 12 << "Times" << 24 << 75;
    QTest::newRow("-1 falls back") << -1 << "Times" << 24 << 75;
}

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

void tst_FontStyle::embeddedFacesAreUsed()
{
    QFETCH(int, style);
    QFETCH(int, weight);
    const QFontInfo info(fontForStyle(style));
    QVERIFY2(info.family().startsWith(QLatin1String("Open Sans")), qPrintable(info.family()));
    QCOMPARE(info.weight(), weight);
}

QTEST_MAIN(tst_FontStyle)
#include "tst_fontstyle.moc"
