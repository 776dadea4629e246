/*
 * Builds settings tabs row by row and checks what the user gets: status, spacing, captions,
 * scrolling and values. A tab's status is 0 when untouched, 1 when changed by the user and 2 while
 * some field is invalid; values set by the program leave it alone. Most tests add their rows, call
 * finish() and show the tab before they look at it. Positions are compared in the coordinates of
 * the scrolled content, so they do not depend on how far the tab is scrolled.
 */
#include "cardbookmark.h"
#include "cardpopupmenu.h"
#include "cardscrollarea.h"
#include "cardsection.h"
#include "embeddedfonts.h"
#include "keyboardinput.h"
#include "settingscombobox.h"
#include "settingslabel.h"
#include "settingslineedit.h"
#include "settingstab.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Where a row sits in the tab's content, in content coordinates.
int topOf(QWidget *row, SettingsTab &tab)
{
    // Rows may be nested, as grouped rows can be, so their own y() would not be comparable;
    // mapping to the content gives them one common origin.
    return row->mapTo(tab.content(), QPoint(0, 0)).y();
}

int bottomOf(QWidget *row, SettingsTab &tab)
{
    // This is the first pixel below the row, so two rows touch when the bottom of one equals the
    // top of the next.
    return topOf(row, tab) + row->height();
}

} // namespace

class tst_SettingsTab : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EmbeddedFonts::registerAll(); }
    void statusFollowsUserInput_data();
    void statusFollowsUserInput();
    void secondChangeEmitsNothing();
    void spacingRule();
    void captionsAreBuddiesAndControlsAreNamed();
    void ownScrollBarOnlyWhenContentIsTaller();
    void bookmarkScrollsToItsPlace();
    void optionRowsReadAndSetByValue();
};

void tst_SettingsTab::statusFollowsUserInput_data()
{
    // Each step: which edit (0 name, 1 address) gets which text.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("statuses"); // status after each step

    QTest::newRow("valid edit") << QStringList{"0:Rack B"} << QList<int>{1};
    QTest::newRow("invalid address") << QStringList{"1:192.168."} << QList<int>{2};
    // Correcting the text lifts the invalid state but not the fact of a change, so the status ends
    // at 1.
    QTest::newRow("corrected is changed, not unchanged")
        << QStringList{"1:192.168.", "1:192.168.1.2"} << QList<int>{2, 1};
    QTest::newRow("valid edit elsewhere keeps invalid") << QStringList{"1:10", "0:Rack C"} << QList<int>{2, 2};
    // The empty name and the short address both count. Repairing the name leaves the address
    // invalid, so all three steps report 2.
    QTest::newRow("both invalid, one corrected") << QStringList{"0:", "1:1.2", "0:X"} << QList<int>{2, 2, 2};
    QTest::newRow("both invalid, both corrected")
        << QStringList{"0:", "1:1.2", "0:X", "1:1.2.3.4"} << QList<int>{2, 2, 2, 1};
}

void tst_SettingsTab::statusFollowsUserInput()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, statuses);
    SettingsTab tab;
    tab.addSection("Details");
    QLineEdit *edits[2] = {tab.addLineEditRow("Name:", SettingsTab::NonEmpty),
                           tab.addLineEditRow("IP Address:", SettingsTab::IpAddress)};
    // These starting values are set by the program and must not count as a change, which the
    // status check before the loop confirms.
    edits[0]->setText("Rack A");
    edits[1]->setText("192.168.1.1");
    tab.finish();
    tab.show();
    QCOMPARE(tab.status(), 0);
    for (int i = 0; i < steps.size(); ++i) {
        const int which = steps[i].section(':', 0, 0).toInt();
        // section(':', 1) takes everything after the first colon. For the step "0:" that is an
        // empty text, which the NonEmpty row rejects.
        KeyboardInput::retype(edits[which], steps[i].section(':', 1));
        QCOMPARE(tab.status(), statuses[i]);
    }
}

void tst_SettingsTab::secondChangeEmitsNothing()
{
    SettingsTab tab;
    QButtonGroup *group = tab.beginRadioGroup("IP setting:");
    tab.addRadioOption("DHCP", 0);
    tab.addRadioOption("Static IP", 1);
    tab.finishRadioGroup();
    // The spy is attached after the rows are built, so it counts what the clicks cause and nothing
    // from the setup.
    QSignalSpy changed(&tab, &SettingsTab::settingsStatusChanged);
    tab.show();
    group->button(1)->click();
    // The second click changes the choice but not the status, which is already 1; the signal
    // reports status changes, so its count stays at 1.
    group->button(0)->click();
    QCOMPARE(tab.status(), 1);
    QCOMPARE(changed.count(), 1);
    // The radio row grows with its options: 8 + 27 per option, plus one.
    QCOMPARE(group->button(1)->y(), 35);
    // With two options this is 8 + 54 + 1 = 63 pixels, and the second button starts at 8 + 27 =
    // 35.
    QCOMPARE(group->button(0)->parentWidget()->height(), 8 + 2 * 27 + 1);
}

void tst_SettingsTab::spacingRule()
{
    SettingsTab tab;
    tab.addSection("First");
    QLabel *first = tab.addValueRow("A:", "1");
    QLabel *second = tab.addValueRow("B:", "2");
    tab.beginGroupedRows();
    QLabel *grouped1 = tab.addValueRow("C:", "3");
    QLabel *grouped2 = tab.addValueRow("D:", "4");
    tab.endGroupedRows();
    tab.addSection("Second");
    QLabel *afterSection = tab.addValueRow("E:", "5");
    tab.finish();
    tab.resize(620, 800);
    tab.show();
    // Layouts settle when the window is shown, so positions read before this point could be stale.
    QVERIFY(QTest::qWaitForWindowExposed(&tab));

    CardSection *head1 = tab.sections().at(0);
    CardSection *head2 = tab.sections().at(1);
    // The returned label is only the value inside the row; the spacing applies to the row widget,
    // which is its parent.
    QWidget *r1 = first->parentWidget();
    QWidget *r2 = second->parentWidget();
    QCOMPARE(topOf(r1, tab), bottomOf(head1, tab));   // no spacer after a header
    // With a first row 31 pixels high, the second one starts 42 pixels below the top of the first.
    QCOMPARE(topOf(r2, tab), bottomOf(r1, tab) + 11); // rows apart by 11
    // Grouping removes the gap between the rows of the group, but the group as a whole still keeps
    // the usual 11 pixels from the row before it.
    QCOMPARE(topOf(grouped1->parentWidget(), tab), bottomOf(r2, tab) + 11);
    QCOMPARE(topOf(grouped2->parentWidget(), tab), bottomOf(grouped1->parentWidget(), tab)); // grouped rows touch
    // A later section: 28 pixels, a one-pixel middle separator, then the header.
    QCOMPARE(topOf(head2, tab), bottomOf(grouped2->parentWidget(), tab) + 28 + 1);
    QCOMPARE(topOf(afterSection->parentWidget(), tab), bottomOf(head2, tab));
    QCOMPARE(head1->height(), 47);
    QCOMPARE(r1->height(), 31);
    QCOMPARE(first->geometry(), QRect(214, 7, 385, 17));
}

void tst_SettingsTab::captionsAreBuddiesAndControlsAreNamed()
{
    SettingsTab tab;
    SettingsLineEdit *edit = tab.addLineEditRow("IP Address:", SettingsTab::IpAddress);
    QComboBox *combo = tab.addComboBoxRow("Format:", 200);
    tab.finish();
    // Looks among the labels in the control's own row for the one whose buddy it is. If none is
    // found the result is empty, and the comparison below fails with a readable message.
    const auto captionOf = [](QWidget *control) {
        for (QLabel *label : control->parentWidget()->findChildren<QLabel *>()) {
            if (label->buddy() == control)
                return label->text();
        }
        return QString();
    };
    QCOMPARE(captionOf(edit), QString("IP Address:"));
    QCOMPARE(captionOf(combo), QString("Format:"));
    // The colon belongs to the visible caption and is left out of the name that a screen reader
    // gets.
    QCOMPARE(edit->accessibleName(), QString("IP Address"));
    QCOMPARE(edit->geometry(), QRect(205, 3, 260, 27));
}

void tst_SettingsTab::ownScrollBarOnlyWhenContentIsTaller()
{
    SettingsTab tab;
    tab.addSection("Rows");
    for (int i = 0; i < 3; ++i)
        tab.addValueRow(QString("Row %1:").arg(i), "value");
    tab.finish();
    tab.resize(620, 600);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QScrollBar *bar = tab.scrollArea()->overlayScrollBar();
    // By the sizes in spacingRule() the content needs about 47 + 3 * 31 + 2 * 11 = 162 pixels,
    // which fits into 600 but not into the 120 used next.
    QTRY_VERIFY(!bar->isVisible());

    tab.resize(620, 120);
    QTRY_VERIFY(bar->isVisible());
    // The bar lies 10 pixels in from the right edge and is 7 wide, so 3 pixels stay free beside
    // it.
    QCOMPARE(bar->geometry(), QRect(tab.scrollArea()->width() - 10, 0, 7, tab.scrollArea()->height()));
    QCOMPARE(bar->maximum(), tab.scrollArea()->verticalScrollBar()->maximum());
    // Moving the drawn bar must move the area's real scroll bar too, since that one decides what
    // is visible.
    bar->setValue(bar->maximum());
    QCOMPARE(tab.scrollArea()->verticalScrollBar()->value(), bar->maximum());
}

void tst_SettingsTab::bookmarkScrollsToItsPlace()
{
    SettingsTab tab;
    tab.addFixedHeader("Labels", QString(), true);
    tab.addBookmark("Inputs 1 - 8");
    for (int i = 0; i < 8; ++i)
        tab.addValueRow(QString("Input %1:").arg(i + 1), "Camera");
    CardBookmark *second = tab.addBookmark("Inputs 9 - 16");
    for (int i = 8; i < 16; ++i)
        tab.addValueRow(QString("Input %1:").arg(i + 1), "Camera");
    CardBookmark *last = tab.addBookmark("Views");
    tab.addValueRow("View 1:", "Main");
    tab.finish();
    tab.resize(620, 300);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QVERIFY(tab.jumpButton());
    // The menu has one action per bookmark, in the order they were added, and onBookmarkSelected()
    // takes that position counted from 0.
    QCOMPARE(tab.bookmarkMenu()->actions().size(), 3);

    QScrollBar *scroll = tab.scrollArea()->verticalScrollBar();
    tab.onBookmarkSelected(1);
    // The eight rows below this bookmark are by themselves taller than the 300 pixel tab (8 * 31 +
    // 7 * 11 = 325), so it can reach the very top.
    QCOMPARE(scroll->value(), second->y());
    // The last bookmark can only go as far as the range allows.
    tab.onBookmarkSelected(2);
    QCOMPARE(scroll->value(), qMin(last->y(), scroll->maximum()));
    // An index past the last bookmark must leave the scroll position where the call before put it.
    tab.onBookmarkSelected(7); // no such bookmark
    QCOMPARE(scroll->value(), qMin(last->y(), scroll->maximum()));
}

void tst_SettingsTab::optionRowsReadAndSetByValue()
{
    SettingsTab tab;
    QButtonGroup *pictures = tab.addImageButtonGroupRow(
        "Layout:", {{"2 x 2", 1, ":/View_2x2"}, {"3 x 3", 2, ":/View_3x3"}, {"4 x 4", 3, ":/View_4x4"}});
    QComboBox *combo = tab.addComboBoxRow("Format:", 200, {{"1080i50", 5, QString()}, {"1080p25", 9, QString()}});
    tab.finish();
    tab.show();
    QSignalSpy changed(&tab, &SettingsTab::settingsStatusChanged);

    SettingsTab::selectValue(pictures, 2);
    QCOMPARE(SettingsTab::selectedValue(pictures), 2);
    QCOMPARE(tab.status(), 0); // set by the program, not the user
    // The button's id in the group is the option's value, so button(3) is the "4 x 4" picture and
    // not a position in the row.
    pictures->button(3)->click();
    QCOMPARE(SettingsTab::selectedValue(pictures), 3);
    QCOMPARE(tab.status(), 1);

    SettingsTab::selectValue(combo, 9);
    QCOMPARE(SettingsTab::selectedValue(combo), 9);
    // The 5 is the item's value; the item itself sits at index 0, where the new text is then
    // found.
    SettingsTab::setItemText(combo, 5, "1080i50 (PAL)");
    QCOMPARE(combo->itemText(0), QString("1080i50 (PAL)"));
    SettingsTab::selectValue(combo, 42); // unknown value: selection stays
    QCOMPARE(SettingsTab::selectedValue(combo), 9);
    // The button shows a picture, so the caption survives as its accessible name.
    QCOMPARE(pictures->button(1)->accessibleName(), QString("2 x 2"));
}

QTEST_MAIN(tst_SettingsTab)
#include "tst_settingstab.moc"
