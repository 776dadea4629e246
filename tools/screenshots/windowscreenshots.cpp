// The main window in each of its states, with units pushed through the family
// as discovery would hand them over.

#include "addbyipaddresswidget.h"
#include "adminutilitywindow.h"
#include "devicelist.h"
#include "devicelistview.h"
#include "mainwindowdialoglineedit.h"
#include "mainwindowmenucontroller.h"
#include "sampleunits.h"
#include "screenshottool.h"
#include "tessaryfamily.h"
#include "viewselectionbar.h"
#include "visibledeviceswidget.h"
#include "windowfooter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// The heading each picture of this tool's main-window set is saved under; shot() passes it on with
// the name and caption.
const QString Group = QStringLiteral("Main window");

// One scene: a shown main window with its two families and without network browsing. Each scene
// builds a Window of its own, so the units, the selection and the chosen view of one picture
// cannot reach the next.
struct Window {
    // The families outlive the window, as in the program.
    std::unique_ptr<TessaryFamily> family;
    // Holds the units whose update state a scene chooses itself; add() does not go through this
    // family.
    std::unique_ptr<SampleUnits::UpdateFamily> updates;
    // Declared last and so destroyed first, since members go in reverse order: the window has been
    // handed plain pointers to both families and must not be left holding them.
    std::unique_ptr<AdminUtilityWindow> window;

    Window() : family(new TessaryFamily), updates(new SampleUnits::UpdateFamily), window(new AdminUtilityWindow)
    {
        // Pictures need no network, and the tool must not browse one.
        window->setDiscoveryEnabled(false);
        // get() only lends the pointer; the unique_ptr above keeps ownership.
        window->addProductFamily(family.get());
        window->addProductFamily(updates.get());
        window->show();
        // The offscreen screen is smaller than the window's usual size, which
        // the window would keep to; the pictures show that usual size.
        window->resize(780, 680);
        Screenshots::settle();
    }

    // Pushes a made-up record in where discovery would, so that the unit reaches the window
    // through the family's own handling and not by a short cut.
    void add(const QString &name, int inputs = 16, const QString &address = QString(), bool panel = false)
    {
        family->networkDeviceFound(SampleUnits::record(name, inputs, address, QString(), panel));
    }

    // Without a widget the whole window is saved. A dialog is a window of its own, so its scene
    // has to pass it in.
    void shot(const QString &name, const QString &caption, QWidget *widget = nullptr)
    {
        Screenshots::save(widget ? widget : window.get(), Group, name, caption);
    }
};

// Walks one window through the states of the address search, with a picture after each. Where a
// page has its own address, the field is filled before the state is set, so that the two belong
// together in the picture.
void findPages()
{
    Window w;
    w.window->onAddByIpClicked();
    AddByIpAddressWidget *find = w.window->addByIpWidget();
    find->lineEdit()->setText(QStringLiteral("192.168.10.22"));
    w.shot(QStringLiteral("Window-find-entry"), QStringLiteral("Find a Tessary: the address"));
    find->setState(AddByIpAddressWidget::Searching);
    w.shot(QStringLiteral("Window-find-searching"), QStringLiteral("Find a Tessary: searching"));
    // After a while without a reply it says so, and goes on asking.
    find->setStillLookingDelay(1);
    // Searching is entered anew so that the delay just set applies; the 30 ms wait then runs the
    // event loop long enough for it to pass.
    find->setState(AddByIpAddressWidget::Searching);
    QTest::qWait(30);
    w.shot(QStringLiteral("Window-find-stilllooking"),
           QStringLiteral("Find a Tessary: nothing has answered yet, still looking"));
    // Back to a long delay, so that the still-looking text cannot turn up in the pictures that
    // follow.
    find->setStillLookingDelay(10000);
    find->setState(AddByIpAddressWidget::NotFound);
    w.shot(QStringLiteral("Window-find-notfound"),
           QStringLiteral("Find a Tessary: nothing answered; Change Address goes back to the address"));
    find->lineEdit()->setText(QStringLiteral("255.255.255.255"));
    find->setState(AddByIpAddressWidget::BadAddress);
    w.shot(QStringLiteral("Window-find-badaddress"), QStringLiteral("Find a Tessary: an address no unit can have"));
    find->lineEdit()->setText(QStringLiteral("192.168.10.40"));
    find->setState(AddByIpAddressWidget::NotRecognised);
    w.shot(QStringLiteral("Window-find-notrecognised"), QStringLiteral("Find a Tessary: something else answered"));
}

} // namespace

void windowScreenshots()
{
    // Geometry of earlier runs must not leak into the pictures.
    QTemporaryDir config;
    // Set before the first Window is built, because settings paths are worked out from this
    // variable. The directory lives until the function returns and so outlasts the windows of all
    // scenes.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    {
        Window w;
        w.shot(QStringLiteral("Window-nodevice"), QStringLiteral("No unit found"));
        w.window->gallery()->setNotice(AdminUtilityWindow::discoveryUnavailableNotice());
        w.shot(QStringLiteral("Window-nodiscovery"), QStringLiteral("No DNS-SD daemon: the window says so once"));
    }
    {
        Window w;
        w.add(QStringLiteral("Studio A Multiview"));
        w.shot(QStringLiteral("Window-one"), QStringLiteral("One unit"));
    }
    {
        Window w;
        w.add(QStringLiteral("Gallery 1"), 16, QStringLiteral("192.168.10.21"));
        w.add(QStringLiteral("Gallery 2"), 4, QStringLiteral("192.168.10.22"), true);
        w.add(QStringLiteral("Gallery 3"), 4, QStringLiteral("192.168.10.23"));
        // Indexes count from 0, so 1 is the middle one of three.
        w.window->deviceList()->select(1);
        w.shot(QStringLiteral("Window-three"), QStringLiteral("Three units, the middle one shown"));
        w.window->footer()->viewSelectionBar()->onListViewSelected();
        w.shot(QStringLiteral("Window-list-three"), QStringLiteral("The same three units in the list"));
    }
    {
        Window w;
        SampleUnits::UpdateDevice available(QStringLiteral("Edit Suite 4"), true);
        w.updates->add(&available);
        w.shot(QStringLiteral("Window-update-available"), QStringLiteral("A unit with a software update available"));
        // The family was given the address of a local object, so the unit is taken out again
        // before that object goes out of scope.
        w.updates->remove(&available);
        // The same name with the other update state, so that the two pictures differ in nothing
        // but the update.
        SampleUnits::UpdateDevice upToDate(QStringLiteral("Edit Suite 4"), false);
        w.updates->add(&upToDate);
        w.shot(QStringLiteral("Window-update-uptodate"), QStringLiteral("A unit whose software is up to date"));
        w.updates->remove(&upToDate);
    }
    findPages();
    {
        Window w;
        w.window->showBuildDetails();
        Screenshots::settle();
        if (QDialog *details = w.window->buildDetailsDialog())
            w.shot(QStringLiteral("Window-builddetails"),
                   QStringLiteral("Build details (Shift and double-click at "
                                  "the bottom left)"),
                   details);
    }
    {
        Window w;
        // A rack room: 250 units over several rows of racks.
        for (int i = 0; i < 250; ++i) {
            // Every third unit has 4 inputs (i = 2, 5, 8 and so on), the others 16.
            const int inputs = i % 3 == 2 ? 4 : 16;
            // One unit in 17 (i = 5, 22, 39 and so on) gets an explicit internal version; the
            // others pass an empty one.
            const QString internal =
                i % 17 == 5 ? QStringLiteral("01:00:00000000:00000001-02:00:00000000:00000001") : QString();
            // Names run from Rack A-01 to Rack J-25, 25 to a letter. Every fourth unit has no
            // address given; i = 121 becomes Rack E-22 at 10.20.1.31. The last number stays
            // between 10 and 109, so the addresses are well formed. Units with 4 inputs and an
            // even i have a panel.
            w.family->networkDeviceFound(SampleUnits::record(
                QStringLiteral("Rack %1-%2").arg(QChar('A' + i / 25)).arg(i % 25 + 1, 2, 10, QChar('0')), inputs,
                i % 4 == 0 ? QString() : QStringLiteral("10.20.%1.%2").arg(i / 100).arg(i % 100 + 10), QString(),
                inputs == 4 && i % 2 == 0, internal));
        }
        w.window->deviceList()->select(120);
        w.shot(QStringLiteral("Window-gallery-250"), QStringLiteral("250 units in the gallery"));
        w.window->footer()->viewSelectionBar()->onListViewSelected();
        w.shot(QStringLiteral("Window-list-250"), QStringLiteral("250 units in the list"));
        auto *list = qobject_cast<DeviceListView *>(w.window->listView());
        // Rack C covers i = 50 to 74, so 25 units match.
        list->filterField()->setText(QStringLiteral("Rack C"));
        // The row is picked after filtering and through the proxy, so it is the third row still
        // visible, not the third of all 250.
        list->view()->setCurrentIndex(list->proxy()->index(2, 0));
        w.shot(QStringLiteral("Window-list-filtered"), QStringLiteral("The list filtered to one rack row"));
    }
}
