/*
 * Checks the pictures, fonts and licence text built into the program as ":/" resources. The table
 * kArtworkNames drives the picture test: each name becomes a data row, and each row loads the
 * picture twice, plain and with "@2x" added. A second, hand-written list is compared with the same
 * table, so a name dropped from the table fails there instead of silently losing its row. Resource
 * initialisation runs once, ahead of everything that opens a ":/" path.
 */
#include "artworknames.h"
#include "embeddedfonts.h"

#include <QFile>
#include <QImage>
#include <QtTest>

// Every picture the screens ask for exists, at 1x and at exactly twice that at 2x.
class tst_Artwork : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
    void everyNameTheScreensUseIsListed();
    void fontsAndLicenceAreEmbedded();
};

void tst_Artwork::initTestCase()
{
    EmbeddedFonts::initResources();
}

void tst_Artwork::pictures_data()
{
    QTest::addColumn<QString>("path");
    // The name serves as both row label and path, so a failing row in the report already tells
    // which picture it was.
    for (const char *name : kArtworkNames)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_Artwork::pictures()
{
    QFETCH(QString, path);
    const QImage normal(path);
    // The dense picture is loaded by its own name, because QImage takes the path literally and
    // does not look for an "@2x" variant.
    const QImage dense(path + QStringLiteral("@2x"));
    // Both null checks have to come before the size check: two null images are 0x0, and 0x0 equals
    // twice 0x0, so missing pictures would pass it.
    QVERIFY2(!normal.isNull(), qPrintable(path));
    QVERIFY2(!dense.isNull(), qPrintable(path + "@2x"));
    QCOMPARE(dense.size(), normal.size() * 2);
    // Drawn, not blank: some pixel is not fully transparent.
    bool drawn = false;
    // A picture without an alpha channel becomes fully opaque here and so counts as drawn.
    const QImage argb = normal.convertToFormat(QImage::Format_ARGB32);
    // Both loops test the flag, so the scan ends at the first pixel with any alpha.
    for (int y = 0; y < argb.height() && !drawn; ++y)
        for (int x = 0; x < argb.width() && !drawn; ++x)
            drawn = qAlpha(argb.pixel(x, y)) > 0;
    QVERIFY2(drawn, qPrintable(path));
}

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
    // The frame numbers have no leading zero: ":/Busy_Frame_1" up to ":/Busy_Frame_12".
    for (int frame = 1; frame <= 12; ++frame)
        names << QStringLiteral(":/Busy_Frame_%1").arg(frame);
    QStringList listed;
    for (const char *name : kArtworkNames)
        listed << QString::fromLatin1(name);
    // The check runs one way only. A table entry that is absent from this list does not fail.
    for (const QString &name : names)
        QVERIFY2(listed.contains(name), qPrintable(name));
}

void tst_Artwork::fontsAndLicenceAreEmbedded()
{
    for (const char *path : {":/OpenSans-Light", ":/OpenSans-Regular", ":/OpenSans-Semibold"}) {
        QFile font(QString::fromLatin1(path));
        QVERIFY2(font.open(QIODevice::ReadOnly), path);
        // The size limit catches an empty or cut-off font, which would still open.
        QVERIFY(font.size() > 10000);
    }
    QFile licence(QStringLiteral(":/fonts/LICENSE-Apache-2.0.txt"));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("Apache License"));
}

// No GUI application is needed, since QImage works without one; QPixmap would not.
QTEST_GUILESS_MAIN(tst_Artwork)
#include "tst_artwork.moc"
