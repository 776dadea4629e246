/*
 * Checks the two text forms of a colour, lower-case hex without alpha and decimal rgba() with an
 * alpha passed separately, by running table rows through the static Palette functions.
 */
#include "palette.h"

#include <QtTest>

class tst_Palette : public QObject {
    Q_OBJECT
private slots:
    void hexString_data();
    void hexString();
    void rgbaString_data();
    void rgbaString();
};

void tst_Palette::hexString_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Grey23") << Palette::Grey23 << "#171717";
    QTest::newRow("Grey71") << Palette::Grey71 << "#474747";
    // The components 251, 136 and 39 are fb, 88 and 27 in hex, which also shows that the letters
    // stay lower-case.
    QTest::newRow("Orange lower-case") << Palette::Orange << "#fb8827";
    QTest::newRow("Grey241") << Palette::Grey241 << "#f1f1f1";
    // Without padding, 1, 10 and 15 would give "#1af", which reads as a different, short-form
    // colour.
    QTest::newRow("components below 16 keep their zero") << QColor(1, 10, 15) << "#010a0f";
    QTest::newRow("black") << QColor(0, 0, 0) << "#000000";
    QTest::newRow("alpha is not written") << QColor(255, 255, 255, 3) << "#ffffff";
}

void tst_Palette::hexString()
{
    QFETCH(QColor, colour);
    QFETCH(QString, expected);
    QCOMPARE(Palette::hexString(colour), expected);
}

void tst_Palette::rgbaString_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Orange 180") << Palette::Orange << 180 << "rgba(251, 136, 39, 180)";
    QTest::newRow("Grey241 150") << Palette::Grey241 << 150 << "rgba(241, 241, 241, 150)";
    QTest::newRow("Grey23 150 veil") << Palette::Grey23 << 150 << "rgba(23, 23, 23, 150)";
    QTest::newRow("decimal, no padding") << QColor(1, 2, 3) << 0 << "rgba(1, 2, 3, 0)";
    // The colour carries alpha 10, but the result must show the 255 handed in as the second
    // argument.
    QTest::newRow("alpha from the caller, not the colour") << QColor(9, 9, 9, 10) << 255 << "rgba(9, 9, 9, 255)";
}

void tst_Palette::rgbaString()
{
    QFETCH(QColor, colour);
    QFETCH(int, alpha);
    QFETCH(QString, expected);
    QCOMPARE(Palette::rgbaString(colour, alpha), expected);
}

// QColor and string formatting need no GUI application, so this test runs on a core application
// alone.
QTEST_GUILESS_MAIN(tst_Palette)
#include "tst_palette.moc"
