// Several units at once: the selection with the "Units" menu open, the dry
// run of "Apply Settings…" for review, the results panel in the middle of a
// run, the gallery's update mark, and a rack room of 250 units with their addresses. The units that
// answer are emulated in this process on loopback.

#include "adminutilitywindow.h"
#include "devicelist.h"
#include "devicelistview.h"
#include "resultspanel.h"
#include "sampleunits.h"
#include "screenshottool.h"
#include "settingsreview.h"
#include "simfixture.h"
#include "tessaryfamily.h"
#include "tessarynetworkconnection.h"
#include "unitjob.h"
#include "unitrun.h"
#include "unitsmenu.h"
#include "viewselectionbar.h"
#include "visiblebonjourtessary.h"
#include "windowfooter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

const QString Group = QStringLiteral("Racks");

// A window with one product family, and the emulated units behind it. Members are destroyed in
// reverse order, so the units go first, then the window, and last the family the window was given
// by bare pointer. Only one Rack may exist at a time, because the connection factory is shared by
// all jobs and the newest Rack replaces it.
struct Rack {
    std::unique_ptr<TessaryFamily> family{new TessaryFamily};
    std::unique_ptr<AdminUtilityWindow> window{new AdminUtilityWindow};
    std::vector<std::unique_ptr<Sim::SimUnit>> units;
    QHash<QString, uint16_t> ports; // by unit name

    Rack()
    {
        // Switched off before the family is added, so the pictures hold the units fed in here and
        // not whatever the local network has.
        window->setDiscoveryEnabled(false);
        window->addProductFamily(family.get());
        window->show();
        // As in the window's own pictures: the usual size, not the small
        // offscreen screen's that the window would keep to.
        window->resize(780, 680);
        Screenshots::settle();
        // The emulated units listen on free ports of 127.0.0.1.
        ConnectedUnitJob::setConnectionFactory([this](VisibleTessary *unit) -> TessaryConnection * {
            // Whatever address the window shows for a unit, its jobs connect to loopback, on the
            // port found by the unit's name. A name that was not added gives port 0.
            auto *c = new TessaryNetworkConnection(unit);
            c->setPort(ports.value(unit->name()));
            c->setAddressText(QStringLiteral("127.0.0.1"));
            return c;
        });
    }
    // The factory captured this Rack, so it is taken away before the members it reads are
    // destroyed.
    ~Rack() { ConnectedUnitJob::setConnectionFactory({}); }

    // Starts an emulated unit and announces it to the family under the address to be shown. Faults
    // are appended to the unit's specification, as in "name=Rack B-04,nak-every=1". Names must
    // differ within a Rack, since a repeated one would replace the earlier port.
    void add(const QString &name, int inputs, const QString &address, const QString &faults = QString())
    {
        Sim::UnitFaults none;
        auto unit = SimTest::startUnit(QStringLiteral("127.0.0.1"), inputs, none,
                                       QStringLiteral("name=%1%2%3").arg(name, faults.isEmpty() ? "" : ",", faults));
        // The port is read here because the next line gives the unit away.
        ports.insert(name, unit->port());
        units.push_back(std::move(unit));
        family->networkDeviceFound(SampleUnits::record(name, inputs, address));
    }

    // Switches the window to its list view and focuses it, so calling this changes what a later
    // picture shows.
    DeviceListView *list()
    {
        window->footer()->viewSelectionBar()->onListViewSelected();
        auto *view = qobject_cast<DeviceListView *>(window->listView());
        view->view()->setFocus();
        return view;
    }

    // Rows count from 0 and both ends are included: selectRows(1, 4) selects four rows.
    void selectRows(int first, int last)
    {
        QTreeView *view = list()->view();
        view->selectionModel()->select(QItemSelection(view->model()->index(first, 0), view->model()->index(last, 0)),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Making a row current can reduce the selection to that row, so the whole range is
        // selected again afterwards, this time without clearing. The current row is also where the
        // Units menu is opened.
        view->setCurrentIndex(view->model()->index(last, 0));
        view->selectionModel()->select(QItemSelection(view->model()->index(first, 0), view->model()->index(last, 0)),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Gives up silently after ms, so callers must check again whatever they need from the
    // condition.
    void waitFor(const std::function<bool()> &done, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// The window with a pop-up drawn where it stands on the screen.
void saveWithPopup(QWidget *window, QWidget *popup, const QString &name, const QString &caption)
{
    // Grabbing a widget takes in its children but not a separate top-level window such as a menu,
    // so the menu is grabbed on its own and painted in. Parts of it beyond the window's edge are
    // cut off.
    QPixmap picture = window->grab();
    {
        // The inner block ends the painter before the picture is used.
        QPainter painter(&picture);
        const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(at, popup->grab());
    }
    // save() takes a widget, so the finished picture is put into a label that is laid out but
    // never put on the screen.
    QLabel composite;
    composite.setPixmap(picture);
    composite.resize(window->size());
    composite.setAttribute(Qt::WA_DontShowOnScreen);
    composite.show();
    Screenshots::save(&composite, Group, name, caption);
}

QString labelSetFile(QTemporaryDir &dir)
{
    // The file lives in the caller's folder and is flushed and closed on return, before anyone
    // loads it.
    const QString path = dir.filePath(QStringLiteral("Rack A.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("Input, 1, Camera 1\nInput, 2, Camera 2\nInput, 3, Replay\nOutput, 1, Program\n");
    return path;
}

} // namespace

void racksScreenshots()
{
    QTemporaryDir config;
    // Set before the first Rack is built, so that a configuration folder looked up from then on is
    // a temporary one and not the user's own.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QTemporaryDir files;
    {
        Rack r;
        for (int i = 0; i < 8; ++i)
            r.add(QStringLiteral("Rack A-%1").arg(i + 1, 2, 10, QChar('0')), i == 5 ? 4 : 16,
                  QStringLiteral("10.1.2.%1").arg(11 + i));
        r.selectRows(1, 4);
        UnitsMenu *units = r.window->unitsMenu();
        units->updateActions();
        QTreeView *view = r.list()->view();
        // popup() returns at once, where exec() would block until the menu closed and no picture
        // could be taken.
        units->menu()->popup(view->viewport()->mapToGlobal(view->visualRect(view->currentIndex()).bottomLeft()));
        Screenshots::settle();
        saveWithPopup(r.window.get(), units->menu(), QStringLiteral("Racks-units-menu"),
                      QStringLiteral("Four units selected, the Units menu open"));
        units->menu()->hide();

        // The dry run of a settings document, for review.
        const QString document = files.filePath(QStringLiteral("Rack A.yaml"));
        {
            // The block closes the file, so its text is on disk before applySettings reads it.
            QFile file(document);
            if (file.open(QIODevice::WriteOnly))
                file.write("tessary-settings: 1\nvideo: {border: on, labels: on}\n"
                           "labels:\n  inputs: {1: Camera 1, 3: Replay, 9: Camera 9}\n");
        }
        units->applySettings(document);
        r.waitFor([&] { return units->review() && units->review()->isVisible(); });
        Screenshots::settle();
        if (units->review())
            Screenshots::save(units->review(), Group, QStringLiteral("Racks-dry-run"),
                              QStringLiteral("Apply Settings: the dry run, key by key, before anything is sent"));
        // Asked again because save() runs the event loop, in which the review may have gone away.
        if (units->review())
            units->review()->reject();
        Screenshots::settle();
    }
    {
        // A label set onto eight units: slow ones still at work, one refusing.
        Rack r;
        // Unit 4 (i = 3) refuses, units 6 to 8 answer after a delay, and the other four have no
        // faults.
        for (int i = 0; i < 8; ++i) {
            const QString faults = i == 3   ? QStringLiteral("nak-every=1")
                                   : i >= 5 ? QStringLiteral("delay-ms=4000")
                                            : QString();
            r.add(QStringLiteral("Rack B-%1").arg(i + 1, 2, 10, QChar('0')), 16,
                  QStringLiteral("10.1.3.%1").arg(11 + i), faults);
        }
        r.selectRows(0, 7);
        UnitsMenu *units = r.window->unitsMenu();
        units->loadLabelSet(labelSetFile(files));
        ResultsPanel *panel = units->resultsPanel();
        // The limit of 3 matches the three delayed units; change it along with the fault table
        // above.
        r.waitFor([&] { return panel->run() && panel->run()->count(UnitJob::Working) <= 3; });
        Screenshots::settle();
        Screenshots::save(r.window.get(), Group, QStringLiteral("Racks-results-mid-run"),
                          QStringLiteral("The results panel in the middle of a label set onto eight units"));
        // The run is cancelled and given up to 15 seconds to end, because leaving the block
        // destroys the units and the factory it works with.
        panel->run()->cancel();
        r.waitFor([&] { return !panel->isRunning(); }, 15000);
    }
    {
        // The gallery's mark on a unit whose software is older than the package.
        Rack r;
        // Announced directly and not through add(), as the mark needs only the record and no unit
        // that answers.
        r.family->networkDeviceFound(
            SampleUnits::record(QStringLiteral("Rack C-01"), 16, QStringLiteral("10.1.4.11"), QString(), false,
                                QStringLiteral("01:00:00000000:00030006-02:00:02000000:00020101")));
        Screenshots::settle();
        Screenshots::save(r.window.get(), Group, QStringLiteral("Racks-gallery-update-mark"),
                          QStringLiteral("The gallery marks a unit whose software is older than the package"));
    }
    {
        // 250 units, each with its address: typed ones and those DNS-SD resolved.
        Rack r;
        for (int i = 0; i < 250; ++i) {
            const QString name =
                QStringLiteral("Rack %1-%2").arg(QChar('A' + i / 25)).arg(i % 25 + 1, 2, 10, QChar('0'));
            const QString address = QStringLiteral("10.20.%1.%2").arg(i / 100).arg(i % 100 + 10);
            // Every fourth unit arrives without an address and gets it in a second step.
            const bool resolved = i % 4 == 0;
            r.family->networkDeviceFound(
                SampleUnits::record(name, i % 3 == 2 ? 4 : 16, resolved ? QString() : address));
            if (resolved) {
                // The last entry is only a fallback. The loop looks for the unit by name, as the
                // list need not keep the order of arrival.
                auto *unit = dynamic_cast<VisibleBonjourTessary *>(
                    r.window->deviceList()->device(r.window->deviceList()->count() - 1));
                for (int j = 0; j < r.window->deviceList()->count(); ++j) {
                    auto *d = dynamic_cast<VisibleBonjourTessary *>(r.window->deviceList()->device(j));
                    if (d && d->name() == name)
                        unit = d;
                }
                if (unit) {
                    unit->setResolvedAddress(address);
                    // The list is told by hand that the unit's address has changed.
                    r.window->deviceList()->onDeviceInfoChanged(unit);
                }
            }
        }
        r.list();
        Screenshots::settle();
        Screenshots::save(r.window.get(), Group, QStringLiteral("Racks-250-addresses"),
                          QStringLiteral("250 units, every one with its address"));
    }
}
