/*
 * Runs the main window with sample devices handed straight to its product families and checks the
 * gallery, footer, list view, menu and closing. One device list with one selection stands behind
 * them: arrows, keys, dots and list rows change it, and the title, dots and count follow. Units
 * come and go through `w.family`; `w.updates` holds update devices, lets a test refuse closing and
 * logs what it was asked to do. Adding, removing and selecting take effect at once, so waits are
 * kept for focus, pop-ups and closing. Window geometry is stored in QSettings, so the test for it
 * removes the entry before and after use.
 */
#include "windowfixture.h"

#include "cardpushbutton.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "dotswidget.h"
#include "flatimagebutton.h"
#include "footerleftregion.h"
#include "launcherpushbutton.h"
#include "mainwindowdialog.h"
#include "mainwindowdialogwidget.h"
#include "mainwindowmenu.h"
#include "mainwindowmenucontroller.h"
#include "secretbutton.h"
#include "styledlabel.h"
#include "viewselectionbar.h"
#include "visibledeviceswidget.h"
#include "visibletessary.h"
#include "windowfooter.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

using WindowTest::Window;

namespace {

// A card over the active window with the focus in one of its fields: the
// card is returned, the field is its one child.
QWidget *cardWithTheFocus(Window &w)
{
    // Qt gives the focus to a widget only in the active window, so activation has to come before
    // setFocus().
    QApplication::setActiveWindow(w.window.get());
    if (!QTest::qWaitForWindowActive(w.window.get()))
        return nullptr;
    // The window owns the card. A test may delete it to play the closing of an overlay; otherwise
    // it goes with the window.
    auto *card = new QWidget(w.window.get());
    auto *field = new QLineEdit(card);
    card->show();
    field->setFocus();
    // The focus change is waited for and may fail to come. The result is null then, and callers
    // have to check it before they use the card or the focus widget.
    return QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }) ? card : nullptr;
}

} // namespace

// The main window as the program shows it, with units handed to the real
// family as discovery hands them over.
class tst_AdminUtilityWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { WindowTest::prepareEnvironment(); }
    void galleryFollowsTheList_data();
    void galleryFollowsTheList();
    void arrowsKeysAndDotsPageWithoutWrapping();
    void removingTheSelectedUnitShowsTheFirst();
    void updatePageOffersWhatTheDeviceReports();
    void setupButtonAndReturnOpenTheUnit();
    void focusReturnsToTheGalleryWhenAnOverlayCloses();
    void startupRunsOnce();
    void closeRefusedByAFamilyKeepsWindowAndGeometry();
    void quitKeyClosesAsTheCloseButtonDoes();
    void buildDetailsOnlyWithShiftDoubleClick_data();
    void buildDetailsOnlyWithShiftDoubleClick();
    void menuButtonAndLinkOpenFindATessary();
    void aFamilysEntriesMakeAPopUpMenu();
    void listViewSortsFiltersAndOpens();
    void listRowsFollowRemovalsAndRenames();
    void aRackOfUnitsIsCountedNotDotted();
    void withoutAListViewTheFooterHasNoBar();
    void deviceChangeMessagesGoToTheFamilies_data();
    void deviceChangeMessagesGoToTheFamilies();
};

void tst_AdminUtilityWindow::galleryFollowsTheList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("visibleDots");

    // A selection of -1 means that select() is not called, as there is nothing to select.
    QTest::newRow("none") << 0 << -1 << "No Tessary found." << int(VisibleDevicesWidget::NoDevicePage) << false << false
                          << 0;
    // The row of dots counts as visible with one unit although its single dot is hidden, so the
    // test checks the two separately.
    QTest::newRow("one: its dot hidden") << 1 << 0 << "Unit 1" << int(VisibleDevicesWidget::DevicePage) << false
                                         << false << 0;
    QTest::newRow("three, first") << 3 << 0 << "Unit 1" << int(VisibleDevicesWidget::DevicePage) << false << true << 3;
    QTest::newRow("three, middle") << 3 << 1 << "Unit 2" << int(VisibleDevicesWidget::DevicePage) << true << true << 3;
    QTest::newRow("three, last") << 3 << 2 << "Unit 3" << int(VisibleDevicesWidget::DevicePage) << true << false << 3;
}

void tst_AdminUtilityWindow::galleryFollowsTheList()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(QString, title);
    QFETCH(int, page);
    QFETCH(bool, left);
    QFETCH(bool, right);
    QFETCH(int, visibleDots);

    Window w;
    // Added out of order: the list sorts them by name.
    for (int i = count; i >= 1; --i)
        w.add(QString("Unit %1").arg(i), i == 2 ? 4 : 16);
    // An index is a place in the sorted list, so it is chosen after the last arrival. Unit 3 comes
    // first and has index 0 for a moment, but ends at index 2.
    if (selected >= 0)
        w.list()->select(selected);
    VisibleDevicesWidget *gallery = w->gallery();
    QCOMPARE(gallery->titleLabel()->text(), title);
    QCOMPARE(gallery->currentPage(), page);
    QCOMPARE(gallery->leftArrow()->isVisible(), left);
    QCOMPARE(gallery->rightArrow()->isVisible(), right);
    QCOMPARE(gallery->imageButton()->isEnabled(), count > 0);
    DotsWidget *dots = w->footer()->dotsWidget();
    // There is one dot for each unit, shown or not; how many can be seen is counted below.
    QCOMPARE(dots->dots().size(), count);
    int shown = 0;
    for (FlatImageButton *dot : dots->dots())
        shown += dot->isVisible() ? 1 : 0;
    QCOMPARE(shown, visibleDots);
    QCOMPARE(dots->isVisible(), count > 0);
    if (count > 0) {
        QCOMPARE(dots->currentDot(), dots->dots().at(selected));
        // Unit 2 alone was added with 4 as its second argument, and it stands at index 1.
        QCOMPARE(gallery->modelLabel()->text(), selected == 1 ? QString("Tessary 4") : QString("Tessary 16"));
        QVERIFY(gallery->setupButton()->isVisible());
    } else {
        QVERIFY(gallery->noDeviceLabel()->text().contains("Manually enter an IP address"));
        QVERIFY(!gallery->imageButton()->isEnabled());
        // A unit's page and the update page wait for the first unit. Made
        // while the gallery has the focus, the setup button shows at once
        // that Return presses it.
        QVERIFY(!gallery->findChild<LauncherPushButton *>());
        // The gallery can take the focus only in an active window, and it must have it before the
        // first unit arrives, since that arrival makes the setup button.
        w->activateWindow();
        gallery->setFocus();
        QTRY_VERIFY(gallery->hasFocus());
        w.add("Unit 1");
        QCOMPARE(gallery->currentPage(), int(VisibleDevicesWidget::DevicePage));
        QVERIFY(gallery->setupButton()->isVisible());
        QVERIFY(gallery->setupButton()->isHighlighted());
    }
}

void tst_AdminUtilityWindow::arrowsKeysAndDotsPageWithoutWrapping()
{
    Window w;
    for (int i = 1; i <= 3; ++i)
        w.add(QString("Unit %1").arg(i));
    QCOMPARE(w.list()->selectedIndex(), 0);
    // The spy is made after the units were added, so the selection of the first one is not
    // counted.
    QSignalSpy selected(w.list(), &DeviceList::deviceListSelected);

    QTest::keyClick(w.window.get(), Qt::Key_Left); // the first has no left neighbour
    QCOMPARE(selected.count(), 0);
    // Keys are sent to the window here and to the gallery further down; paging has to work from
    // both.
    QTest::keyClick(w.window.get(), Qt::Key_Right);
    QCOMPARE(w.list()->selectedIndex(), 1);
    QTest::mouseClick(w->gallery()->rightArrow(), Qt::LeftButton);
    QCOMPARE(w.list()->selectedIndex(), 2);
    QVERIFY(!w->gallery()->rightArrow()->isVisible());
    QTest::keyClick(w->gallery(), Qt::Key_Right); // no wrap-around
    QCOMPARE(w.list()->selectedIndex(), 2);
    QTest::mouseClick(w->footer()->dotsWidget()->dots().at(0), Qt::LeftButton);
    QCOMPARE(w.list()->selectedIndex(), 0);
    QCOMPARE(w->gallery()->titleLabel()->text(), QString("Unit 1"));
    QTest::mouseClick(w->gallery()->leftArrow(), Qt::LeftButton); // hidden: nothing
    QCOMPARE(w.list()->selectedIndex(), 0);
    QTest::keyClick(w->gallery(), Qt::Key_End);
    QCOMPARE(w.list()->selectedIndex(), 2);
    // Four steps changed the selection: Right to 1, the right arrow to 2, the first dot to 0 and
    // End to 2. The presses that had nowhere to go must not signal anything.
    QCOMPARE(selected.count(), 4);
}

void tst_AdminUtilityWindow::removingTheSelectedUnitShowsTheFirst()
{
    Window w;
    for (int i = 1; i <= 3; ++i)
        w.add(QString("Unit %1").arg(i));
    w.list()->select(2);
    // The record is made anew from the name, so the family has to match it to the unit it already
    // holds and not to an object.
    QVERIFY(w.family->networkDeviceLost(SampleUnits::record("Unit 3")));
    QCOMPARE(w.list()->count(), 2);
    // Index 2 of three is gone. The selection goes back to 0 and not to the neighbour at 1.
    QCOMPARE(w.list()->selectedIndex(), 0);
    QCOMPARE(w->gallery()->titleLabel()->text(), QString("Unit 1"));
    QCOMPARE(w->footer()->dotsWidget()->dots().size(), 2);
    QCOMPARE(w->footer()->dotsWidget()->currentDot(), w->footer()->dotsWidget()->dots().at(0));
    // The selected unit goes first and then the last one, so the gallery passes through a new
    // selection before it is empty.
    QVERIFY(w.family->networkDeviceLost(SampleUnits::record("Unit 1")));
    QVERIFY(w.family->networkDeviceLost(SampleUnits::record("Unit 2")));
    QCOMPARE(w->gallery()->titleLabel()->text(), QString("No Tessary found."));
    QVERIFY(!w->footer()->dotsWidget()->isVisible());
}

void tst_AdminUtilityWindow::updatePageOffersWhatTheDeviceReports()
{
    Window w;
    // The family gets a pointer to a local that dies before the window does. Each device is
    // therefore removed from the family before its life ends.
    SampleUnits::UpdateDevice available("Edit 1", true);
    w.updates->add(&available);
    VisibleDevicesWidget *gallery = w->gallery();
    // The first device to arrive is selected without a call of select(), so its page is already
    // showing.
    QCOMPARE(gallery->currentPage(), int(VisibleDevicesWidget::UpdatePage));
    QVERIFY(!gallery->imageButton()->isEnabled());
    QCOMPARE(gallery->updateLabel(0)->text(), available.updateHeadline());
    QCOMPARE(gallery->updateLabel(1)->text(), QString("Software update available."));
    QVERIFY(gallery->updateLabel(2)->isVisible());
    QVERIFY(gallery->updateButton()->isVisible());
    QTest::mouseClick(gallery->updateButton(), Qt::LeftButton);
    QCOMPARE(w.updates->requests, QStringList{"update Edit 1"});
    w.updates->remove(&available);

    SampleUnits::UpdateDevice current("Edit 2", false);
    w.updates->add(&current);
    QCOMPARE(gallery->updateLabel(1)->text(), QString("Software is up to date."));
    QVERIFY(!gallery->updateLabel(2)->isVisible());
    QVERIFY(!gallery->updateButton()->isVisible());
    // The picture is disabled while an update is the question.
    QTest::mouseClick(gallery->imageButton(), Qt::LeftButton);
    // The log still holds the one entry from the update button, so the click on the picture asked
    // for nothing.
    QCOMPARE(w.updates->requests, QStringList{"update Edit 1"});
    w.updates->remove(&current);
}

void tst_AdminUtilityWindow::setupButtonAndReturnOpenTheUnit()
{
    Window w;
    w.add("Unit 1");
    w.add("Unit 2");
    QTest::mouseClick(w->gallery()->setupButton(), Qt::LeftButton);
    // The cast brings the family's device to the base type the list returns, as QCOMPARE wants
    // both sides to have one type.
    QCOMPARE(static_cast<VisibleDevice *>(w.family->currentDevice()), w.list()->device(0));
    w.list()->select(1);
    w->gallery()->setFocus();
    QTest::keyClick(w->gallery(), Qt::Key_Return);
    QCOMPARE(static_cast<VisibleDevice *>(w.family->currentDevice()), w.list()->device(1));
    // A device the list does not hold opens nothing.
    SampleUnits::UpdateDevice stranger("Stranger", false);
    // The stranger was never given to a family. The update family logs requests, so an empty log
    // shows that it was not asked.
    w->showDevice(&stranger);
    QVERIFY(w.updates->requests.isEmpty());
}

void tst_AdminUtilityWindow::focusReturnsToTheGalleryWhenAnOverlayCloses()
{
    Window w;
    w.add("Unit 1");
    w.add("Unit 2");
    // A card lies over the window with the focus in one of its fields, and is
    // closed by the user (Escape or Cancel deletes it).
    QWidget *card = cardWithTheFocus(w);
    QVERIFY(card);
    // The focus lies inside the card at this moment, so deleting it leaves the window without a
    // focus widget until the gallery takes over.
    delete card;
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->gallery()));
    // Return opens the selected unit again without a click first.
    w.list()->select(1);
    // The key goes to whatever has the focus, as a user's would, and not to the gallery by name.
    // It would miss if the focus had gone elsewhere.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(static_cast<VisibleDevice *>(w.family->currentDevice()), w.list()->device(1));
}

void tst_AdminUtilityWindow::startupRunsOnce()
{
    Window w;
    WindowFooter *footer = w->footer();
    // The footer taken above shows that startup has already run, so this is a second call. It must
    // keep the same footer and pages.
    w->postShowStartup();
    QCOMPARE(w->footer(), footer);
    QCOMPARE(w->pages()->count(), 2); // gallery and list, once
    // Family signals connected once: one arrival, one entry.
    w.add("Unit 1");
    QCOMPARE(w.list()->count(), 1);
}

void tst_AdminUtilityWindow::closeRefusedByAFamilyKeepsWindowAndGeometry()
{
    // A geometry left by an earlier run would make the check for a missing entry fail.
    QSettings("Corvantide Design", "Tessary Setup").remove("geometry");
    // The window never takes more than the screen; this size fits the test's.
    const QSize stored(790, 596);
    {
        // The inner block ends this window before the next one is made and reads what was stored.
        Window w;
        w->resize(stored);
        // A family that refuses makes close() return false. Nothing may be stored then, as the
        // window stays open.
        w.updates->allowClose = false;
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(!QSettings("Corvantide Design", "Tessary Setup").contains("geometry"));
        w.updates->allowClose = true;
        QVERIFY(w->close());
        QVERIFY(QSettings("Corvantide Design", "Tessary Setup").contains("geometry"));
    }
    Window again;
    QCOMPARE(again->size(), stored);
    // Without the entry the next window falls back to its default size.
    QSettings("Corvantide Design", "Tessary Setup").remove("geometry");
    Window fresh;
    // The room is the usable screen less the window frame, and boundedTo() takes the smaller value
    // for width and height apart. On a usable area of 800 x 600 without a frame, 780 x 680 becomes
    // 780 x 600.
    const QSize room = fresh->screen()->availableGeometry().size() - (fresh->frameGeometry().size() - fresh->size());
    QCOMPARE(fresh->size(), QSize(780, 680).boundedTo(room));
    QCOMPARE(fresh->minimumSize(), QSize(780, 680).boundedTo(room));
}

void tst_AdminUtilityWindow::quitKeyClosesAsTheCloseButtonDoes()
{
    Window w;
    // Pressed where the user types, in a card's field over the window.
    QWidget *card = cardWithTheFocus(w);
    QVERIFY(card);
    QWidget *field = QApplication::focusWidget();
    w.updates->allowClose = false;
    // The key goes to the line edit and not to the window, so the shortcut has to work while the
    // user is typing. The first press meets a refusing family and must change nothing.
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(w->isVisible());
    w.updates->allowClose = true;
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!w->isVisible());
}

void tst_AdminUtilityWindow::buildDetailsOnlyWithShiftDoubleClick_data()
{
    // The modifiers travel as an int and become Qt::KeyboardModifiers again at the double click.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("shift") << int(Qt::ShiftModifier) << true;
    QTest::newRow("plain") << int(Qt::NoModifier) << false;
    QTest::newRow("control") << int(Qt::ControlModifier) << false;
}

void tst_AdminUtilityWindow::buildDetailsOnlyWithShiftDoubleClick()
{
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    Window w;
    SecretButton *secret = w->footer()->leftRegion()->secretButton();
    QCOMPARE(secret->size(), QSize(20, 20));
    // The button covers rows 44 to 63 at the left edge of its parent.
    QCOMPARE(secret->pos(), QPoint(0, 44));
    QTest::mouseDClick(secret, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
    // The dialog pointer is null until the details were opened, so the pointer itself gives the
    // answer for all three rows.
    QCOMPARE(w->buildDetailsDialog() != nullptr, opens);
    if (!opens)
        return;
    QDialog *details = w->buildDetailsDialog();
    QVERIFY(details->isVisible());
    const QList<QLabel *> labels = details->findChildren<QLabel *>();
    QStringList texts;
    // The texts are joined so that the checks need not know which label holds which part.
    for (QLabel *label : labels)
        texts << label->text();
    QVERIFY2(texts.join("|").contains("** Build information\n\tTime:     \t"), qPrintable(texts.join("|")));
    QVERIFY(texts.join("|").contains("Tessary 16 [Id: 0xbd9e]"));
    QVERIFY(texts.join("|").contains("Sample details"));
    // Four narrow and four wide letters take the same width only in a fixed-pitch font, which
    // keeps the tabbed columns in line. first() needs a label to exist; the text checks above
    // would have failed without one.
    const QFontMetrics metrics(labels.first()->font());
    QCOMPARE(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("MMMM"));
    details->close();
}

void tst_AdminUtilityWindow::menuButtonAndLinkOpenFindATessary()
{
    Window w;
    QTest::mouseClick(w->footer()->leftRegion()->menuButton(), Qt::LeftButton);
    // The controller is made on demand: it is null until the menu, the link or "Find a Tessary" is
    // first used, so it is fetched after the click.
    MainWindowMenuController *menu = w->menuController();
    QVERIFY(menu);
    QCOMPARE(menu->entryCount(), 1);
    QVERIFY(!menu->menu()); // one entry: its dialog, no pop-up
    QVERIFY(menu->isDialogShown());
    QCOMPARE(menu->dialog()->titleLabel()->text(), QString("Find a Tessary"));
    // The dialog is as large as the window, so it covers it entirely.
    QCOMPARE(menu->dialog()->size(), w->size());
    QTest::mouseClick(menu->dialog()->content()->closeButton(), Qt::LeftButton);
    QVERIFY(!menu->isDialogShown());

    // The signal is emitted by hand with an arbitrary target, so the dialog must open whatever the
    // link's text says.
    emit w->gallery()->noDeviceLabel()->linkActivated("foo");
    QVERIFY(menu->isDialogShown());
    // Tab goes round the dialog's own controls.
    QWidget *start = QApplication::focusWidget();
    QVERIFY(start && menu->dialog()->isAncestorOf(start));
    // Each press goes to the widget that has the focus by then. A single step out to the window
    // behind the dialog fails the test.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(menu->dialog()->isAncestorOf(QApplication::focusWidget()));
    }
    QTest::keyClick(menu->dialog()->content(), Qt::Key_Escape);
    QVERIFY(!menu->isDialogShown());
}

// A dialog as a family would supply it, counting how often it is prepared for showing. build() is
// called in this class's own constructor: from a base constructor, a virtual call would not reach
// the addContent() override below.
class NoteDialog : public MainWindowDialogWidget {
public:
    NoteDialog() { build("OK", "Close"); }
    int shown = 0;
    void prepareToShow() override { ++shown; }

protected:
    void addContent(QVBoxLayout *layout) override { layout->addWidget(new QLabel("A family's own dialog", this)); }
};

void tst_AdminUtilityWindow::aFamilysEntriesMakeAPopUpMenu()
{
    Window w;
    // The dialog lives on the stack, so the window may borrow it but must not delete it. The check
    // for a null parent below covers this.
    NoteDialog note;
    w.updates->menuEntries.append({"Family tools", &note});
    QTest::mouseClick(w->footer()->leftRegion()->menuButton(), Qt::LeftButton);
    MainWindowMenuController *controller = w->menuController();
    // "Find a Tessary" and the family's entry make two, so a pop-up is needed; with one entry the
    // dialog opens directly.
    QCOMPARE(controller->entryCount(), 2);
    MainWindowMenu *menu = controller->menu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QStringList titles;
    for (QAction *action : menu->actions())
        titles << action->text();
    QCOMPARE(titles, (QStringList{"Find a Tessary", "Family tools"}));
    // Above the button, clear of it (the offscreen screen may push it higher).
    const QPoint button = w->footer()->leftRegion()->menuButton()->mapToGlobal(QPoint(0, 0));
    // With the button's top at y = 500, the menu's last row may be 489 at most.
    QVERIFY(menu->geometry().bottom() + 10 < button.y());
    menu->actions().at(1)->trigger();
    QVERIFY(controller->isDialogShown());
    QCOMPARE(controller->dialog()->titleLabel()->text(), QString("Family tools"));
    QCOMPARE(note.shown, 1);
    QTest::mouseClick(note.closeButton(), Qt::LeftButton);
    QVERIFY(!controller->isDialogShown());
    QCOMPARE(note.parent(), nullptr); // detached, framed again next time
    // The link asks for "Find a Tessary" alone.
    emit w->gallery()->noDeviceLabel()->linkActivated("foo");
    // The family still offers its entry, yet the count falls to one, because the link replaces the
    // entries of the last menu.
    QCOMPARE(controller->entryCount(), 1);
    QCOMPARE(controller->dialog()->titleLabel()->text(), QString("Find a Tessary"));
    controller->closeDialog();
}

void tst_AdminUtilityWindow::listViewSortsFiltersAndOpens()
{
    Window w;
    w.add("Bravo", 16, "10.0.0.20");
    w.add("alpha", 4, "10.0.0.3");
    w.add("Charlie", 16);
    ViewSelectionBar *bar = w->footer()->viewSelectionBar();
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->selectedView(), int(ViewSelectionBar::GalleryView));
    QTest::mouseClick(bar->listButton(), Qt::LeftButton);
    auto *list = qobject_cast<DeviceListView *>(w->listView());
    QVERIFY(list);
    QCOMPARE(w->pages()->currentWidget(), list);
    QVERIFY(!w->footer()->dotsWidget()->isVisible());

    // Reads the names through the proxy, so they come in the order and with the filter the user
    // sees.
    auto names = [&] {
        QStringList result;
        for (int row = 0; row < list->proxy()->rowCount(); ++row)
            result << list->proxy()->index(row, DeviceListModel::NameColumn).data().toString();
        return result;
    };
    QCOMPARE(names(), (QStringList{"alpha", "Bravo", "Charlie"})); // case-insensitive
    list->view()->sortByColumn(DeviceListModel::AddressColumn, Qt::AscendingOrder);
    QCOMPARE(names(), (QStringList{"alpha", "Bravo", "Charlie"})); // 10.0.0.3 before 10.0.0.20, none last
    list->view()->sortByColumn(DeviceListModel::ModelColumn, Qt::DescendingOrder);
    // The model names compare as text, where "4" is greater than "1". Bravo and Charlie share a
    // model, so only the first row is certain.
    QCOMPARE(names().first(), QString("alpha")); // "Tessary 4" after "Tessary 16"
    QCOMPARE(list->proxy()->index(0, DeviceListModel::FirmwareColumn).data().toString(), QString("2.1.1, current"));
    QCOMPARE(list->proxy()->index(0, DeviceListModel::ConnectionColumn).data().toString(), QString("By IP address"));
    // A unit whose firmware is not the package's says so, with the reason on hover.
    QVERIFY(w.family->networkDeviceFound(SampleUnits::record("Delta", 16, QString(), QString(), false,
                                                             "01:00:00000000:00000001-02:00:02000000:00000001")));
    // The row is looked up in the source model, which does not follow the sorting of the view; a
    // proxy row would be the wrong number here.
    int deltaRow = -1;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (list->model()->deviceAt(row)->name() == "Delta")
            deltaRow = row;
    }
    const QModelIndex delta = list->model()->index(deltaRow, DeviceListModel::FirmwareColumn);
    QCOMPARE(delta.data().toString(), QString("2.1.1, update available"));
    QVERIFY(delta.data(Qt::ToolTipRole).toString().contains("carries newer software"));
    // One that runs newer software than the package is not offered it.
    QVERIFY(w.family->networkDeviceFound(SampleUnits::record("Echo", 16, QString(), QString(), false,
                                                             "01:00:00000000:000FFFFF-02:00:02000000:00020101")));
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (list->model()->deviceAt(row)->name() == "Echo") {
            const QModelIndex echo = list->model()->index(row, DeviceListModel::FirmwareColumn);
            QCOMPARE(echo.data().toString(), QString("2.1.1, newer"));
            QVERIFY(echo.data(Qt::ToolTipRole).toString().contains("runs newer software"));
        }
    }
    // The row of Delta was found before Echo arrived. Echo sorts behind it by name, so row 3 is
    // still Delta.
    QCOMPARE(list->model()->index(delta.row(), DeviceListModel::ConnectionColumn).data().toString(),
             QString("Network"));
    // Both extra units leave again, as the count below speaks of three.
    QVERIFY(w.family->networkDeviceLost(SampleUnits::record("Delta")));
    QVERIFY(w.family->networkDeviceLost(SampleUnits::record("Echo")));

    // The filter finds the letters inside "Charlie" and ignores their case.
    QTest::keyClicks(list->filterField(), "ARLI");
    QCOMPARE(names(), QStringList{"Charlie"});
    QCOMPARE(list->countLabel()->text(), QString("1 of 3 units"));
    list->filterField()->clear();
    QTest::keyClicks(list->filterField(), "10.0.0.2");
    QCOMPARE(names(), QStringList{"Bravo"});

    // Return on a row opens it, and the gallery follows.
    list->view()->setFocus();
    // Row 0 of the filtered view is Bravo, which is row 1 of the list. Opening has to translate
    // the row, or alpha would open.
    list->view()->setCurrentIndex(list->proxy()->index(0, 0));
    QTest::keyClick(list->view(), Qt::Key_Return);
    QCOMPARE(w.family->currentDevice()->name(), QString("Bravo"));
    QCOMPARE(w.list()->selected()->name(), QString("Bravo"));
    list->filterField()->clear();
    // Clearing the filter leaves the sorting by model in place. Two units share that model, so the
    // expected name is read from row 2 and not written down.
    const QRect row = list->view()->visualRect(list->proxy()->index(2, 1));
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // view around it.
    QTest::mouseDClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QCOMPARE(w.family->currentDevice()->name(), names().at(2));

    QTest::mouseClick(bar->galleryButton(), Qt::LeftButton);
    QCOMPARE(w->pages()->currentWidget(), w->gallery());
    QVERIFY(w->footer()->dotsWidget()->isVisible());
    QCOMPARE(w->gallery()->titleLabel()->text(), names().at(2));
}

void tst_AdminUtilityWindow::listRowsFollowRemovalsAndRenames()
{
    Window w;
    // This order makes rows appear in every position: "b" and "a" go in front, "c" between "b" and
    // "d", and "e" at the end.
    for (const char *name : {"d", "b", "a", "c", "e"})
        w.add(name);
    auto *model = qobject_cast<DeviceListView *>(w->listView())->model();
    // The counts are compared first, so device(row) stays within the list; then each row must
    // carry the name at the same place.
    auto matchesList = [&] {
        if (model->rowCount() != w.list()->count())
            return false;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() != w.list()->device(row)->name())
                return false;
        }
        return true;
    };
    QVERIFY(matchesList());
    // One row goes from the middle and one from the front, which leaves b, d, e. "aa" then arrives
    // in front of them.
    QVERIFY(w.family->networkDeviceLost(SampleUnits::record("c")));
    QVERIFY(w.family->networkDeviceLost(SampleUnits::record("a")));
    QVERIFY(matchesList());
    w.add("aa");
    QVERIFY(matchesList());
    // A rename reaches the row from the device itself.
    w->showDevice(w.list()->device(1));
    // The spy starts after showDevice(), so that it counts the rename alone. showDevice() made "b"
    // at row 1 the current device, and the new name goes to that one.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    w.family->onNewDeviceName("renamed");
    QCOMPARE(changed.count(), 1);
    // The row keeps its place although "renamed" would sort behind "e": a rename changes the text
    // and does not move the row.
    QCOMPARE(model->index(1, 0).data().toString(), QString("renamed"));
}

void tst_AdminUtilityWindow::aRackOfUnitsIsCountedNotDotted()
{
    Window w;
    // Pending layout work is done before the width is taken as the measure.
    QTest::qWait(20);
    const int width = w->width(); // 780, or less on a smaller screen
    // The numbers are padded to three digits, as in "Unit 007", so that sorting by name follows
    // the count.
    for (int i = 0; i < DotsWidget::MaxDots + 10; ++i)
        w.add(QString("Unit %1").arg(i, 3, 10, QChar('0')));
    DotsWidget *dots = w->footer()->dotsWidget();
    QVERIFY(dots->countLabel()->isVisible());
    QCOMPARE(dots->countLabel()->text(), QString("1 of %1").arg(DotsWidget::MaxDots + 10));
    for (FlatImageButton *dot : dots->dots())
        QVERIFY(!dot->isVisible());
    // The window keeps its width: the count replaces 50 dots.
    QTest::qWait(20);
    // A footer that needs more than the default width of 780 would push the window wider through
    // its layout.
    QVERIFY2(w->footer()->minimumSizeHint().width() <= 780,
             qPrintable(QString::number(w->footer()->minimumSizeHint().width())));
    QCOMPARE(w->width(), width);
    QTest::keyClick(w->gallery(), Qt::Key_Right);
    QCOMPARE(dots->countLabel()->text(), QString("2 of %1").arg(DotsWidget::MaxDots + 10));
}

// A window whose list view is left out. The override takes effect only if createListView() is
// called once the object is complete, since a base constructor would call its own version.
class WindowWithoutList : public AdminUtilityWindow {
public:
    QWidget *createListView() override { return nullptr; }
};

void tst_AdminUtilityWindow::withoutAListViewTheFooterHasNoBar()
{
    Window w(new WindowWithoutList);
    w.add("Unit 1");
    w.add("Unit 2");
    QVERIFY(!w->footer()->viewSelectionBar());
    QVERIFY(!w->listView());
    QCOMPARE(w->pages()->count(), 1);
    QVERIFY(w->footer()->dotsWidget()->isVisible());
}

// nativeEvent() is protected in QWidget; offer() opens it to the test, which can then pass
// messages of its own making.
class WindowWithNativeEvents : public AdminUtilityWindow {
public:
    bool offer(const QByteArray &type, void *message, long *result) { return nativeEvent(type, message, result); }
};

void tst_AdminUtilityWindow::deviceChangeMessagesGoToTheFamilies_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<bool>("familyHandles");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("offered");
    // `offered` counts how often the family was asked, apart from whether it took the message. A
    // declined message is offered once and stays unhandled; a wrong type or code must not reach
    // the family at all.
    QTest::newRow("device change, taken") << QByteArray("tessary_device_change") << 0x0219u << true << true << 1;
    QTest::newRow("device change, declined") << QByteArray("tessary_device_change") << 0x0219u << false << false << 1;
    QTest::newRow("another code") << QByteArray("tessary_device_change") << 0x0218u << true << false << 0;
    QTest::newRow("window-system event") << QByteArray("xcb_generic_event_t") << 0x0219u << true << false << 0;
}

void tst_AdminUtilityWindow::deviceChangeMessagesGoToTheFamilies()
{
    QFETCH(QByteArray, type);
    QFETCH(unsigned, code);
    QFETCH(bool, familyHandles);
    QFETCH(bool, handled);
    QFETCH(int, offered);
    // One family only, so that nothing else can take the message first.
    SampleUnits::UpdateFamily family;
    family.handlesNativeEvents = familyHandles;
    // The window keeps a pointer to the family. Declared after it, the window is destroyed first
    // and never holds a dead one.
    WindowWithNativeEvents window;
    window.setDiscoveryEnabled(false);
    window.addProductFamily(&family);
    // The message travels as an untyped pointer, so this layout is all the receiver has to go by:
    // the code first, then four words set to zero.
    struct {
        unsigned code;
        unsigned payload[4];
    } message{code, {0, 0, 0, 0}};
    long result = 0;
    QCOMPARE(window.offer(type, &message, &result), handled);
    // The result is 1 for a message that was taken and keeps its initial 0 otherwise.
    QCOMPARE(result, handled ? 1L : 0L);
    QCOMPARE(family.nativeEvents, offered);
}

QTEST_MAIN(tst_AdminUtilityWindow)
#include "tst_adminutilitywindow.moc"
