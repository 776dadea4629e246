// Every screen of the window as a screen reader and a keyboard meet it: the
// real window on the offscreen platform, with emulated units on loopback.
// Each focusable control that assistive technology is shown has a name that
// says what it does (not only its value); Tab stays inside an open overlay,
// what lies under it is neither reachable nor shown; closing an overlay
// gives the focus back, so Return opens the unit again.

#include "aboutbox.h"
#include "addbyipaddresswidget.h"
#include "cardfixture.h"
#include "cardfooter.h"
#include "cardpushbutton.h"
#include "commondialog.h"
#include "connectionlostdialog.h"
#include "devicelistview.h"
#include "embeddedfonts.h"
#include "flatimagebutton.h"
#include "footerleftregion.h"
#include "groupcontroller.h"
#include "labelsettings.h"
#include "mainwindowdialog.h"
#include "mainwindowdialoglineedit.h"
#include "mainwindowmenucontroller.h"
#include "networkconnection.h"
#include "portlockbutton.h"
#include "tessarynetworkconnection.h"
#include "visibledeviceswidget.h"
#include "windowfixture.h"
#include "windowfooter.h"

#include <QAccessible>
#include <QLabel>
#include <QTreeView>
#include <QtTest>

using CardTest::waitUntil;

namespace {

// Names a node for failure messages by its role, plus class and object name where a QObject stands
// behind it. Some accessible nodes have none, hence the check on object().
QString describe(QAccessibleInterface *node)
{
    QString what = QAccessible::staticMetaObject.enumerator(QAccessible::staticMetaObject.indexOfEnumerator("Role"))
                       .valueToKey(node->role());
    if (QObject *object = node->object())
        what += QStringLiteral(" (%1 %2)")
                    .arg(QString::fromLatin1(object->metaObject()->className()), object->objectName());
    return what;
}

// Collects the findings of one depth-first pass over an accessibility tree. It records problems
// instead of failing at once, so one run lists all of them.
struct Walk {
    QStringList problems;
    QStringList focused;
    int focusable = 0;

    void visit(QAccessibleInterface *node, int depth)
    {
        // Stops at a missing child, and at a depth limit so that a tree that loops back on itself
        // can't recurse without end.
        if (!node || depth > 80)
            return;
        const QAccessible::State state = node->state();
        // Leaves out the whole subtree, not just this node: what lies below an invisible node is
        // never checked for a name.
        if (state.invisible)
            return;
        if (state.focused)
            focused << describe(node);
        // Every control a user can press or reach, focusable or not, says what it is.
        static const QList<QAccessible::Role> controls{QAccessible::PushButton,   QAccessible::CheckBox,
                                                       QAccessible::RadioButton,  QAccessible::ComboBox,
                                                       QAccessible::EditableText, QAccessible::PageTab};
        // Disabled controls may go without a name, but their children are still visited below.
        // Buttons and the other listed roles are checked even when they can't take the focus; they
        // just don't add to the count.
        if ((state.focusable || controls.contains(node->role())) && !state.disabled) {
            if (state.focusable)
                ++focusable;
            const QString name = node->text(QAccessible::Name).trimmed();
            // An edit field that shows "Rack A" and is also named "Rack A" tells a listener what
            // it holds but not what it is for. Controls without a value skip this comparison.
            const QString value = node->text(QAccessible::Value).trimmed();
            if (name.isEmpty())
                problems << describe(node) + QStringLiteral(" has no name");
            else if (!value.isEmpty() && name == value)
                problems << describe(node) + QStringLiteral(" is named only by its value \"%1\"").arg(value);
        }
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i), depth + 1);
    }
};

Walk walk(QWidget *top)
{
    Walk w;
    // Delivers pending show, layout and focus events first, so that the tree is read as it stands
    // after the last action.
    QCoreApplication::processEvents();
    w.visit(QAccessible::queryAccessibleInterface(top), 0);
    return w;
}

// Presses Tab (or Shift+Tab) `count` times; the widgets focused outside `inside`, if any.
QStringList tabLeaves(QWidget *inside, int count, bool backwards)
{
    QStringList left;
    for (int i = 0; i < count; ++i) {
        QWidget *focus = QApplication::focusWidget();
        // Without a focus widget there is nothing to send the key to. The message makes the list
        // non-empty, which the callers treat as a failure.
        if (!focus)
            return left << QStringLiteral("nothing has the focus");
        // The key goes to whatever has the focus now, so each press carries on from where the last
        // one led.
        QTest::keyClick(focus, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        focus = QApplication::focusWidget();
        if (!focus)
            return left << QStringLiteral("nothing has the focus after a Tab");
        // A focus outside is noted and the loop goes on, so the result shows the path taken after
        // leaving. The widget `inside` itself counts as inside.
        if (!inside->isAncestorOf(focus))
            left << QStringLiteral("%1 %2 \"%3\"")
                        .arg(QString::fromLatin1(focus->metaObject()->className()), focus->objectName(),
                             focus->accessibleName());
    }
    return left;
}

} // namespace

// Apart from initTestCase, each test builds its own Fixture, so windows, units and cards are not
// shared between tests or rows.
class tst_WindowAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void tabStaysInsideTheOverlay_data();
    void tabStaysInsideTheOverlay();
    void closingGivesTheFocusBack_data();
    void closingGivesTheFocusBack();
    void closingTheCardFromItsNoticeGivesTheWindowBack();
    void viewLocksWorkFromTheKeyboard();
    void arrowKeysInTheCardStayInTheCard();
    void renamedUnitShowsInTheGalleryAndTheList();

private:
    // The window with one emulated unit of `inputs` (0: none) and the card opener.
    struct Fixture {
        // Member order matters: the opener is built from the family in w, so w must come first.
        // Destruction runs the other way, which ends the unit and the opener before the window.
        WindowTest::Window w;
        TessaryProductCardOpener opener{w.family.get()};
        std::unique_ptr<Sim::SimUnit> unit;
        // Borrowed from the family, and null when the fixture was made with 0 inputs; tests that
        // open a card need a unit.
        VisibleTessary *device = nullptr;

        explicit Fixture(int inputs)
        {
            // The opener is set before the unit is announced, so the family has it by the time a
            // device exists.
            w.family->setCardOpener(&opener);
            if (inputs > 0) {
                unit = CardTest::startUnit(inputs);
                w.family->networkDeviceFound(CardTest::recordFor(*unit));
                device = w.family->devices().back();
            }
            // Widgets get the keyboard focus only in an active window; before that
            // QApplication::focusWidget() would be null and the focus tests could not start.
            QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        }
        // Removes a card left open by the test while the opener, the unit and the window still
        // exist, since members are destroyed after this body.
        ~Fixture()
        {
            if (TessaryProductCard *c = card())
                delete c;
        }
        // Looks the card up anew on each call and gives null once it is gone, so tests can use it
        // to wait for the card to close.
        TessaryProductCard *card() const { return w.window->findChild<TessaryProductCard *>(); }
        TessaryProductCard *openCard()
        {
            w->showDevice(device);
            TessaryProductCard *c = card();
            // Waits until the card has left its connecting page. A timeout is not reported here,
            // which is why callers check settingsPage() before they use it.
            if (c)
                waitUntil([c] { return c->settingsPage() && c->settingsPage()->isVisible(); });
            return c;
        }
        // Opens the overlay with a click on the footer's menu button, as a user would, and returns
        // the address entry widget.
        AddByIpAddressWidget *openFind()
        {
            QTest::mouseClick(w->footer()->leftRegion()->menuButton(), Qt::LeftButton);
            return w->addByIpWidget();
        }
    };
};

// Runs once before all tests. If a check in here fails, Qt Test skips the test functions.
void tst_WindowAccess::initTestCase()
{
    WindowTest::prepareEnvironment();
    Patchora::registerMetaTypes();
    QVERIFY(EmbeddedFonts::registerAll());
}

void tst_WindowAccess::everyControlHasAName_data()
{
    // Written as "kind" or "kind:state". For a card the state is a tab index or one of the words
    // "connecting" and "lost".
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("inputs");
    // clang-format off
    QTest::newRow("gallery, no unit")          << "gallery" << 0;
    QTest::newRow("gallery, a unit")           << "gallery" << 16;
    QTest::newRow("list of units")             << "list" << 16;
    QTest::newRow("card over the list")        << "list:card" << 16;
    QTest::newRow("find: entry")               << "find:entry" << 0;
    QTest::newRow("find: searching")           << "find:searching" << 0;
    QTest::newRow("find: message")             << "find:message" << 0;
    QTest::newRow("card: connecting")          << "card:connecting" << 16;
    QTest::newRow("Tessary 16: Sources")       << "card:0" << 16;
    QTest::newRow("Tessary 16: Views")         << "card:1" << 16;
    QTest::newRow("Tessary 16: Video Output")  << "card:2" << 16;
    QTest::newRow("Tessary 16: Configure")     << "card:3" << 16;
    // The unit with 4 inputs has no Views tab, so the tabs after Sources move up by one: Video
    // Output is 1 here and 2 on the unit with 16.
    QTest::newRow("Tessary 4: Sources")        << "card:0" << 4;
    QTest::newRow("Tessary 4: Video Output")   << "card:1" << 4;
    QTest::newRow("Tessary 4: Configure")      << "card:2" << 4;
    QTest::newRow("notice over the card")      << "card:lost" << 16;
    QTest::newRow("dialog: question")          << "dialog:yesno" << 0;
    QTest::newRow("dialog: close")             << "dialog:close" << 0;
    QTest::newRow("dialog: progress")          << "dialog:progress" << 0;
    QTest::newRow("dialog: busy")              << "dialog:busy" << 0;
    QTest::newRow("About box")                 << "about" << 0;
    // clang-format on
}

// Brings up the screen named by the row, then walks its accessibility tree once. Each branch has
// to wait for its screen to be visible or set it up directly, or the walk would check the one
// before it.
void tst_WindowAccess::everyControlHasAName()
{
    QFETCH(QString, screen);
    QFETCH(int, inputs);
    Fixture f(inputs);
    QWidget *top = f.w.window.get();
    // Both are children of the window and also owned here. Declared after the fixture, they are
    // destroyed first and leave their parent, so the window doesn't delete them a second time.
    std::unique_ptr<CommonDialog> dialog;
    std::unique_ptr<AboutBox> about;
    const QString kind = screen.section(':', 0, 0);
    // Splits at the first colon: "list:card" gives "list" and "card", while plain "gallery" leaves
    // the state empty.
    const QString state = screen.section(':', 1);

    if (kind == "list") {
        f.w->onListViewSelected();
        QVERIFY(waitUntil([&] { return f.w->listView()->isVisible(); }));
        if (state == "card") {
            auto *list = static_cast<DeviceListView *>(f.w->listView());
            list->view()->setFocus();
            // Return opens the current row, so one has to be set before the key is sent.
            list->view()->setCurrentIndex(list->view()->model()->index(0, 0));
            QTest::keyClick(list->view(), Qt::Key_Return);
            QVERIFY(f.card());
            QVERIFY(waitUntil([&] { return f.card()->settingsPage() && f.card()->settingsPage()->isVisible(); }));
        }
    } else if (kind == "find") {
        AddByIpAddressWidget *find = f.openFind();
        QVERIFY(find);
        if (state == "searching") {
            // Gives the field a value; with an empty one the walk could not notice a name that
            // merely repeats it.
            find->lineEdit()->setText("127.0.0.9");
            find->setState(AddByIpAddressWidget::Searching);
        } else if (state == "message") {
            find->setState(AddByIpAddressWidget::NotFound);
        }
    } else if (kind == "card") {
        if (state == "connecting") {
            f.unit->stop(); // nothing answers: the card stays on its connecting page
            f.w->showDevice(f.device);
            QVERIFY(f.card());
        } else {
            TessaryProductCard *card = f.openCard();
            QVERIFY(card && card->settingsPage());
            if (state == "lost") {
                // The unit goes silent first and is then reported lost. Its object must outlive
                // the stop, because the record is still made from it.
                f.unit->stop();
                QVERIFY(f.w.family->networkDeviceLost(CardTest::recordFor(*f.unit)));
                QVERIFY(card->connectionLostDialog() && card->connectionLostDialog()->isVisible());
            } else {
                CardTabbedPages *tabs = card->settingsPage()->tabbedPages();
                // The number of tabs depends on the unit, so the index from the row is checked
                // before it is used to fetch a button.
                QVERIFY(state.toInt() < tabs->count());
                QTest::mouseClick(tabs->tabButton(state.toInt()), Qt::LeftButton);
            }
        }
    } else if (kind == "dialog") {
        dialog = std::make_unique<CommonDialog>(top);
        dialog->setTitleAndMessage("Update", "The unit restarts.");
        if (state == "yesno")
            dialog->showYesNo("Cancel", "Update");
        else if (state == "close")
            dialog->showClose("Done");
        else if (state == "progress")
            dialog->showProgress();
        else
            dialog->showBusy();
        // Text and buttons are set before the dialog is shown; raise() then puts it above its
        // sibling widgets in the window.
        dialog->show();
        dialog->raise();
    } else if (kind == "about") {
        about = std::make_unique<AboutBox>(top);
        about->setTitle("Tessary Setup");
        about->setVersion("2.1.1");
        about->setYear("2017");
        about->show();
        // The walk starts at the box itself, so for this row the window behind it is not
        // inspected.
        top = about.get();
    }

    const Walk result = walk(top);
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join("\n")));
    // An empty walk would find no problems and pass, so at least one focusable control is
    // required. The progress dialog is exempt.
    QVERIFY(result.focusable > 0 || state == "progress");
    // Two nodes that both claim the focus would leave a screen reader unsure where the user is.
    // None at all is accepted.
    QVERIFY2(result.focused.size() <= 1, qPrintable(result.focused.join("; ")));
    if (kind == "about") {
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(about.get());
        QCOMPARE(box->text(QAccessible::Name), QString("About Tessary Setup"));
        QVERIFY(box->text(QAccessible::Description).contains("Version 2.1.1"));
        QVERIFY(box->text(QAccessible::Description).contains("2017"));
    }
    // Covers the rows with an overlay except the connecting card and the About box; the state
    // "card" is the card opened from the list.
    if (kind == "find" || kind == "dialog" || state == "lost" || state == "card"
        || (kind == "card" && state != "connecting")) {
        // What lies under the overlay is shown to nobody: the window's pages
        // are out of the tree, the overlay's controls in it.
        QAccessibleInterface *central = QAccessible::queryAccessibleInterface(f.w->centralWidget());
        // Both are checked, since a client that ignores the invisible state could still descend
        // into the children.
        QVERIFY(central->state().invisible);
        QCOMPARE(central->childCount(), 0);
    }
}

void tst_WindowAccess::tabStaysInsideTheOverlay_data()
{
    QTest::addColumn<QString>("overlay");
    QTest::newRow("find: entry") << "find:entry";
    QTest::newRow("find: message") << "find:message";
    QTest::newRow("card: Configure") << "card:3";
    QTest::newRow("card: Views") << "card:1";
    QTest::newRow("card: connecting") << "card:connecting";
    QTest::newRow("notice over the card") << "card:lost";
    QTest::newRow("dialog: last state") << "dialog:close";
}

void tst_WindowAccess::tabStaysInsideTheOverlay()
{
    QFETCH(QString, overlay);
    const QString kind = overlay.section(':', 0, 0);
    const QString state = overlay.section(':', 1);
    // Card rows need a unit, and one with 16 inputs, as the rows use tab index 3 for Configure.
    Fixture f(kind == "card" ? 16 : 0);
    QWidget *inside = nullptr;
    std::unique_ptr<CommonDialog> dialog;
    if (kind == "find") {
        AddByIpAddressWidget *find = f.openFind();
        if (state == "message")
            find->setState(AddByIpAddressWidget::NotFound);
        inside = f.w->menuController()->dialog();
    } else if (kind == "card") {
        if (state == "connecting") {
            f.unit->stop();
            f.w->showDevice(f.device);
            inside = f.card();
        } else {
            TessaryProductCard *card = f.openCard();
            QVERIFY(card && card->settingsPage());
            inside = card;
            if (state == "lost") {
                f.unit->stop();
                QVERIFY(f.w.family->networkDeviceLost(CardTest::recordFor(*f.unit)));
                // Narrows the limit from the card to the notice on it: a Tab that lands on the
                // card's own controls now counts as leaving.
                inside = card->connectionLostDialog();
            } else {
                QTest::mouseClick(card->settingsPage()->tabbedPages()->tabButton(state.toInt()), Qt::LeftButton);
            }
        }
    } else {
        dialog = std::make_unique<CommonDialog>(f.w.window.get());
        dialog->setTitleAndMessage("Update complete", "The unit runs its new software.");
        dialog->showClose("Done");
        dialog->show();
        dialog->raise();
        dialog->closeButton()->setFocus();
        inside = dialog.get();
    }
    QVERIFY(inside);
    // The focus may move into the overlay a little later than the overlay appears. Tabbing before
    // that would start from outside and report a false leak.
    QVERIFY(
        waitUntil([&] { return QApplication::focusWidget() && inside->isAncestorOf(QApplication::focusWidget()); }));
    // The count must stay above the number of controls in the overlay, or the step from the last
    // one back to the first goes untested. The second pass does the same with Shift+Tab.
    QStringList left = tabLeaves(inside, 60, false);
    QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
    left = tabLeaves(inside, 60, true);
    QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
    // The window's own buttons under the veil take no keys.
    QVERIFY(!f.w->centralWidget()->isEnabled());

    if (kind == "dialog") {
        // Return presses the focused button, which ends the dialog.
        QSignalSpy closed(dialog.get(), &CommonDialog::closeClicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(closed.count(), 1);
        // Hiding the dialog must be enough to enable the window again, without destroying it.
        dialog->hide();
        QVERIFY(f.w->centralWidget()->isEnabled());
    }
}

void tst_WindowAccess::closingGivesTheFocusBack_data()
{
    QTest::addColumn<bool>("fromList");
    QTest::newRow("gallery") << false;
    QTest::newRow("list") << true;
}

void tst_WindowAccess::closingGivesTheFocusBack()
{
    QFETCH(bool, fromList);
    Fixture f(16);
    QWidget *home = f.w->gallery();
    if (fromList) {
        f.w->onListViewSelected();
        auto *list = static_cast<DeviceListView *>(f.w->listView());
        home = list->view();
        list->view()->setCurrentIndex(list->view()->model()->index(0, 0));
    }
    home->setFocus();
    QVERIFY(waitUntil([&] { return home->hasFocus(); }));
    // The second round sends Return to whatever got the focus back after the first, so it proves
    // that the restored focus really opens the unit again.
    for (int round = 0; round < 2; ++round) {
        // Return opens the unit, Return on the focused Cancel closes the card.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // QPointer turns null when the card is destroyed, which is how the wait below sees that it
        // has closed.
        QPointer<TessaryProductCard> card = f.card();
        QVERIFY(card);
        QVERIFY(waitUntil([&] { return card->settingsPage() && card->settingsPage()->isVisible(); }));
        card->settingsPage()->footer()->cancelButton()->setFocus();
        QTest::keyClick(card->settingsPage()->footer()->cancelButton(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return card.isNull(); }));
        // The result is ignored on purpose: the check that follows fails with the class of the
        // widget that holds the focus instead.
        waitUntil([&] { return QApplication::focusWidget() == home; }, 1000);
        QVERIFY2(QApplication::focusWidget() == home,
                 QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        // The gallery shows where the keys go: its setup button, which Return presses.
        if (!fromList)
            QVERIFY(f.w->gallery()->setupButton()->isHighlighted());
    }
}

// The card goes before the notice over it: the window is reachable again all the same.
void tst_WindowAccess::closingTheCardFromItsNoticeGivesTheWindowBack()
{
    Fixture f(16);
    // Gives the focus a known place to return to before the card takes it.
    f.w->gallery()->setFocus();
    QPointer<TessaryProductCard> card = f.openCard();
    QVERIFY(card && card->settingsPage());
    f.unit->stop();
    QVERIFY(f.w.family->networkDeviceLost(CardTest::recordFor(*f.unit)));
    QVERIFY(card->connectionLostDialog());
    QVERIFY(!f.w->centralWidget()->isEnabled());
    // Return on the notice's button has to close the card as well as the notice, as the next wait
    // shows.
    QTest::keyClick(card->connectionLostDialog()->closeButton(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return card.isNull(); }));
    QVERIFY(waitUntil([&] { return f.w->centralWidget()->isEnabled(); }));
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == f.w->gallery(); }));
    // Being enabled and being in the accessibility tree are separate states, so the return of the
    // pages to the tree is checked on its own.
    QAccessibleInterface *central = QAccessible::queryAccessibleInterface(f.w->centralWidget());
    QVERIFY(!central->state().invisible);
    QVERIFY(central->childCount() > 0);
}

// A second client locks a view, the card shows the lock, and the keyboard alone reaches it and
// asks for its release. The unit's own state then confirms the result after saving.
void tst_WindowAccess::viewLocksWorkFromTheKeyboard()
{
    Fixture f(16);
    // Another client holds the lock of view 2.
    TessaryNetworkConnection holder(nullptr);
    holder.setPort(9990);
    holder.setAddressText(f.unit->address().toString());
    QVERIFY(waitUntil([&] { return holder.isConnected() && holder.modelId() != 0; }));
    // Indexes start at 0, so 1 is the view labelled "View 2", the same index used for the button,
    // the label and the lock owner below.
    holder.setLocks(Patchora::Output, {{1, Patchora::Owned}});
    // This only shows that the request has left the holder. That it reached the card is what the
    // later wait for the mark establishes.
    QVERIFY(waitUntil([&] { return holder.networkConnection()->allSent(); }));
    TessaryProductCard *card = f.openCard();
    QVERIFY(card && card->settingsPage());
    CardTabbedPages *tabs = card->settingsPage()->tabbedPages();
    QTest::mouseClick(tabs->tabButton(1), Qt::LeftButton);
    auto *views = qobject_cast<LabelSettings *>(tabs->page(1));
    QVERIFY(views && views->controller());
    PortLockButton *lock = views->controller()->lockButton(1);
    QVERIFY(waitUntil([&] { return lock->isMarkShown(); }));
    // Reached by Tab from the row's label, named, and released with Space.
    views->controller()->edit(1)->setFocus();
    QTest::keyClick(views->controller()->edit(1), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(lock));
    QCOMPARE(lock->accessibleName(), QString("View 2 is locked"));
    // Space marks the lock for release on the card; the save button below is pressed before the
    // unit is expected to have let it go.
    QTest::keyClick(lock, Qt::Key_Space);
    QVERIFY(lock->isReleaseRequested());
    card->settingsPage()->footer()->saveButton()->click();
    QVERIFY(waitUntil([&] { return !f.card(); }));
    QCOMPARE(f.unit->state().lockOwner(1), 0);
}

void tst_WindowAccess::arrowKeysInTheCardStayInTheCard()
{
    Fixture f(16);
    // With a single unit the gallery would have nowhere to page to, and an arrow key that leaked
    // through the card would go unnoticed.
    auto second = CardTest::startUnit(4, "id=ffee00000000aaaa,name=Rack B");
    f.w.family->networkDeviceFound(CardTest::recordFor(*second));
    QCOMPARE(f.w.list()->count(), 2);
    VisibleDevice *shown = f.w.list()->selected();
    // Opens the card for the unit the gallery shows, whichever of the two that is, so a change of
    // selection can be seen at the end.
    f.device = static_cast<VisibleTessary *>(shown);
    TessaryProductCard *card = f.openCard();
    QVERIFY(card && card->settingsPage());
    CardTabbedPages *tabs = card->settingsPage()->tabbedPages();
    tabs->tabButton(0)->setFocus();
    QVERIFY(waitUntil([&] { return tabs->tabButton(0)->hasFocus(); }));
    // Right walks along the tab row and stops at its end; Left walks back.
    const int last = tabs->count() - 1;
    // Goes two presses past the end. With four tabs, last is 3 and i runs from 1 to 5, so the
    // expected tabs are 1, 2, 3, 3, 3: no wrap to the first.
    for (int i = 1; i <= last + 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(card->settingsPage()->currentTab(), qMin(i, last));
        // The focus must move along with the page, since the next key goes to the focused widget.
        // The cast gives QCOMPARE the same type on both sides.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tabs->tabButton(qMin(i, last))));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(card->settingsPage()->currentTab(), last - 1);
    // The gallery behind the card was not paged.
    QCOMPARE(f.w.list()->selected(), shown);
}

// Follows a new name from the card to the three places that must agree on it: the unit's state,
// the gallery title and the list's model.
void tst_WindowAccess::renamedUnitShowsInTheGalleryAndTheList()
{
    Fixture f(16);
    QCOMPARE(f.w->gallery()->titleLabel()->text(), QString("Rack A"));
    TessaryProductCard *card = f.openCard();
    QVERIFY(card && card->settingsPage());
    QTest::mouseClick(card->settingsPage()->tabbedPages()->tabButton(3), Qt::LeftButton);
    CardTest::retype(card->settingsPage()->configurationSettings()->labelEdit(), "Rack Renamed");
    card->settingsPage()->footer()->saveButton()->click();
    // Saving closes the card when it is done, so the names are compared only after it has gone.
    QVERIFY(waitUntil([&] { return !f.card(); }));
    QCOMPARE(f.unit->state().friendlyName(), QByteArray("Rack Renamed"));
    QCOMPARE(f.w->gallery()->titleLabel()->text(), QString("Rack Renamed"));
    f.w->onListViewSelected();
    auto *list = static_cast<DeviceListView *>(f.w->listView());
    QCOMPARE(list->view()->model()->index(0, 0).data().toString(), QString("Rack Renamed"));
}

QTEST_MAIN(tst_WindowAccess)
#include "tst_windowaccess.moc"
