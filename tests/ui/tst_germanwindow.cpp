// The main window and the product card in German: every label and button
// shows its whole text, and nothing the user sees is left in English.
// Pictures of each screen are written to screenshots-de/ beside the test.

#include "addbyipaddresswidget.h"
#include "cardfixture.h"
#include "embeddedfonts.h"
#include "flatimagebutton.h"
#include "fontstyle.h"
#include "footerleftregion.h"
#include "mainwindowdialog.h"
#include "mainwindowdialoglineedit.h"
#include "mainwindowmenucontroller.h"
#include "styledlabel.h"
#include "textfit.h"
#include "translations.h"
#include "windowfixture.h"
#include "windowfooter.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QtTest>

namespace {

// Texts of `widget` that are still the English source although the catalogue
// has a translation for them: a tr() missed or a text set before the
// translator was loaded.
QStringList englishTexts(QWidget *widget)
{
    // Whole texts are compared, so an entry has to match the English source exactly. A label that
    // merely contains one of these words is not reported, and a further English text is caught
    // only once it is listed here.
    static const QStringList english = {QStringLiteral("Cancel"),
                                        QStringLiteral("Save"),
                                        QStringLiteral("Add"),
                                        QStringLiteral("Close"),
                                        QStringLiteral("Configure"),
                                        QStringLiteral("Sources"),
                                        QStringLiteral("Views"),
                                        QStringLiteral("Video Output"),
                                        QStringLiteral("Update Now"),
                                        QStringLiteral("No Tessary found."),
                                        QStringLiteral("Find a Tessary"),
                                        QStringLiteral("Network Settings"),
                                        QStringLiteral("Source Labels"),
                                        QStringLiteral("Jump to")};
    QStringList found;
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
        // isVisibleTo() asks whether the button would show if the widget itself were shown, so
        // texts on hidden pages are left out.
        if (button->isVisibleTo(widget) && english.contains(button->text()))
            found << button->text();
    }
    for (QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->isVisibleTo(widget) && english.contains(label->text()))
            found << label->text();
    }
    return found;
}

} // namespace

// Puts each screen through check() with the German translator installed. The window rows use
// sample units and set the state of the find page directly, while the card rows run the program
// against a simulated unit.
class tst_GermanWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowShowsItsWholeText_data();
    void windowShowsItsWholeText();
    void cardShowsItsWholeText_data();
    void cardShowsItsWholeText();

private:
    // Saves a picture of the widget, then fails if a text is cut off or still English. A failing
    // check in here leaves only this function, so the caller carries on and can still clean up.
    // The picture name comes without its extension.
    void check(QWidget *shown, const QString &picture);
    QString m_pictures;
};

void tst_GermanWindow::initTestCase()
{
    WindowTest::prepareEnvironment();
    QVERIFY(EmbeddedFonts::registerAll());
    // Has to happen before the first window is built, because tr() translates at the moment it is
    // called. Comparing the returned name makes a fallback to another language fail here and not
    // in every row.
    QCOMPARE(installTranslations(*qApp, QLocale(QStringLiteral("de_DE"))), QStringLiteral("de_DE"));
    m_pictures = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots-de"));
    // mkpath() also succeeds when the folder exists already, so the test can be repeated.
    QVERIFY(QDir().mkpath(m_pictures));
}

void tst_GermanWindow::check(QWidget *shown, const QString &picture)
{
    // The widget may be a child, such as the card, so the wait is for the top-level window it sits
    // in.
    QVERIFY(QTest::qWaitForWindowExposed(shown->window()));
    QCoreApplication::processEvents();
    // Saved before the checks, so that a screen that fails them can be looked at.
    QVERIFY(shown->grab().save(QDir(m_pictures).filePath(picture + QStringLiteral(".png"))));
    const QStringList clipped = clippedTexts(shown);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    const QStringList english = englishTexts(shown);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
}

void tst_GermanWindow::windowShowsItsWholeText_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("units");     // -1, -2: one unit with an update available, up to date
    QTest::addColumn<int>("findState"); // -1: "Find a Tessary" not open
    QTest::addColumn<QString>("address");
    // clang-format off
    QTest::newRow("no unit")            << "Window-nodevice"     << 0 << -1 << "";
    QTest::newRow("one unit")           << "Window-one"          << 1 << -1 << "";
    // The update page of a stand-in family (its headline is the sample's own).
    QTest::newRow("update available")   << "Window-update-available" << -1 << -1 << "";
    QTest::newRow("up to date")         << "Window-update-current"   << -2 << -1 << "";
    QTest::newRow("find: entry")        << "Window-find"         << 0 << int(AddByIpAddressWidget::Entry)         << "";
    QTest::newRow("find: searching")    << "Window-find-searching" << 0 << int(AddByIpAddressWidget::Searching)   << "255.255.255.254";
    QTest::newRow("find: not found")    << "Window-find-notfound"  << 0 << int(AddByIpAddressWidget::NotFound)    << "255.255.255.254";
    QTest::newRow("find: bad address")  << "Window-find-badaddress" << 0 << int(AddByIpAddressWidget::BadAddress) << "255.255.255.255";
    QTest::newRow("find: not a Tessary") << "Window-find-notrecognised" << 0 << int(AddByIpAddressWidget::NotRecognised) << "192.168.100.200";
    // clang-format on
}

void tst_GermanWindow::windowShowsItsWholeText()
{
    QFETCH(QString, picture);
    QFETCH(int, units);
    QFETCH(int, findState);
    QFETCH(QString, address);
    WindowTest::Window w;
    // Runs zero times for -1 and -2, so those rows show only the update device.
    for (int i = 0; i < units; ++i)
        w.add(QStringLiteral("Regie Studio %1").arg(i + 1));
    // -1 makes the second argument true, an update on offer, and -2 makes it false. The device
    // exists in every row but is added only when units is negative.
    SampleUnits::UpdateDevice update(QStringLiteral("Schnitt 1"), units == -1);
    if (units < 0)
        w.updates->add(&update);
    QWidget *shown = w.window.get();
    if (findState >= 0) {
        // The dialog is opened through the footer's menu button, as a user would do it. Only the
        // state inside it is then set directly.
        QTest::mouseClick(w->footer()->leftRegion()->menuButton(), Qt::LeftButton);
        MainWindowMenuController *menu = w->menuController();
        QVERIFY(menu->isDialogShown());
        QCOMPARE(menu->dialog()->titleLabel()->text(), QStringLiteral("Tessary suchen"));
        AddByIpAddressWidget *find = w->addByIpWidget();
        find->lineEdit()->setText(address);
        // Comes after the text, so that nothing set off by the change of address can replace the
        // wanted state.
        find->setState(AddByIpAddressWidget::State(findState));
        // From here on only the dialog is pictured and checked, not the window behind it.
        shown = menu->dialog();
    }
    check(shown, picture);
    // The device is declared after the window and so destroyed before it. Taking it out here keeps
    // its address from being held beyond its life.
    if (units < 0)
        w.updates->remove(&update);
}

void tst_GermanWindow::cardShowsItsWholeText_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("inputs");
    // Tabs are picked by their German title, so a row also fails when the title is translated
    // differently.
    QTest::addColumn<QString>("tab");
    // clang-format off
    QTest::newRow("Tessary 16, Configure")    << "Card-Tessary16-Configure"   << 16 << "Konfigurieren";
    QTest::newRow("Tessary 16, Sources")      << "Card-Tessary16-Sources"     << 16 << "Eingänge";
    QTest::newRow("Tessary 16, Views")        << "Card-Tessary16-Views"       << 16 << "Ansichten";
    QTest::newRow("Tessary 16, Video Output") << "Card-Tessary16-VideoOutput" << 16 << "Videoausgabe";
    QTest::newRow("Tessary 4, Video Output")  << "Card-Tessary4-VideoOutput"  << 4  << "Videoausgabe";
    // clang-format on
}

void tst_GermanWindow::cardShowsItsWholeText()
{
    QFETCH(QString, picture);
    QFETCH(int, inputs);
    QFETCH(QString, tab);
    // Held until the end of the test, so the simulated unit outlives the program that is connected
    // to it.
    std::unique_ptr<Sim::SimUnit> unit = CardTest::startUnit(inputs);
    QVERIFY(unit);
    CardTest::Program program;
    TessaryProductCard *card = program.open(program.find(*unit));
    QVERIFY(card);
    // The tabs are touched only after this wait has succeeded.
    QVERIFY(program.waitForConfigure());
    CardTabbedPages *tabs = card->settingsPage()->tabbedPages();
    QStringList titles;
    // The loop goes on after a match, because the failure message below lists all titles. If no
    // title matches, nothing is clicked and the comparison fails with that list.
    for (int i = 0; i < tabs->count(); ++i) {
        titles << tabs->tabButton(i)->text();
        if (tabs->tabButton(i)->text() == tab)
            QTest::mouseClick(tabs->tabButton(i), Qt::LeftButton);
    }
    TabButton *current = tabs->tabButton(card->settingsPage()->currentTab());
    QVERIFY2(current->text() == tab, qPrintable(titles.join(QStringLiteral(", "))));
    // The chosen tab's title is painted in semibold in the room measured for regular.
    const int semibold = QFontMetrics(fontForStyle(Semibold13)).horizontalAdvance(current->text());
    // At least 11 px must remain beside the text: a title 60 px wide in semibold needs a button of
    // 71 px or more.
    QVERIFY2(semibold + 11 <= current->width(),
             qPrintable(QStringLiteral("%1 px in %2").arg(semibold).arg(current->width())));
    check(card, picture);
}

QTEST_MAIN(tst_GermanWindow)
#include "tst_germanwindow.moc"
