/*
 * Drives the settings card as a user would, with real key and mouse events, and checks geometry,
 * button states and signals. Most tests start from an in-memory discovery record that becomes a
 * device and then a card or a header. The tests of saving and validation use a page with two
 * address forms instead, without any device. There, typing changes a tab's status, the tabbed
 * pages report one status for the whole page, and that status decides whether Save can be pressed.
 * Fonts are registered once before the first test, because several checks depend on text widths.
 */
#include "bonjourinfo.h"
#include "cardfooter.h"
#include "cardheader.h"
#include "cardpushbutton.h"
#include "cardtabbedpages.h"
#include "elidedlabel.h"
#include "embeddedfonts.h"
#include "flatimagebutton.h"
#include "keyboardinput.h"
#include "pixmaps.h"
#include "productcard.h"
#include "secretbutton.h"
#include "settingslineedit.h"
#include "settingspage.h"
#include "settingstab.h"
#include "tabbutton.h"
#include "visiblebonjourtessary.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Stands in for network discovery: the device name comes from the argument, while the TXT entries
// are the same for all callers. The header test reads its name and model texts back from these
// values.
BonjourInfo record(const QString &name)
{
    BonjourInfo info(BonjourDevice(name.toUtf8(), "_corvantide._tcp.", "local."), "127.0.0.1");
    info.txtRecord.insert("class", "Tessary");
    info.txtRecord.insert("name", "Corvantide Tessary 16");
    info.txtRecord.insert("unique id", "00aa11bb22cc0001");
    return info;
}

// A unit whose card shows a connection badge, as a USB unit's does.
class BadgedTessary : public VisibleBonjourTessary {
public:
    BadgedTessary() : VisibleBonjourTessary(record("Rack A")) {}
    // The badge is the one difference from the plain device, so any change in the header's layout
    // comes from it.
    QPixmap cardBadge() const override { return Pixmaps::load(":/Warning_USB"); }
};

// A settings page with two forms, each with one address field.
struct TwoTabPage {
    SettingsPage page;
    SettingsTab *tabs[2];
    QLineEdit *edits[2];
    TwoTabPage()
    {
        for (int i = 0; i < 2; ++i) {
            tabs[i] = new SettingsTab;
            edits[i] = tabs[i]->addLineEditRow("IP Address:", SettingsTab::IpAddress);
            // Both addresses start out valid, so a test that spoils one field knows that the other
            // is not the cause of a disabled Save.
            edits[i]->setText("10.0.0.1");
            tabs[i]->finish();
            page.addTab(tabs[i], i == 0 ? "Video Output" : "Configure");
        }
        page.resize(620, 500);
        page.show();
    }
    CardPushButton *save() const { return page.footer()->saveButton(); }
    TabButton *button(int i) const { return page.tabbedPages()->tabButton(i); }
};

} // namespace

class tst_ProductCard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EmbeddedFonts::registerAll(); }
    void bodyFollowsTheWindow_data();
    void bodyFollowsTheWindow();
    void saveIsEnabledUnlessATabIsInvalid();
    void alertShowsOnceTheInvalidTabIsLeft();
    void headerWithAndWithoutBadge();
    void shiftDoubleClickOnTheCornerAsksForDetails();
    void enterSavesAndEscapeCancels();
    void tabStaysInsideTheCard();
    void closingDeletesTheCard();
};

void tst_ProductCard::bodyFollowsTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QSize(780, 680);
    QTest::newRow("wide") << QSize(1400, 700);
    // 901 - 620 leaves 281, and the integer division puts the body at x = 140, with the spare
    // pixel on its right. Its height is 555 - 40 = 515.
    QTest::newRow("odd width") << QSize(901, 555);
}

void tst_ProductCard::bodyFollowsTheWindow()
{
    QFETCH(QSize, size);
    QWidget window;
    window.resize(780, 680);
    auto *inner = new QWidget(&window);
    VisibleBonjourTessary device(record("Rack A"));
    auto *card = new ProductCard(&device, inner); // given a child, it covers the window
    QCOMPARE(card->parentWidget(), &window);
    window.show();
    window.resize(size);
    // The card follows the window through events, so the size is polled rather than read once.
    QTRY_COMPARE(card->size(), size);
    QCOMPARE(card->pos(), QPoint(0, 0));
    QCOMPARE(card->body()->geometry(), QRect((size.width() - 620) / 2, 20, 620, size.height() - 40));
    QCOMPARE(card->objectName(), QString("productCardBackground"));
    QCOMPARE(card->body()->objectName(), QString("productCardBody"));
}

void tst_ProductCard::saveIsEnabledUnlessATabIsInvalid()
{
    TwoTabPage p;
    QVERIFY(p.save()->isEnabled()); // nothing changed: Save is still enabled
    // An address that breaks off after two of its four parts is incomplete, which counts as
    // invalid (2).
    KeyboardInput::retype(p.edits[0], "10.0.");
    QCOMPARE(p.page.tabbedPages()->status(), 2);
    QVERIFY(!p.save()->isEnabled());
    QVERIFY(p.page.footer()->cancelButton()->isEnabled());
    KeyboardInput::retype(p.edits[0], "10.0.0.2");
    // The status drops to 1, changed, and not to 0, because the user has edited the field.
    QCOMPARE(p.page.tabbedPages()->status(), 1);
    QVERIFY(p.save()->isEnabled());
}

void tst_ProductCard::alertShowsOnceTheInvalidTabIsLeft()
{
    TwoTabPage p;
    // 300 is above the 255 that one part of an IPv4 address can hold.
    KeyboardInput::retype(p.edits[0], "300");
    QVERIFY(!p.button(0)->isAlert()); // not while the user is still on it
    // Leaving the tab is what raises its alert. Save was already blocked by the invalid text and
    // stays so from the other tab.
    QTest::mouseClick(p.button(1), Qt::LeftButton);
    QCOMPARE(p.page.currentTab(), 1);
    QVERIFY(p.button(0)->isAlert());
    QVERIFY(!p.save()->isEnabled());

    // The fix is typed on the tab itself, and the alert must go at once, without leaving the tab
    // again.
    QTest::mouseClick(p.button(0), Qt::LeftButton);
    KeyboardInput::retype(p.edits[0], "10.0.0.3");
    QVERIFY(!p.button(0)->isAlert());
    QVERIFY(p.save()->isEnabled());
}

void tst_ProductCard::headerWithAndWithoutBadge()
{
    VisibleBonjourTessary plain(record("Studio B Multiview"));
    CardHeader header(&plain);
    QCOMPARE(header.size(), QSize(620, 106));
    QVERIFY(header.badgeLabel()->isHidden());
    QCOMPARE(header.modelLabel()->width(), 328);
    QCOMPARE(header.nameLabel()->text(), QString("Studio B Multiview"));
    // The record's name has three words; the header leaves out the first and shows the rest.
    QCOMPARE(header.modelLabel()->text(), QString("Tessary 16"));

    BadgedTessary badged;
    header.setDevice(&badged);
    const int badge = Pixmaps::logicalSize(badged.cardBadge()).width();
    QVERIFY(!header.badgeLabel()->isHidden());
    QCOMPARE(header.badgeLabel()->width(), badge + 10);
    const int textWidth = header.modelLabel()->fontMetrics().horizontalAdvance("Tessary 16");
    // The badge takes its own width plus 10 pixels from the 328 the model label has without it,
    // hence 318 - badge. A shorter text gets just its own width, so that the badge sits close
    // behind it.
    QCOMPARE(header.modelLabel()->width(), qMin(318 - badge, textWidth));
    QCOMPARE(header.badgeLabel()->pos(), QPoint(header.modelLabel()->width() + 30, 68));
}

void tst_ProductCard::shiftDoubleClickOnTheCornerAsksForDetails()
{
    VisibleBonjourTessary device(record("Rack A"));
    CardHeader header(&device);
    header.show();
    QSignalSpy asked(&header, &CardHeader::showEasterEgg);
    SecretButton *corner = header.secretButton();
    QCOMPARE(corner->geometry(), QRect(600, 0, 20, 20));
    // A double click without Shift must do nothing, so that an ordinary user does not open the
    // details by accident.
    QTest::mouseDClick(corner, Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(asked.count(), 0);
    QTest::mouseDClick(corner, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(asked.count(), 1);
}

void tst_ProductCard::enterSavesAndEscapeCancels()
{
    TwoTabPage p;
    QSignalSpy closed(&p.page, &SettingsPage::closePage);
    KeyboardInput::retype(p.edits[1 - 1], "10.0.");
    QTest::keyClick(p.edits[0], Qt::Key_Return); // Save is disabled: Enter does not save
    QCOMPARE(closed.count(), 0);
    // The same key now closes the page, which shows that the validity of the text made the
    // difference.
    KeyboardInput::retype(p.edits[0], "10.0.0.9");
    QTest::keyClick(p.edits[0], Qt::Key_Return);
    QCOMPARE(closed.count(), 1);
    // Escape closes the page through the same signal, so the count goes on from 1 to 2.
    QTest::keyClick(p.edits[0], Qt::Key_Escape);
    QCOMPARE(closed.count(), 2);
    // Enter on a focused button presses that button, not Save.
    QSignalSpy cancelled(p.page.footer(), &CardFooter::cancelPressed);
    QSignalSpy saved(p.page.footer(), &CardFooter::savePressed);
    // The address is valid by now and Save is enabled, so a Return that leaked through to Save
    // would be counted below.
    p.page.footer()->cancelButton()->setFocus();
    QTest::keyClick(p.page.footer()->cancelButton(), Qt::Key_Return);
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(saved.count(), 0);
}

void tst_ProductCard::tabStaysInsideTheCard()
{
    QWidget window;
    window.resize(780, 680);
    auto *behind = new QLineEdit(&window); // a control of the window under the card
    VisibleBonjourTessary device(record("Rack A"));
    auto *card = new ProductCard(&device, &window);
    auto *page = new SettingsPage;
    QLineEdit *edits[2];
    for (int i = 0; i < 2; ++i) {
        auto *tab = new SettingsTab;
        edits[i] = tab->addLineEditRow("Label:", SettingsTab::NoValidator);
        tab->finish();
        page->addTab(tab, i == 0 ? "Video Output" : "Configure");
    }
    card->pageStack()->addWidget(page);
    window.show();
    // Keyboard focus is only dependable in an active window; without this wait focusWidget() could
    // be null in the loop below.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edits[0]->setFocus();
    QList<QWidget *> visited;
    // The cycle has five stops, so the sixth Tab shows that focus wraps round to the first one and
    // does not escape to the window.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    // Round and round in reading order; the tab row is one stop.
    CardFooter *footer = page->footer();
    QList<QWidget *> round;
    round << footer->settingsButton() << footer->cancelButton() << footer->saveButton()
          << page->tabbedPages()->tabButton(0) << edits[0];
    // Starting from the first edit, the expected visits are settings, cancel, save, tab button,
    // edit, and then settings again.
    QCOMPARE(visited, round + round.mid(0, 1));
    QVERIFY(!visited.contains(behind));

    // The arrow keys move along the tab row and switch the page.
    page->tabbedPages()->tabButton(0)->setFocus();
    QTest::keyClick(page->tabbedPages()->tabButton(0), Qt::Key_Right);
    QCOMPARE(page->currentTab(), 1);
    QCOMPARE(QApplication::focusWidget(), page->tabbedPages()->tabButton(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edits[1]);
}

void tst_ProductCard::closingDeletesTheCard()
{
    QWidget window;
    VisibleBonjourTessary device(record("Rack A"));
    QPointer<ProductCard> card = new ProductCard(&device, &window);
    window.show();
    card->close();
    // Deletion on close may wait for the event loop, so the guarded pointer is polled until it
    // clears itself.
    QTRY_VERIFY(card.isNull());
}

QTEST_MAIN(tst_ProductCard)
#include "tst_productcard.moc"
