/*
 * Tests the label settings tab at three levels: on a FakeUsbConnection with hand-set channel and
 * port counts, on a connection to a simulated unit, and inside a whole settings page built by
 * UnitTest::CardPage. Text goes into the rows through one retyping helper, and results are read
 * back from the tab, from the unit's state and, in one test, from the command line tool. Changes
 * reach the unit or another connection with a delay, so such checks poll with waitUntil first. Row
 * and port indexes start at 0 while captions and default labels start at 1, so row 16 is view 17.
 */
#include "../tools/ctlrunner.h"
#include "cardbookmark.h"
#include "cardfixture.h"
#include "cardpagefixture.h"
#include "cardscrollarea.h"
#include "cardtabbedpages.h"
#include "fakeusbconnection.h"
#include "groupcontroller.h"
#include "labelsettings.h"
#include "portlockbutton.h"
#include "settingsbookmarkbutton.h"
#include "settingslineedit.h"
#include "tabbutton.h"
#include "unitfixture.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>

using namespace Patchora;
using UnitTest::waitUntil;

namespace {

// Keeps the order of tab.bookmarks(), so comparing with an expected list checks count and order as
// well as text. A tab without bookmarks gives an empty list.
QStringList bookmarkTitles(const LabelSettings &tab)
{
    QStringList titles;
    for (const CardBookmark *b : tab.bookmarks())
        titles << b->title();
    return titles;
}

// The index is zero-based. The tab must have a controller, which is null on a channel without
// label access.
QLineEdit *row(const LabelSettings &tab, int index)
{
    return tab.controller()->edit(index);
}

void type(QLineEdit *edit, const QString &text)
{
    CardTest::retype(edit, text);
}

} // namespace

class tst_LabelSettings : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function, so the types are registered before a
    // connection or signal spy exists.
    void initTestCase() { registerMetaTypes(); }
    void bookmarks_data();
    void bookmarks();
    void bookmarkScrollsToItsRows();
    void rowsOfEachModel_data();
    void rowsOfEachModel();
    void saveWritesTypedTextAndCancelReloads();
    void statusFollowsTheLabelSetFunctions();
    void channelWithoutLabelAccessShowsTheHint();
    void saveAndCancelOnTheCard_data();
    void saveAndCancelOnTheCard();
    void lockReleaseOnTheCard();
    void unsavedRowsSurviveARebuiltPage();
    void keyboardGoesRowByRowThroughLockMarks();
};

// An empty title list also stands for "no bookmarks at all": the test derives from it whether
// bookmarks and the jump button are expected.
void tst_LabelSettings::bookmarks_data()
{
    QTest::addColumn<int>("ports");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("16 ports: one block") << 16 << 16 << QStringList();
    QTest::newRow("18 outputs: one block") << 18 << 18 << QStringList();
    QTest::newRow("12 ports") << 12 << 12 << QStringList();
    QTest::newRow("40 ports: blocks of 20") << 40 << 20 << QStringList{"1 - 20", "21 - 40"};
    // Titles come from the block size alone: the second block starts at 19 and is named up to 19 +
    // 17 = 36, although the last row is 25.
    QTest::newRow("25 ports: the last title passes the end") << 25 << 18 << QStringList{"1 - 18", "19 - 36"};
    // 48 divides evenly by both 16 and 12. Taking 16 gives three blocks, where 12 would give four.
    QTest::newRow("48 ports: 16 before 12") << 48 << 16 << QStringList{"1 - 16", "17 - 32", "33 - 48"};
}

void tst_LabelSettings::bookmarks()
{
    QFETCH(int, ports);
    QFETCH(int, blockSize);
    QFETCH(QStringList, titles);
    FakeUsbConnection c;
    // The channel and the port count have to be set before the tab is built, because a default
    // fake connection yields a tab with no controller and no rows.
    c.channel = TessaryConnection::NetworkAccess;
    c.outputs = ports;
    LabelSettings tab(&c, Output);
    QCOMPARE(tab.blockSize(), blockSize);
    QCOMPARE(tab.usesBookmarks(), !titles.isEmpty());
    QCOMPARE(bookmarkTitles(tab), titles);
    QCOMPARE(tab.jumpButton() != nullptr, !titles.isEmpty());
    QCOMPARE(tab.controller()->rowCount(), ports);
}

// With 40 inputs the blocks hold 20 rows, so bookmark 1 is "21 - 40" and its first row has index
// 20.
void tst_LabelSettings::bookmarkScrollsToItsRows()
{
    FakeUsbConnection c;
    c.channel = TessaryConnection::NetworkAccess;
    c.inputs = 40;
    LabelSettings tab(&c, Input);
    // The height is kept far below what 40 rows need, so there is something to scroll.
    tab.resize(620, 400);
    tab.show();
    // Positions and the scroll range depend on the finished layout, so the window must be exposed
    // before they are read.
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    tab.onBookmarkSelected(1);
    QScrollBar *bar = tab.scrollArea()->verticalScrollBar();
    // A scroll bar cannot go past its maximum. If the second block is too short to fill the view,
    // the bookmark ends up below the top edge, and the expected value is clamped the same way.
    QCOMPARE(bar->value(), qMin(tab.bookmarks().at(1)->y(), bar->maximum()));
    // Without this check the comparison above would also pass if both sides were 0 and nothing had
    // scrolled.
    QVERIFY(bar->value() > 0);
    // Input 21 is the first row below the second bookmark, and it is in view.
    QWidget *edit21 = row(tab, 20);
    // In viewport coordinates a negative y means the row was scrolled off the top, and a y at or
    // beyond the height means it is still below the view.
    const QPoint top = edit21->mapTo(tab.scrollArea()->viewport(), QPoint(0, 0));
    QVERIFY(top.y() >= 0 && top.y() < tab.scrollArea()->viewport()->height());
}

void tst_LabelSettings::rowsOfEachModel_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("locks");
    QTest::newRow("16-input sources") << 16 << int(Input) << 16 << false;
    // A 16-input unit has 18 views, so the row count follows the group and not the number of
    // inputs. Lock marks belong to the views only.
    QTest::newRow("16-input views") << 16 << int(Output) << 18 << true;
    QTest::newRow("4-input sources") << 4 << int(Input) << 4 << false;
}

void tst_LabelSettings::rowsOfEachModel()
{
    QFETCH(int, inputs);
    QFETCH(int, group);
    QFETCH(int, rows);
    QFETCH(bool, locks);
    UnitTest::Unit unit(inputs, QString::fromUtf8("input-labels=Cam \xc3\xa4"));
    auto c = unit.connect();
    QVERIFY(c);
    LabelSettings tab(c.get(), PortGroup(group));
    QVERIFY(tab.controller());
    QCOMPARE(tab.controller()->rowCount(), rows);
    QCOMPARE(tab.controller()->locksShown(), locks);
    QVERIFY(bookmarkTitles(tab).isEmpty());
    QCOMPARE(row(tab, 0)->text(), group == Input ? QString::fromUtf8("Cam \xc3\xa4") : QString("View 1"));
    // Each row's number is the caption of its edit, for screen readers.
    const QList<QLabel *> labels = tab.findChildren<QLabel *>();
    // The number label is found through its buddy, the edit it names. For 18 rows this looks up
    // the edit at index 17 and expects the caption "18".
    const auto number =
        std::find_if(labels.begin(), labels.end(), [&](QLabel *l) { return l->buddy() == row(tab, rows - 1); });
    // Must come before the iterator is dereferenced below.
    QVERIFY(number != labels.end());
    QCOMPARE((*number)->text(), QString::number(rows));
    QVERIFY(!row(tab, 0)->accessibleName().isEmpty());
    QCOMPARE(tab.status(), int(SettingsTab::Unchanged));
}

void tst_LabelSettings::saveWritesTypedTextAndCancelReloads()
{
    UnitTest::Unit unit(16);
    auto c = unit.connect();
    QVERIFY(c);
    LabelSettings tab(c.get(), Output);
    tab.show();
    QSignalSpy status(&tab, &SettingsTab::settingsStatusChanged);
    const QString text = QString::fromUtf8("Studio \xe2\x82\xac \xe6\x97\xa5");
    // Index 16 is view 17, a row that exists only because there are more views than inputs. The
    // text mixes one-byte and three-byte UTF-8 characters.
    type(row(tab, 16), text);
    QCOMPARE(tab.status(), int(SettingsTab::Changed));
    // Retyping empties the row first, which is invalid for a moment.
    QCOMPARE(status.size(), 2);
    tab.applyChanges();
    QVERIFY(waitUntil([&] { return unit.label(Output, 16) == text; }));
    // The unit's state holds raw bytes, so this checks the UTF-8 encoding itself and not just a
    // decoded string.
    QCOMPARE(unit.state().label(Output, 16), text.toUtf8());

    type(row(tab, 2), "Not kept");
    tab.revertChanges();
    QCOMPARE(row(tab, 2)->text(), QString("View 3"));
    // Cancel goes back to what the unit holds now, so the label saved above stays and does not
    // return to its value from when the tab was opened.
    QCOMPARE(row(tab, 16)->text(), text);
    QCOMPARE(tab.status(), int(SettingsTab::Unchanged));
}

void tst_LabelSettings::statusFollowsTheLabelSetFunctions()
{
    UnitTest::Unit unit(4, "input-labels=A|B|C|D");
    auto c = unit.connect();
    QVERIFY(c);
    LabelSettings tab(c.get(), Input);
    // A label for the other group is ignored completely: neither the status nor a row changes.
    tab.setLabel(Output, 0, "Other group");
    QCOMPARE(tab.status(), int(SettingsTab::Unchanged));
    QCOMPARE(row(tab, 0)->text(), QString("A"));
    // Index 9 is past the four rows, so no text can change, yet the call still marks the tab as
    // changed.
    tab.setLabel(Input, 9, "No such row");
    QCOMPARE(tab.status(), int(SettingsTab::Changed));
    tab.setLabel(Input, 1, "  Padded  ");
    QCOMPARE(row(tab, 1)->text(), QString("Padded"));
    QCOMPARE(tab.labelText(Input, 1), QString("Padded"));
    // An index out of range and a foreign group both read as an empty string.
    QCOMPARE(tab.labelText(Input, 9), QString());
    QCOMPARE(tab.labelText(Output, 1), QString());
    tab.revertChanges();
    QCOMPARE(tab.status(), int(SettingsTab::Unchanged));
    // Reset only fills the rows with the default names. The unit keeps A to D until applyChanges()
    // is called.
    tab.resetLabels();
    QCOMPARE(tab.status(), int(SettingsTab::Changed));
    QCOMPARE(tab.labelText(Input, 3), QString("Input 4"));
    tab.applyChanges();
    QVERIFY(waitUntil([&] { return unit.label(Input, 3) == "Input 4"; }));
    QCOMPARE(unit.label(Input, 0), QString("Input 1"));
}

void tst_LabelSettings::channelWithoutLabelAccessShowsTheHint()
{
    // The fake connection's channel is left at its default here, which gives no label access.
    FakeUsbConnection usb;
    LabelSettings tab(&usb, Input);
    QVERIFY(!tab.controller());
    QVERIFY(tab.findChildren<QLineEdit *>().isEmpty());
    const QList<QLabel *> labels = tab.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
        return l->text() == "Disconnect USB and use the network connection to configure the labels";
    }));
    tab.resetLabels(); // nothing to reset, nothing breaks
    QCOMPARE(tab.labelText(Input, 0), QString());
}

void tst_LabelSettings::saveAndCancelOnTheCard_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("titles");
    const QStringList titles16{"Sources", "Views", "Video Output", "Configure"};
    // A 4-input card has no "Views" tab, so index 1 is "Video Output" there. The test must not ask
    // for a views tab on that model.
    const QStringList titles4{"Sources", "Video Output", "Configure"};
    QTest::newRow("16-input, Save") << 16 << true << titles16;
    QTest::newRow("16-input, Cancel") << 16 << false << titles16;
    QTest::newRow("4-input, Save") << 4 << true << titles4;
    QTest::newRow("4-input, Cancel") << 4 << false << titles4;
}

void tst_LabelSettings::saveAndCancelOnTheCard()
{
    QFETCH(int, inputs);
    QFETCH(bool, save);
    QFETCH(QStringList, titles);
    UnitTest::CardPage card(inputs);
    QVERIFY(card.page);
    auto *sources = card.tab<LabelSettings>(0);
    auto *views = inputs == 16 ? card.tab<LabelSettings>(1) : nullptr;
    QVERIFY(sources && sources->group() == Input);
    QCOMPARE(views != nullptr, inputs == 16);
    QStringList shown;
    for (int i = 0; i < card.page->settingsTabs().size(); ++i)
        shown << card.page->tabbedPages()->tabButton(i)->text();
    QCOMPARE(shown, titles);

    const QString input = QString::fromUtf8("Kamera \xc3\xa4 \xe2\x82\xac");
    // The quotes have to be escaped in JSON and the comma could be taken for a separator, so this
    // label also tests the tool's output.
    const QString view = QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac \"Wide\", left");
    type(row(*sources, 2), input);
    if (views) {
        card.show(1);
        type(row(*views, 5), view);
    }
    // One press covers both tabs, including the one that is not in front.
    QVERIFY(card.press(save));
    QCOMPARE(row(*sources, 2)->text(), save ? input : QString("Input 3"));

    // The command line sees exactly what was typed, or the unit's labels untouched.
    const CtlTest::Run run =
        CtlTest::run({"show", "127.0.0.1", "--port", QString::number(card.unit.sim->port()), "--json"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject shownUnit = run.json().object();
    QCOMPARE(shownUnit.value("inputs").toArray().at(2).toObject().value("label").toString(),
             save ? input : QString("Input 3"));
    // The neighbouring row was never typed into and must keep its default after Save as well as
    // after Cancel.
    QCOMPARE(shownUnit.value("inputs").toArray().at(1).toObject().value("label").toString(), QString("Input 2"));
    if (views)
        QCOMPARE(shownUnit.value("views").toArray().at(5).toObject().value("label").toString(),
                 save ? view : QString("View 6"));
}

void tst_LabelSettings::lockReleaseOnTheCard()
{
    UnitTest::CardPage card(16);
    QVERIFY(card.page);
    auto holder = card.unit.connect();
    QVERIFY(holder);
    // The lock is set from a second connection, so it is owned there and foreign to the card.
    // Index 7 is view 8.
    holder->setLocks(Output, {{7, Owned}});
    auto *views = card.tab<LabelSettings>(1);
    card.show(1);
    PortLockButton *lock = views->controller()->lockButton(7);
    // The card learns of the lock through its own connection, so the mark appears some time later
    // and cannot be clicked before that.
    QVERIFY(waitUntil([&] { return lock->isMarkShown(); }));
    QTest::mouseClick(lock, Qt::LeftButton);
    // The click alone leaves a pending change in the tab, which Save then carries out.
    QCOMPARE(views->status(), int(SettingsTab::Changed));
    QVERIFY(card.press(true));
    QVERIFY(waitUntil([&] { return holder->lockState(Output, 7) == Unlocked; }));
    QCOMPARE(card.unit.state().lockOwner(7), 0);
}

void tst_LabelSettings::unsavedRowsSurviveARebuiltPage()
{
    UnitTest::CardPage card(16);
    QVERIFY(card.page);
    auto holder = card.unit.connect();
    QVERIFY(holder);
    holder->setLocks(Output, {{1, Owned}});
    auto *views = card.tab<LabelSettings>(1);
    QVERIFY(waitUntil([&] { return views->controller()->lockButton(1)->isMarkShown(); }));
    type(row(*views, 0), "Typed");
    QTest::mouseClick(views->controller()->lockButton(1), Qt::LeftButton);
    // Taken while the first page still has one typed row and one requested lock release, so both
    // kinds of edit are in it.
    const auto edits = card.page->pendingEdits();

    // The card builds the page again (the link was lost and came back) and hands the edits over.
    TessarySettingsPage again(card.connection.get(), nullptr);
    again.restorePendingEdits(edits);
    auto *rebuilt = qobject_cast<LabelSettings *>(again.settingsTabs().at(1));
    QCOMPARE(row(*rebuilt, 0)->text(), QString("Typed"));
    // Row 1 has a release request but no typed text, so its label still comes from the unit.
    QCOMPARE(row(*rebuilt, 1)->text(), QString("View 2"));
    QVERIFY(rebuilt->controller()->lockButton(1)->isReleaseRequested());
    QCOMPARE(rebuilt->status(), int(SettingsTab::Changed));
    // The sources tab was never edited, and restoring must not make it look as if it had been.
    QVERIFY(qobject_cast<LabelSettings *>(again.settingsTabs().at(0))->pendingEdits().isEmpty());
}

void tst_LabelSettings::keyboardGoesRowByRowThroughLockMarks()
{
    UnitTest::Unit unit(16);
    auto c = unit.connect();
    auto holder = unit.connect();
    QVERIFY(c && holder);
    LabelSettings tab(c.get(), Output);
    tab.resize(620, 500);
    tab.show();
    // Key events go to the focus widget, and there is none until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&tab));
    holder->setLocks(Output, {{1, Owned}});
    PortLockButton *lock = tab.controller()->lockButton(1);
    // A hidden mark is skipped by Tab, so the order below holds only once the mark is visible.
    QVERIFY(waitUntil([&] { return lock->isMarkShown(); }));
    row(tab, 0)->setFocus();
    QList<QWidget *> stops;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    // Only a visible mark is a stop, right after its row's label.
    QCOMPARE(stops, (QList<QWidget *>{row(tab, 1), lock, row(tab, 2)}));
    QCOMPARE(lock->accessibleName(), QString("View 2 is locked"));
    QCOMPARE(row(tab, 2)->accessibleName(), QString("Label of view 3"));
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_LabelSettings)
#include "tst_labelsettings.moc"
