/*
 * Checks how a group of label edits and lock buttons follows a unit, and what it sends back. Each
 * test starts a simulated unit, connects one or more clients and builds the rows on the first of
 * them. Typed texts and requested releases stay in the rows until apply() sends them, while
 * changes made by a second client arrive through the connection and update the rows the user has
 * not touched. Answers come in through the event loop, so the tests wait for a condition before
 * they compare.
 */
#include "cardfixture.h"
#include "groupcontroller.h"
#include "labelvalidator.h"
#include "portlockbutton.h"
#include "settingslineedit.h"
#include "unitfixture.h"

#include <QWidget>

using namespace Patchora;
using UnitTest::waitUntil;

namespace {

// The rows of one group as the labels tab builds them, on one widget.
struct Rows {
    // Parent of all edits and locks, which it deletes. It is declared before the controller and so
    // destroyed after it, which means the controller never outlives its row widgets.
    QWidget widget;
    GroupController controller;
    QList<SettingsLineEdit *> edits;
    // Stays empty for a group without locks, so it may be indexed only where the controller shows
    // them.
    QList<PortLockButton *> locks;

    // The controller is given the address of the connection, so the connection has to outlive the
    // rows. The tests declare it first for that reason.
    Rows(TessaryConnection &c, PortGroup group) : controller(&c, group)
    {
        for (int i = 0; i < c.portCount(group); ++i) {
            auto *edit = new SettingsLineEdit(&widget);
            // The edit is the validator's parent and deletes it.
            edit->setValidator(new LabelValidator(edit));
            edit->move(0, i * 30);
            // The lock stays null unless the controller shows locks for this group. The index
            // passed to addRow() equals the position in the lists, so edits[i] belongs to port i.
            GroupController::RowWidgets row{edit, nullptr};
            if (controller.locksShown()) {
                row.lock = new PortLockButton(&widget);
                row.lock->move(300, i * 30);
                locks << row.lock;
            }
            edits << edit;
            controller.addRow(row, i);
        }
        // Rows are 30 px apart, so four ports need a height of 120. The widget is shown because
        // the tests click and type on its children.
        widget.resize(400, 30 * c.portCount(group));
        widget.show();
    }

    // As a user does it: clears the edit and types the text.
    void type(int row, const QString &text) { CardTest::retype(edits[row], text); }
};

} // namespace

class tst_GroupController : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerMetaTypes(); }
    void applySendsWhatWasTyped_data();
    void applySendsWhatWasTyped();
    void unitChangesKeepWhatTheUserTyped();
    void reloadShowsTheUnitAgain();
    void releaseOfAnotherClientsLock();
    void unlockedPortIgnoresClicks();
    void unitsLockReportUndoesAReleaseRequest();
    void resetToDefaults_data();
    void resetToDefaults();
};

void tst_GroupController::applySendsWhatWasTyped_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("unitHolds");
    const QString utf8 = QString::fromUtf8("Kamera \xc3\xa4\xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac");
    QTest::newRow("input, UTF-8") << int(Input) << utf8 << utf8;
    QTest::newRow("view, UTF-8") << int(Output) << utf8 << utf8;
    QTest::newRow("trailing blanks are trimmed") << int(Input) << "Wide  "
                                                 << "Wide";
    QTest::newRow("comma and quotes") << int(Output) << "\"Wide\", left"
                                      << "\"Wide\", left";
    // Row 1 is the second port, whose label is \"Input 2\" before anything is typed.
    QTest::newRow("emptied row leaves the label") << int(Input) << ""
                                                  << "Input 2";
    // The limit is tried in bytes, not characters: this character takes three bytes in UTF-8, and
    // 13 x 3 = 39.
    const QString full = QString(13, QChar(0x20ac)); // 39 bytes
    QTest::newRow("39 bytes") << int(Output) << full << full;
}

void tst_GroupController::applySendsWhatWasTyped()
{
    QFETCH(int, group);
    QFETCH(QString, typed);
    QFETCH(QString, unitHolds);
    UnitTest::Unit unit(16);
    auto c = unit.connect();
    QVERIFY(c);
    Rows rows(*c, PortGroup(group));
    QCOMPARE(rows.edits[1]->text(), group == Input ? QString("Input 2") : QString("View 2"));
    rows.type(1, typed);
    QCOMPARE(rows.edits[1]->text(), typed);
    // Created after the typing and just before apply(), so that it counts only blocks that follow
    // from saving.
    QSignalSpy answered(unit.sim.get(), &Sim::SimUnit::blockAnswered);
    rows.controller.apply();
    if (typed.trimmed().isEmpty()) {
        // Nothing to send: no block reaches the unit.
        QTest::qWait(100);
        QVERIFY(answered.isEmpty());
    } else {
        // The edited label has to reach the unit as one block, and the third argument of the
        // signal has to be true.
        QVERIFY(waitUntil([&] { return answered.size() == 1; }));
        QVERIFY(answered.first().at(2).toBool());
    }
    QCOMPARE(unit.label(PortGroup(group), 1), unitHolds);
    // The neighbouring port shows that saving one row leaves the others alone.
    QCOMPARE(unit.label(PortGroup(group), 0), group == Input ? QString("Input 1") : QString("View 1"));
}

void tst_GroupController::unitChangesKeepWhatTheUserTyped()
{
    UnitTest::Unit unit(16);
    auto card = unit.connect();
    auto other = unit.connect();
    QVERIFY(card && other);
    Rows rows(*card, Input);
    // The rows now differ in kind: 0 is untouched, 1 was typed, 2 was typed back to its old text
    // and so counts as unchanged, and 3 was filled through setRowText(). Only 1 and 3 may hold out
    // against the unit.
    rows.type(1, "Typing in");
    rows.type(2, "Gone");
    rows.type(2, "Input 3"); // typed back to what the unit had
    rows.controller.setRowText(3, "Loaded");

    other->setLabels(Input, {{0, "Other 1"}, {1, "Other 2"}, {2, "Other 3"}, {3, "Other 4"}});
    // Waits on the connection and not on an edit, because the edit of row 3 is expected to keep
    // its own text.
    QVERIFY(waitUntil([&] { return card->label(Input, 3) == "Other 4"; }));
    QCOMPARE(rows.edits[0]->text(), QString("Other 1"));
    QCOMPARE(rows.edits[1]->text(), QString("Typing in"));
    QCOMPARE(rows.edits[2]->text(), QString("Other 3"));
    QCOMPARE(rows.edits[3]->text(), QString("Loaded"));

    // Saving now sends the user's rows over the other client's labels.
    rows.controller.apply();
    QVERIFY(waitUntil([&] { return unit.label(Input, 3) == "Loaded"; }));
    QCOMPARE(unit.label(Input, 1), QString("Typing in"));
    QCOMPARE(unit.label(Input, 0), QString("Other 1"));
}

void tst_GroupController::reloadShowsTheUnitAgain()
{
    UnitTest::Unit unit(4);
    auto c = unit.connect();
    QVERIFY(c);
    Rows rows(*c, Input);
    rows.type(0, "Edited");
    rows.controller.setRowText(1, "Loaded");
    // Has to drop both kinds of change, the typed text and the one from setRowText().
    rows.controller.reload();
    QCOMPARE(rows.edits[0]->text(), QString("Input 1"));
    QCOMPARE(rows.edits[1]->text(), QString("Input 2"));
    // After the reload the rows follow the unit again.
    auto other = unit.connect();
    QVERIFY(other);
    // If row 0 still counted as edited, this label would be held back and the wait would fail.
    other->setLabels(Input, {{0, "Other 1"}});
    QVERIFY(waitUntil([&] { return rows.edits[0]->text() == "Other 1"; }));
}

void tst_GroupController::releaseOfAnotherClientsLock()
{
    UnitTest::Unit unit(16);
    auto card = unit.connect();
    auto holder = unit.connect();
    QVERIFY(card && holder);
    Rows rows(*card, Output);
    QVERIFY(!rows.locks[4]->isMarkShown());

    holder->setLocks(Output, {{4, Owned}});
    QVERIFY(waitUntil([&] { return rows.locks[4]->isMarkShown(); }));
    // The same lock looks different from each side: Owned to the client that holds it, Locked to
    // the other.
    QCOMPARE(card->lockState(Output, 4), Locked);
    QCOMPARE(holder->lockState(Output, 4), Owned);
    QCOMPARE(rows.locks[4]->focusPolicy(), Qt::StrongFocus);

    QSignalSpy changed(&rows.controller, &GroupController::controlChanged);
    QTest::mouseClick(rows.locks[4], Qt::LeftButton);
    // The click only notes the wish in the row. It is announced once, and the mark goes blank and
    // stops taking clicks, so the wish cannot be toggled back.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!rows.locks[4]->isChecked());
    QVERIFY(!rows.locks[4]->isClickable());
    QVERIFY(rows.locks[4]->isReleaseRequested());
    // A second click on the now blank mark does nothing.
    QTest::mouseClick(rows.locks[4], Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!rows.locks[4]->isChecked());
    // Index 1 is the holder, the second client to connect. An owner of 0, as checked after saving,
    // means that nobody holds the lock.
    QCOMPARE(unit.state().lockOwner(4), unit.clientIds.at(1)); // nothing sent before Save

    rows.controller.apply();
    // The release breaks a lock that belongs to another client. Each client learns of it
    // separately, so both are waited for.
    QVERIFY(waitUntil([&] { return holder->lockState(Output, 4) == Unlocked; }));
    QCOMPARE(unit.state().lockOwner(4), 0);
    QVERIFY(waitUntil([&] { return card->lockState(Output, 4) == Unlocked; }));
    QVERIFY(!rows.locks[4]->isMarkShown());
}

void tst_GroupController::unlockedPortIgnoresClicks()
{
    UnitTest::Unit unit(4);
    auto c = unit.connect();
    QVERIFY(c);
    Rows rows(*c, Output);
    // A unit with 4 inputs has 6 outputs, four views plus \"Solo\" and \"Audio\", and each gets a
    // lock button.
    QCOMPARE(rows.locks.size(), 6);
    QSignalSpy changed(&rows.controller, &GroupController::controlChanged);
    QSignalSpy enabled(rows.locks[0], &PortLockButton::enabledClick);
    QTest::mouseClick(rows.locks[0], Qt::LeftButton);
    QVERIFY(enabled.isEmpty());
    QVERIFY(changed.isEmpty());
    QVERIFY(!rows.locks[0]->isChecked());
    QCOMPARE(rows.locks[0]->focusPolicy(), Qt::NoFocus);
    // Nothing to release: apply sends no lock change.
    QSignalSpy answered(unit.sim.get(), &Sim::SimUnit::blockAnswered);
    rows.controller.apply();
    // There is no condition to wait for when nothing should happen, so a fixed time gives an
    // unwanted block the chance to show up.
    QTest::qWait(100);
    QVERIFY(answered.isEmpty());
}

void tst_GroupController::unitsLockReportUndoesAReleaseRequest()
{
    UnitTest::Unit unit(16);
    auto card = unit.connect();
    auto holder = unit.connect();
    QVERIFY(card && holder);
    Rows rows(*card, Output);
    holder->setLocks(Output, {{2, Owned}});
    QVERIFY(waitUntil([&] { return rows.locks[2]->isMarkShown(); }));
    // Keyboard users release it with the space bar.
    rows.locks[2]->setFocus();
    QTest::keyClick(rows.locks[2], Qt::Key_Space);
    QVERIFY(rows.locks[2]->isReleaseRequested());
    // The holder lets go and locks again: the mark is back and the request is gone.
    holder->setLocks(Output, {{2, ForceUnlock}});
    // The rows must have seen the unlocked state before the holder locks again; otherwise the two
    // reports could not be told apart.
    QVERIFY(waitUntil([&] { return card->lockState(Output, 2) == Unlocked; }));
    QVERIFY(!rows.locks[2]->isReleaseRequested());
    holder->setLocks(Output, {{2, Owned}});
    QVERIFY(waitUntil([&] { return rows.locks[2]->isMarkShown(); }));
    // With the request gone there is nothing to release. Had it survived, saving would take the
    // new lock away from the holder.
    rows.controller.apply();
    QTest::qWait(100);
    QCOMPARE(holder->lockState(Output, 2), Owned);
}

void tst_GroupController::resetToDefaults_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("expected");
    QStringList views16;
    // Yields \"View 1\" to \"View 16\"; the row below appends two more names, which makes 18 for
    // the 18 outputs.
    for (int i = 1; i <= 16; ++i)
        views16 << QString("View %1").arg(i);
    QTest::newRow("16-input views") << 16 << int(Output)
                                    << (views16 << "Solo"
                                                << "Audio");
    QTest::newRow("4-input views") << 4 << int(Output)
                                   << QStringList{"View 1", "View 2", "View 3", "View 4", "Solo", "Audio"};
    QTest::newRow("4-input sources") << 4 << int(Input) << QStringList{"Input 1", "Input 2", "Input 3", "Input 4"};
}

void tst_GroupController::resetToDefaults()
{
    QFETCH(int, inputs);
    QFETCH(int, group);
    QFETCH(QStringList, expected);
    // The starting labels differ from the defaults, so a default in an edit can only have come
    // from resetToDefaults().
    UnitTest::Unit unit(inputs, "input-labels=A|B|C|D,output-labels=E|F|G|H|I|J");
    auto c = unit.connect();
    QVERIFY(c);
    Rows rows(*c, PortGroup(group));
    QCOMPARE(rows.edits[0]->text(), QString(group == Input ? "A" : "E"));
    rows.controller.resetToDefaults();
    QStringList shown;
    // qAsConst() keeps the range-based loop from detaching the shared list.
    for (auto *edit : qAsConst(rows.edits))
        shown << edit->text();
    QCOMPARE(shown, expected);
    // apply() is not called, so the defaults stand only in the edits and the unit keeps its
    // labels.
    QCOMPARE(unit.label(PortGroup(group), 0), QString(group == Input ? "A" : "E")); // nothing sent
}

QTEST_MAIN(tst_GroupController)
#include "tst_groupcontroller.moc"
