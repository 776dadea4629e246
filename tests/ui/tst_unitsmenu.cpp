/*
 * Drives the units menu of the application window with simulated key presses and clicks, and
 * checks what reaches the emulated units. Tests that talk to units start them on 127.0.0.x first,
 * then list the same addresses in a Window, since the menu acts on the rows selected in the list
 * view. An action then passes through a dialog or message box into a run, whose per-unit outcome
 * is read back from the results panel and compared with the state inside the emulators. Runs and
 * dialogs advance in the event loop, so the tests poll with the QTRY macros wherever an outcome
 * arrives later. Remembered units and the firmware directory variable outlive a single window,
 * which is why the tests that change such settings put them back at their end.
 */
#include "windowfixture.h"

#include "../firmware/updatefixture.h"

#include "devicelistmodel.h"
#include "devicelistview.h"
#include "rememberedunits.h"
#include "resultspanel.h"
#include "settingsreview.h"
#include "simunit.h"
#include "unitdiscoveryservices.h"
#include "unitjob.h"
#include "unitrun.h"
#include "unitsmenu.h"
#include "visiblebonjourtessary.h"
#include "visibledeviceswidget.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QUdpSocket>

using WindowTest::Window;

// The "Units" menu in the real window against emulated units on their own
// loopback addresses (control port 9990, direct DNS query on 5353): run in a
// private network namespace (unshare -n), where those ports are free.
class tst_UnitsMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keyboardSelectsSeveralAndTheFilterNarrows();
    void keyboardOpensTheMenus();
    void labelSetGoesToEachSelectedUnit();
    void cancelLeavesUnitsNotStartedAlone();
    void saveSettingsWritesOneDocumentPerUnit();
    void applySettingsShowsTheDryRunFirst();
    void updateSoftwareGoesOneUnitAtATime();
    void galleryMarksAnOlderUnitOnly_data();
    void galleryMarksAnOlderUnitOnly();
    void rememberedUnitsComeBackAfterARestart();

private:
    static std::unique_ptr<Sim::SimUnit> startUnit(int host, const QString &name, int inputs = 16,
                                                   const QString &faults = QString(), bool discovery = false);
    static DeviceListView *showList(Window &w);
    static QStringList column(ResultsPanel *panel, int column);
    static QString writeFile(const QString &name, const QByteArray &text);
    QTemporaryDir m_files;

    // Three units of a rack, listed in the window: A-01 (16 inputs), A-02 and
    // A-03 (16 inputs, with the emulator's `faults`), at 127.0.0.2 to 4.
    struct Rack {
        // The emulators are started in the initializer list, so they listen before the constructor
        // body lists their addresses in the window. The number of inputs given to startUnit() and
        // to w.add() has to agree for each unit, as the list entry is made from the record and not
        // from the emulator.
        Rack(int secondInputs, const QString &thirdFaults)
            : a(startUnit(2, "Rack A-01"))
            , b(startUnit(3, "Rack A-02", secondInputs))
            , c(startUnit(4, "Rack A-03", 16, thirdFaults))
        {
            w.add("Rack A-01", 16, "127.0.0.2");
            w.add("Rack A-02", secondInputs, "127.0.0.3");
            w.add("Rack A-03", 16, "127.0.0.4");
        }
        // Members are destroyed in reverse order of declaration: the window goes first, while the
        // units it may still be connected to exist. Moving `w` above the units would turn that
        // round.
        std::unique_ptr<Sim::SimUnit> a, b, c;
        Window w;
    };
};

// A QSKIP here skips the test functions as well, so a busy port ends the program without failures.
// The probe socket is a local, so the port is free again when this function returns and the
// emulated units can bind it.
void tst_UnitsMenu::initTestCase()
{
    WindowTest::prepareEnvironment();
    UpdateTest::useBuildRuntime();
    Sim::registerDiscoveryServiceKeys();
    QUdpSocket probe;
    if (!probe.bind(QHostAddress("127.0.0.2"), 5353))
        QSKIP("UDP port 5353 of 127.0.0.2 is taken: run inside a private network namespace (unshare -n)");
}

std::unique_ptr<Sim::SimUnit> tst_UnitsMenu::startUnit(int host, const QString &name, int inputs, const QString &faults,
                                                       bool discovery)
{
    Sim::UnitOptions options;
    QString error;
    // Each arg() call fills the lowest place marker left, so the order of the calls matters. The
    // host appears twice: plain in the address, and padded to two digits in the id, which keeps
    // the ids of different hosts apart. The last call fills two markers at once, so that a comma
    // is written just when there are faults to follow it.
    const QString spec = QString("model=%1,address=127.0.0.%2,port=9990,name=%3,id=00aa11bb22%4%5%6")
                             .arg(inputs)
                             .arg(host)
                             .arg(name)
                             .arg(host, 2, 10, QChar('0'))
                             .arg(faults.isEmpty() ? "" : ",", faults);
    if (!Sim::parseUnitSpec(spec, Sim::UnitOptions(), options, &error))
        qFatal("bad unit spec: %s", qPrintable(error));
    auto unit = std::make_unique<Sim::SimUnit>(options);
    // The services have to be added before start(), so that they are in place from the first query
    // on.
    if (discovery)
        Sim::addDiscoveryServices(*unit, false);
    if (!unit->start(&error))
        qFatal("unit did not start: %s", qPrintable(error));
    return unit;
}

DeviceListView *tst_UnitsMenu::showList(Window &w)
{
    // The page is switched before the table is touched, because the table is built when the list
    // is first shown. The focus then goes to the table, so that the key presses of the tests meet
    // the state a user would have.
    w->onListViewSelected();
    auto *list = qobject_cast<DeviceListView *>(w->listView());
    list->view()->setFocus();
    return list;
}

// Reads one column from top to bottom. The result has one entry per unit in the order of the
// panel's rows, so an index into it, such as at(2) for the third unit, also fits the other
// columns.
QStringList tst_UnitsMenu::column(ResultsPanel *panel, int column)
{
    QStringList texts;
    for (int i = 0; i < panel->rows()->topLevelItemCount(); ++i)
        texts << panel->rows()->topLevelItem(i)->text(column);
    return texts;
}

// The directory is static and is removed when the program exits, so a returned path stays valid
// across tests. Writing a name again truncates the earlier file. A short write counts as a
// failure, just like a file that cannot be opened.
QString tst_UnitsMenu::writeFile(const QString &name, const QByteArray &text)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_UnitsMenu::keyboardSelectsSeveralAndTheFilterNarrows()
{
    Window w;
    for (const char *name : {"Rack A-01", "Rack A-02", "Rack A-03", "Rack B-01", "Rack B-02"})
        w.add(name, 16, QString("10.1.2.%1").arg(w.list()->count() + 1));
    DeviceListView *list = showList(w);
    QTreeView *view = list->view();
    UnitsMenu *units = w->unitsMenu();
    // Asks the menu for the selection at each call, so the same lambda shows the effect of the
    // latest key press.
    const auto names = [&] {
        QStringList n;
        for (VisibleDevice *d : units->selectedUnits())
            n << d->name();
        return n;
    };

    // End followed by Home puts the current row on the first unit and selects it alone, whichever
    // row was current before. The Shift steps then extend the range from there.
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(names(), QStringList{"Rack A-01"});
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(names(), (QStringList{"Rack A-01", "Rack A-02", "Rack A-03"}));
    // Ctrl moves without selecting; Ctrl+Space adds the row.
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    // The current row was the third, so two steps with Ctrl reach the fifth, "Rack B-02". "Rack
    // B-01" is passed over and must not turn up in the selection.
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(names(), (QStringList{"Rack A-01", "Rack A-02", "Rack A-03", "Rack B-02"}));
    QVERIFY(units->loadLabelSetAction()->isEnabled());

    // The filter narrows the choice to what it shows, and Ctrl+A takes all shown.
    QTest::keyClicks(list->filterField(), "B-0");
    QCOMPARE(names(), QStringList{"Rack B-02"});
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(names(), (QStringList{"Rack B-01", "Rack B-02"}));
    // A unit the filter hides leaves: the count follows.
    QVERIFY(w.family->networkDeviceLost(SampleUnits::record("Rack A-01", 16, "10.1.2.1")));
    // Five units were added and one was lost, which leaves four; the filter "B-0" shows two of
    // them. The lost unit was hidden at the time, so the first number stays and the second drops.
    QCOMPARE(list->countLabel()->text(), QString("2 of 4 units"));
    // In the field Ctrl+A selects its text, not the units.
    list->filterField()->setFocus();
    // Starts from an empty selection, so that names() staying empty proves the key press did not
    // reach the table.
    view->clearSelection();
    QTest::keyClick(list->filterField(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->filterField()->selectedText(), QString("B-0"));
    QVERIFY(names().isEmpty());
    QVERIFY(!units->loadLabelSetAction()->isEnabled());

    // Every network unit's address is in the list, also one found by DNS-SD
    // once it has been resolved.
    list->filterField()->clear();
    QVERIFY(w.family->networkDeviceFound(SampleUnits::record("Rack C-01")));
    auto *found = dynamic_cast<VisibleBonjourTessary *>(w.list()->device(w.list()->count() - 1));
    QVERIFY(found && found->name() == "Rack C-01");
    found->setResolvedAddress("10.1.2.77");
    QCOMPARE(DeviceListModel::addressText(found), QString("10.1.2.77"));
}

void tst_UnitsMenu::keyboardOpensTheMenus()
{
    Window w;
    w.add("Rack A-01", 16, "10.1.2.1");
    w->activateWindow();
    // Focus and shortcuts work in the active window, and the window system may grant activation
    // later, hence the polling.
    QTRY_VERIFY(w->isActiveWindow());
    // The list's table waits until the list is first shown: a window that
    // starts in the gallery does not pay for it.
    auto *list = qobject_cast<DeviceListView *>(w->listView());
    QVERIFY(list && !list->isBuilt());
    // Ctrl+2 shows the list from the gallery, with the focus in it.
    w->gallery()->setFocus();
    QTest::keyClick(w->gallery(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(w->pages()->currentWidget(), static_cast<QWidget *>(list));
    QTRY_VERIFY(list->view()->hasFocus());
    QMenu *menu = w->unitsMenu()->menu();
    QVERIFY(w->menuBar()->actions().contains(menu->menuAction()));
    QTest::keyClick(list->view(), Qt::Key_End);
    QTRY_VERIFY(list->view()->hasFocus());
    // The menu key's context-menu event opens the list's menu at the current
    // row, Alt+U the menu bar's.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(-1, -1));
    // The event is sent by hand, as a simulated key press does not produce it. Its position of
    // (-1, -1) names no place in the table, so the menu has to work out its place from the current
    // row.
    QApplication::sendEvent(list->view()->viewport(), &key);
    QTRY_VERIFY(menu->isVisible());
    const QRect row = list->view()->visualRect(list->view()->currentIndex());
    // visualRect() is in viewport coordinates, so the bottom edge of the row is mapped to the
    // screen through the viewport before it is compared with the menu. A few pixels of difference
    // are allowed for.
    QVERIFY(qAbs(menu->pos().y() - list->view()->viewport()->mapToGlobal(row.bottomLeft()).y()) < 4);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    QTest::keyClick(list->view(), Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    // The shortcut opens the file dialog for the selection.
    list->view()->setFocus();
    QTRY_VERIFY(list->view()->hasFocus());
    QTest::keyClick(list->view(), Qt::Key_L, Qt::ControlModifier);
    QFileDialog *dialog = nullptr;
    // The lookup is part of the polled condition: each attempt searches the window's children
    // anew, and `dialog` holds the result once the dialog exists and is visible.
    QTRY_VERIFY((dialog = w->findChild<QFileDialog *>("LoadLabelSetDialog")) && dialog->isVisible());
    dialog->reject();

    // The accessible tree names the new parts.
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(w->unitsMenu()->resultsPanel()->rows());
    QVERIFY(panel);
    QCOMPARE(panel->text(QAccessible::Name), QString("Results by unit"));
    QAccessibleInterface *copy = QAccessible::queryAccessibleInterface(w->unitsMenu()->resultsPanel()->copyButton());
    QCOMPARE(copy->text(QAccessible::Name), QString("Copy the results"));
}

void tst_UnitsMenu::labelSetGoesToEachSelectedUnit()
{
    // The three units are chosen for three different outcomes of one file: a unit with 16 inputs
    // that takes it whole, one with 4 inputs that has room for part of it, and one that refuses
    // the changes.
    Rack rack(4, "nak-every=1");
    auto &a = rack.a;
    auto &b = rack.b;
    auto &c = rack.c;
    Window &w = rack.w;
    DeviceListView *list = showList(w);
    QTest::keyClick(list->view(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w->unitsMenu()->selectedUnits().size(), 3);

    // Input 5 and the view label are more than the Tessary 4 has: skipped there.
    const QString path = writeFile("rack.txt", "Input, 1, Cam 1\nInput, 5, Cam 5\nOutput, 1, Program\n");
    w->unitsMenu()->loadLabelSetAction()->trigger();
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = w->findChild<QFileDialog *>("LoadLabelSetDialog")) && dialog->isVisible());
    dialog->selectFile(path);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object. Both
    // objects live in this thread, which makes the call direct: the panel can be checked straight
    // afterwards.
    QMetaObject::invokeMethod(dialog, "accept");

    ResultsPanel *panel = w->unitsMenu()->resultsPanel();
    QVERIFY(panel->isVisible());
    QCOMPARE(column(panel, ResultsPanel::UnitColumn), (QStringList{"Rack A-01", "Rack A-02", "Rack A-03"}));
    QCOMPARE(column(panel, ResultsPanel::AddressColumn), (QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
    // While the run is at work the panel cannot be closed. This has to be checked before the wait
    // below lets the run finish.
    QVERIFY(!panel->closeButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isRunning(), 20000);
    QCOMPARE(column(panel, ResultsPanel::StateColumn), (QStringList{"Done", "Done", "Failed"}));
    const QStringList details = column(panel, ResultsPanel::DetailColumn);
    QCOMPARE(details.at(0), QString("3 labels changed."));
    QCOMPARE(details.at(1), QString("1 label changed. 2 labels skipped: the unit lacks their ports."));
    // Refusals are counted by block and not by label: the file's three labels travel as two
    // blocks, one for the inputs and one for the outputs, so the text speaks of two changes.
    QCOMPARE(details.at(2),
             QString("The unit refused 2 changes (NAK: \"INPUT LABELS:\", \"OUTPUT LABELS:\"); they were "
                     "not applied."));
    // Ports count from 1 in the file and from 0 in the emulator's state, so "Input, 5" is looked
    // up at index 4.
    QCOMPARE(QString::fromUtf8(a->state().label(Patchora::Input, 0)), QString("Cam 1"));
    QCOMPARE(QString::fromUtf8(a->state().label(Patchora::Input, 4)), QString("Cam 5"));
    QCOMPARE(QString::fromUtf8(a->state().label(Patchora::Output, 0)), QString("Program"));
    QCOMPARE(QString::fromUtf8(b->state().label(Patchora::Input, 0)), QString("Cam 1"));
    QVERIFY(QString::fromUtf8(c->state().label(Patchora::Input, 0)) != "Cam 1");
    QVERIFY(panel->summaryLabel()->text().contains("2 done, 1 failed"));

    // The rows as text, one line a unit.
    QTest::mouseClick(panel->copyButton(), Qt::LeftButton);
    // Empty parts are skipped, so a line break at the end of the copied text does not count as a
    // fourth line.
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QString("Rack A-01\t127.0.0.2\tDone\t3 labels changed."));

    // The same file again changes nothing on the units that took it.
    list->view()->setFocus();
    // Home and one Shift step select the first two units and leave out the third, which refuses
    // changes and would report a failure again.
    QTest::keyClick(list->view(), Qt::Key_Home);
    QTest::keyClick(list->view(), Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(w->unitsMenu()->loadLabelSet(path));
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isRunning(), 20000);
    QCOMPARE(column(panel, ResultsPanel::StateColumn), (QStringList{"Unchanged", "Unchanged"}));

    // A file with a line that cannot be read goes to no unit.
    const QString broken = writeFile("broken.txt", "Input, 1, Cam X\nSideways, 2, Nope\n");
    // The first line of the file is valid, so a loader that sent lines as it read them would have
    // changed input 1 to "Cam X". The label still being "Cam 1" further down shows that the whole
    // file is read before a unit is touched.
    QVERIFY(!w->unitsMenu()->loadLabelSet(broken));
    QVERIFY(w->unitsMenu()->messageBox());
    QVERIFY(w->unitsMenu()->messageBox()->text().contains("Line 2 of \"broken.txt\""));
    w->unitsMenu()->messageBox()->close();
    QCOMPARE(QString::fromUtf8(a->state().label(Patchora::Input, 0)), QString("Cam 1"));

    // The panel stays until it is closed.
    QVERIFY(panel->isVisible());
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

// Two units more than may run at once are listed, so exactly two are still waiting when the run is
// cancelled. The expected numbers are taken from the constant, so a different limit moves them
// along.
void tst_UnitsMenu::cancelLeavesUnitsNotStartedAlone()
{
    // Slow units, so that the run is still at work when it is cancelled.
    const int count = UnitsMenu::LabelSetUnitsAtOnce + 2;
    std::vector<std::unique_ptr<Sim::SimUnit>> sims;
    Window w;
    for (int i = 0; i < count; ++i) {
        const QString name = QString("Rack B-%1").arg(i + 1, 2, 10, QChar('0'));
        sims.push_back(startUnit(2 + i, name, 16, "delay-ms=300"));
        w.add(name, 16, QString("127.0.0.%1").arg(2 + i));
    }
    DeviceListView *list = showList(w);
    QTest::keyClick(list->view(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(w->unitsMenu()->loadLabelSet(writeFile("slow.txt", "Input, 1, Slow 1\n")));
    ResultsPanel *panel = w->unitsMenu()->resultsPanel();
    // No event loop runs between loadLabelSet() and this line, so the first batch has to be at
    // work already when the call returns.
    QCOMPARE(panel->run()->count(UnitJob::Working), UnitsMenu::LabelSetUnitsAtOnce);

    // Closing the window while it runs asks first.
    w->close();
    QTRY_VERIFY(w->unitsMenu()->messageBox() && w->unitsMenu()->messageBox()->isVisible());
    QVERIFY(w->isVisible());
    // Keeping the run is the default button, so that pressing Enter in the question does not end
    // the work. The click leaves both the window and the run in place for the cancel step that
    // follows.
    QAbstractButton *keep = w->unitsMenu()->messageBox()->defaultButton();
    QVERIFY(keep);
    QCOMPARE(keep->text(), QString("Keep Working"));
    keep->click();
    QVERIFY(w->isVisible());

    QVERIFY(panel->cancelButton()->isEnabled());
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    QVERIFY(panel->isRunning()); // the units at work finish
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isRunning(), 30000);
    // Rows keep the order of the list and units start in that order, so the first
    // LabelSetUnitsAtOnce rows are the finished ones and the rest of the column, from mid() on,
    // holds the two that never began.
    const QStringList states = column(panel, ResultsPanel::StateColumn);
    QCOMPARE(states.count("Done"), UnitsMenu::LabelSetUnitsAtOnce);
    QCOMPARE(states.mid(UnitsMenu::LabelSetUnitsAtOnce), (QStringList{"Not started", "Not started"}));
    for (int i = 0; i < count; ++i) {
        const bool started = i < UnitsMenu::LabelSetUnitsAtOnce;
        // Both sides are booleans: a started unit must have the label, and one that was not
        // started must not have it. The emulator's own state is asked, so a wrong text in the
        // panel cannot hide a change that was sent.
        QCOMPARE(QString::fromUtf8(sims[size_t(i)]->state().label(Patchora::Input, 0)) == "Slow 1", started);
    }
    QVERIFY(panel->closeButton()->isEnabled());
}

void tst_UnitsMenu::saveSettingsWritesOneDocumentPerUnit()
{
    // The third unit announces a protocol major version of 3, which the save has to report as a
    // failure for that unit without stopping the others.
    Rack rack(16, "protocol-major=3");
    Window &w = rack.w;
    QTemporaryDir folder;
    const QString kept = folder.filePath("Rack A-02.yaml");
    writeFile("unused", "");
    {
        // The file object lives in its own block: its destructor closes the file, so the text is
        // on disk before saveSettings() looks into the folder.
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    DeviceListView *list = showList(w);
    QTest::keyClick(list->view(), Qt::Key_A, Qt::ControlModifier);
    UnitsMenu *units = w->unitsMenu();
    QVERIFY(units->saveSettings(folder.path()));
    // A file that exists is replaced only when the user says so.
    QTRY_VERIFY(units->messageBox() && units->messageBox()->isVisible());
    QVERIFY(units->messageBox()->text().contains("\"Rack A-02.yaml\" exists already"));
    QAbstractButton *keep = nullptr;
    // Buttons are found by their text. The pointer stays null if none matches, and the check after
    // the loop then fails before the click.
    for (QAbstractButton *button : units->messageBox()->buttons())
        keep = button->text() == "Keep Them" ? button : keep;
    QVERIFY(keep);
    keep->click();
    ResultsPanel *panel = units->resultsPanel();
    // run() is tested first, because polling may begin before there is a run to ask about.
    QTRY_VERIFY_WITH_TIMEOUT(panel->run() && !panel->isRunning(), 20000);
    QCOMPARE(column(panel, ResultsPanel::StateColumn), (QStringList{"Done", "Unchanged", "Failed"}));
    QCOMPARE(column(panel, ResultsPanel::DetailColumn).at(0), QString("Saved as \"Rack A-01.yaml\"."));
    QVERIFY(column(panel, ResultsPanel::DetailColumn).at(2).contains("protocol version"));
    QFile saved(folder.filePath("Rack A-01.yaml"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray document = saved.readAll();
    QVERIFY(document.startsWith("tessary-settings: 1"));
    QVERIFY(document.contains("name: Rack A-01"));
    QVERIFY(document.contains("address: 127.0.0.2"));
    QFile old(kept);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old\n"));
    // A unit whose settings could not be read leaves no document behind, not even an empty one.
    QVERIFY(!QFileInfo::exists(folder.filePath("Rack A-03.yaml")));

    // Names that are no file names, and two units of one name.
    QCOMPARE(UnitsMenu::documentFileName("Rack/A\x01"), QString("Rack_A_.yaml"));
    QCOMPARE(UnitsMenu::documentFileName("..hidden"), QString("hidden.yaml"));
    // A name of blanks alone leaves nothing to build a file name from, so a fixed name takes its
    // place.
    QCOMPARE(UnitsMenu::documentFileName("  "), QString("Tessary.yaml"));
}

void tst_UnitsMenu::applySettingsShowsTheDryRunFirst()
{
    Rack rack(4, "nak-every=1");
    auto &a = rack.a;
    auto &b = rack.b;
    Window &w = rack.w;
    // The present label is read from the emulator before anything is sent. It serves twice: as the
    // old value the review must show, and as proof that neither the dry run nor the cancelled
    // review changed it.
    const QString before = QString::fromUtf8(a->state().label(Patchora::Input, 2));
    const QString path = writeFile("replay.yaml", "tessary-settings: 1\nlabels:\n  inputs: {3: Replay, 9: Nine}\n");
    DeviceListView *list = showList(w);
    QTest::keyClick(list->view(), Qt::Key_A, Qt::ControlModifier);
    UnitsMenu *units = w->unitsMenu();
    QVERIFY(units->applySettings(path));
    QTRY_VERIFY_WITH_TIMEOUT(units->review() && units->review()->isVisible(), 20000);
    auto *review = qobject_cast<SettingsReview *>(units->review());
    const QString text = review->text();
    QVERIFY2(text.contains(QString("  Input 3: %1 → Replay").arg(before)), qPrintable(text));
    // The document sets inputs 3 and 9. This unit has 4 inputs, so input 3 alone counts and the
    // review speaks of one setting.
    QVERIFY2(text.contains("Rack A-02 (127.0.0.3): 1 setting would change."), qPrintable(text));
    // The dry run sent nothing.
    QCOMPARE(QString::fromUtf8(a->state().label(Patchora::Input, 2)), before);

    // Cancel sends nothing either.
    review->reject();
    // Waits until the menu has let go of the first review. Otherwise the next wait could be met by
    // the old one, and the Apply button would be looked up in it.
    QTRY_VERIFY(!units->review());
    QCOMPARE(QString::fromUtf8(a->state().label(Patchora::Input, 2)), before);

    QVERIFY(units->applySettings(path));
    QTRY_VERIFY_WITH_TIMEOUT(units->review() && units->review()->isVisible(), 20000);
    review = qobject_cast<SettingsReview *>(units->review());
    QVERIFY(review->applyButton()->isEnabled());
    QTest::mouseClick(review->applyButton(), Qt::LeftButton);
    ResultsPanel *panel = units->resultsPanel();
    // An idle panel is not running either, so the title is checked as well: the wait ends when a
    // run for settings exists and has finished.
    QTRY_VERIFY_WITH_TIMEOUT(panel->run() && panel->run()->title().startsWith("Settings") && !panel->isRunning(),
                             20000);
    QCOMPARE(column(panel, ResultsPanel::StateColumn), (QStringList{"Done", "Done", "Failed"}));
    QCOMPARE(QString::fromUtf8(a->state().label(Patchora::Input, 2)), QString("Replay"));
    QCOMPARE(QString::fromUtf8(b->state().label(Patchora::Input, 2)), QString("Replay"));
    QVERIFY(column(panel, ResultsPanel::DetailColumn).at(2).startsWith("The unit refused"));
}

void tst_UnitsMenu::updateSoftwareGoesOneUnitAtATime()
{
    const QString older = UpdateTest::olderImage1();
    // Emulators are started for the first two addresses. The other two list entries have none
    // behind them, since those units are left out of the update on the strength of their records
    // alone.
    const UpdateTest::Unit a = UpdateTest::startUnit("127.0.0.2", "internal-version=" + older);
    const UpdateTest::Unit b = UpdateTest::startUnit(
        "127.0.0.3", "internal-version=" + older + ",update-refuse-commit,update-error=commit failed");
    Window w;
    const auto add = [&](const QString &name, int inputs, const QString &address, const QString &versions) {
        // QVERIFY leaves its function with a plain return, which works here because the lambda
        // returns void.
        QVERIFY(w.family->networkDeviceFound(SampleUnits::record(name, inputs, address, QString(), false, versions)));
    };
    add("Rack D-01", 16, "127.0.0.2", older);
    add("Rack D-02", 16, "127.0.0.3", older);
    add("Rack D-03", 16, "127.0.0.4", QString()); // current
    add("Rack D-04", 4, "127.0.0.5", older);
    DeviceListView *list = showList(w);
    QTest::keyClick(list->view(), Qt::Key_A, Qt::ControlModifier);
    UnitsMenu *units = w->unitsMenu();
    QVERIFY(units->updateSoftwareAction()->isEnabled());
    units->updateSoftwareAction()->trigger();
    QTRY_VERIFY(units->messageBox() && units->messageBox()->isVisible());
    QVERIFY(units->messageBox()->text().startsWith("2 units run older software"));
    QAbstractButton *update = nullptr;
    for (QAbstractButton *button : units->messageBox()->buttons())
        update = button->text() == "Update" ? button : update;
    QVERIFY(update);
    update->click();

    ResultsPanel *panel = units->resultsPanel();
    QTRY_VERIFY(panel->run() && panel->run()->title() == "Update Software");
    int most = 0;
    bool progress = false;
    // Watches the run from inside, as the finished panel no longer tells how many jobs overlapped.
    // `most` keeps the highest number of jobs seen at work at one time, and `progress` notes
    // whether the first row ever showed a state beginning with "Working, ".
    connect(panel->run(), &UnitRun::jobChanged, this, [&] {
        most = qMax(most, panel->run()->count(UnitJob::Working));
        progress = progress || panel->rows()->topLevelItem(0)->text(ResultsPanel::StateColumn).startsWith("Working, ");
    });
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isRunning(), 60000);
    QCOMPARE(most, 1);
    QVERIFY(progress);
    QCOMPARE(column(panel, ResultsPanel::StateColumn), (QStringList{"Done", "Failed", "Unchanged", "Unchanged"}));
    const QStringList details = column(panel, ResultsPanel::DetailColumn);
    QVERIFY2(details.at(1).contains("did not commit"), qPrintable(details.at(1)));
    QCOMPARE(details.at(2), QString("Left out: It runs the software of this program's package already."));
    QVERIFY2(details.at(3).startsWith("Left out: A Tessary 4 is updated over USB only"), qPrintable(details.at(3)));
    // The first unit must end up with the versions of the package. This is polled, so the emulator
    // may take them on shortly after the job has finished. The second, which refused the commit,
    // must still report the older versions.
    QTRY_COMPARE(a.sim->firmware().internalVersions, UpdateTest::packageVersions16());
    QCOMPARE(b.sim->firmware().internalVersions, older);
}

// Each row pairs the versions a unit reports with whether a firmware package is available. The
// mark is expected for one combination, older versions with a package; equal, newer or unreadable
// versions give none, and neither does an older unit when there is no package to update it from.
void tst_UnitsMenu::galleryMarksAnOlderUnitOnly_data()
{
    QTest::addColumn<QString>("versions");
    QTest::addColumn<bool>("package");
    QTest::addColumn<bool>("marked");
    const QString newer = QStringLiteral("01:00:00000000:00030008-02:00:02000000:00020101");
    QTest::newRow("older") << UpdateTest::olderImage1() << true << true;
    QTest::newRow("current") << UpdateTest::packageVersions16() << true << false;
    QTest::newRow("newer than the package") << newer << true << false;
    QTest::newRow("versions unreadable") << "01:zz" << true << false;
    QTest::newRow("older, no package installed") << UpdateTest::olderImage1() << false << false;
}

void tst_UnitsMenu::galleryMarksAnOlderUnitOnly()
{
    QFETCH(QString, versions);
    QFETCH(bool, package);
    QFETCH(bool, marked);
    QTemporaryDir empty;
    // The old value is kept so that later tests find the package again. An empty directory stands
    // for "no package installed", and the variable is set before the window is made, so the window
    // never sees the real one in that case.
    const QByteArray packages = qgetenv(TessaryXmegaFirmware::DirectoryVariable);
    if (!package)
        qputenv(TessaryXmegaFirmware::DirectoryVariable, empty.path().toLocal8Bit());
    Window w;
    QVERIFY(
        w.family->networkDeviceFound(SampleUnits::record("Rack G-01", 16, "127.0.0.2", QString(), false, versions)));
    auto *mark = w->findChild<QLabel *>("firmwareMark");
    QVERIFY(mark);
    QTRY_COMPARE(w.list()->count(), 1);
    // isVisibleTo() asks whether the label would show if the window did, so the result does not
    // depend on the window itself being on screen.
    QCOMPARE(mark->isVisibleTo(w.window.get()), marked);
    if (marked)
        QVERIFY2(mark->text().startsWith("Software update available"), qPrintable(mark->text()));
    qputenv(TessaryXmegaFirmware::DirectoryVariable, packages);
}

// Each block below stands for one start of the program: its window is destroyed at the closing
// brace, while the stored units carry over to the next block. The blocks build on each other, so
// their order matters: two units are stored first, then one falls silent and is forgotten, and one
// is left for the last start.
void tst_UnitsMenu::rememberedUnitsComeBackAfterARestart()
{
    // Shortens the time a remembered unit is given to answer, so that "Not answering" appears
    // within the polling time. The last line of the test sets the value to 10000 for what runs
    // afterwards.
    RememberedUnits::setAskMsForTesting(1500);
    auto a = startUnit(2, "Rack C-01", 16, QString(), true);
    auto b = startUnit(3, "Rack C-02", 4, QString(), true);
    {
        Window w;
        w->addDeviceByAddress(QHostAddress("127.0.0.2"));
        w->addDeviceByAddress(QHostAddress("127.0.0.3"));
        QTRY_COMPARE(w.list()->count(), 2);
        QCOMPARE(RememberedUnits::stored().size(), 2);
        // Only what the user added by address is remembered.
        w.add("Rack Z-99", 16, "127.0.0.99");
        QCOMPARE(w.list()->count(), 3);
        QCOMPARE(RememberedUnits::stored().size(), 2);
    }
    {
        // Remembered and given on the command line as well: each listed once,
        // in the list as in the gallery.
        auto *window = new AdminUtilityWindow;
        // The addresses are added before the window is handed to the fixture, as they would be
        // when they come from the command line.
        window->addDeviceByAddress(QHostAddress("127.0.0.2"));
        window->addDeviceByAddress(QHostAddress("127.0.0.3"));
        Window w(window, false, true);
        // A fixed wait, because the test is about something that must not happen: polling for a
        // count of 2 would succeed at once and miss a duplicate that arrives later.
        QTest::qWait(1500);
        QCOMPARE(w.list()->count(), 2);
        auto *list = qobject_cast<DeviceListView *>(w->listView());
        QCOMPARE(list->model()->rowCount(), 2);
        // The model and the filtering proxy are counted separately, so a duplicate in the table is
        // noticed even when the gallery's list is right.
        QCOMPARE(list->proxy()->rowCount(), 2);
    }
    b.reset(); // no longer answers

    {
        Window w(nullptr, false, true);
        // The unit that answers has its entry turned into a VisibleBonjourTessary, while the
        // silent one stays a RememberedUnitDevice. Waiting for the type and not just for the count
        // makes sure the first answer is in.
        QTRY_VERIFY(w.list()->count() == 2 && dynamic_cast<VisibleBonjourTessary *>(w.list()->device(0)));
        auto *silent = dynamic_cast<RememberedUnitDevice *>(w.list()->device(1));
        QVERIFY(silent);
        // The unit is gone by now, so its name, model and address can come from nowhere but the
        // store.
        QCOMPARE(silent->name(), QString("Rack C-02"));
        QCOMPARE(silent->modelName(), QString("Tessary 4"));
        QCOMPARE(DeviceListModel::addressText(silent), QString("127.0.0.3"));
        QTRY_COMPARE(DeviceListModel::connectionText(silent), QString("Not answering"));
        // Still listed once the question has timed out.
        QCOMPARE(w.list()->count(), 2);

        // The context menu forgets it.
        DeviceListView *list = showList(w);
        QTest::keyClick(list->view(), Qt::Key_End);
        // End selects the last row, which is the silent unit. Forgetting it must take it out of
        // the window's list and out of the store, so both counts drop from 2 to 1.
        QCOMPARE(w->unitsMenu()->selectedUnits(), QList<VisibleDevice *>{silent});
        QVERIFY(w->unitsMenu()->forgetAction()->isEnabled());
        w->unitsMenu()->forgetAction()->trigger();
        QCOMPARE(w.list()->count(), 1);
        QCOMPARE(RememberedUnits::stored().size(), 1);
    }
    {
        // Given on the command line as well: listed once, in the list as in the gallery.
        auto *window = new AdminUtilityWindow;
        window->addDeviceByAddress(QHostAddress("127.0.0.2"));
        Window w(window, false, true);
        QTest::qWait(1000);
        QCOMPARE(w.list()->count(), 1);
        QCOMPARE(w.list()->device(0)->name(), QString("Rack C-01"));
        auto *list = qobject_cast<DeviceListView *>(w->listView());
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->proxy()->rowCount(), 1);
    }
    RememberedUnits::setAskMsForTesting(10000);
}

QTEST_MAIN(tst_UnitsMenu)
#include "tst_unitsmenu.moc"
