/*
 * Offers the actions on the selected units through a menu, shortcuts and a context menu, and
 * carries them out as runs of jobs. The actions on files ask for a path, check what was chosen,
 * make a job for each unit concerned and pass the jobs to startRun(), which shows the run in the
 * results panel and starts it. Settings go through a dry run first, and accepting its review makes
 * the jobs that send. updateActions() works out what is enabled from the selection, the panel's
 * run and the review. The window's close event passes through eventFilter(), which holds it back
 * during a run.
 */
#include "unitsmenu.h"

#include "adminutilitywindow.h"
#include "devicelist.h"
#include "devicelistmodel.h"
#include "devicelistview.h"
#include "fleetfile.h"
#include "labelsetcontroller.h"
#include "labelsetfile.h"
#include "rememberedunits.h"
#include "resultspanel.h"
#include "settingsdocument.h"
#include "settingsreview.h"
#include "tessarymodel.h"
#include "unitaddresses.h"
#include "unitjob.h"
#include "unitrun.h"
#include "viewselectionbar.h"
#include "visibledevice.h"
#include "visibledeviceswidget.h"
#include "visibletessary.h"
#include "windowfooter.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

UnitsMenu::UnitsMenu(AdminUtilityWindow *window)
    : QObject(window)
    , m_window(window)
    , m_menu(new QMenu(tr("&Units"), window))
    , m_panel(nullptr)
    , m_remembered(new RememberedUnits(window))
{
    setObjectName(QStringLiteral("UnitsMenu"));
    // The two views by keyboard from anywhere in the window.
    m_showGallery = m_menu->addAction(tr("Show as &Gallery"));
    m_showGallery->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    m_showList = m_menu->addAction(tr("Show as Lis&t"));
    m_showList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    m_menu->addSeparator();
    m_open = m_menu->addAction(tr("&Open"));
    m_selectAll = m_menu->addAction(tr("Select &All Shown"));
    m_selectAll->setShortcut(QKeySequence::SelectAll);
    m_menu->addSeparator();
    m_saveSettings = m_menu->addAction(tr("&Save Settings…"));
    m_saveSettings->setShortcut(QKeySequence::Save);
    m_applySettings = m_menu->addAction(tr("A&pply Settings…"));
    m_applySettings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_loadLabelSet = m_menu->addAction(tr("&Load Label Set…"));
    m_loadLabelSet->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_updateSoftware = m_menu->addAction(tr("&Update Software…"));
    m_updateSoftware->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_menu->addSeparator();
    m_askAgain = m_menu->addAction(tr("Ask A&gain"));
    m_forget = m_menu->addAction(tr("&Forget Unit"));
    m_forget->setShortcut(QKeySequence::Delete);

    // The keys work where the units are shown, and leave the keys of the
    // card and of text fields alone (a field takes Ctrl+A for its text).
    for (QAction *action : m_menu->actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Set after the loop, which gives every action of the menu the narrower context and would
    // overwrite these two.
    m_showGallery->setShortcutContext(Qt::WindowShortcut);
    m_showList->setShortcutContext(Qt::WindowShortcut);
    window->addActions({m_showGallery, m_showList});
    connect(m_showGallery, &QAction::triggered, this, [this] {
        // The bar shows the view chosen and tells the window.
        if (m_window->footer() && m_window->footer()->viewSelectionBar())
            m_window->footer()->viewSelectionBar()->onGalleryViewSelected();
        else
            m_window->onGalleryViewSelected();
    });
    connect(m_showList, &QAction::triggered, this, [this] {
        if (m_window->footer() && m_window->footer()->viewSelectionBar())
            m_window->footer()->viewSelectionBar()->onListViewSelected();
        else
            m_window->onListViewSelected();
        if (DeviceListView *list = listView())
            list->view()->setFocus();
    });
    if (DeviceListView *list = listView()) {
        list->addActions(m_menu->actions());
        // Select All Shown is enabled by the number of rows in the proxy, so rows that leave it
        // call for a new look at the actions.
        connect(list->proxy(), &QAbstractItemModel::rowsRemoved, this, &UnitsMenu::updateActions);
        // The table is built when the list is first shown, not with the window.
        if (list->isBuilt())
            watchListView(list->view());
        else
            connect(list, &DeviceListView::built, this, &UnitsMenu::watchListView);
    }
    window->gallery()->addActions({m_saveSettings, m_applySettings, m_loadLabelSet, m_updateSoftware, m_forget});
    connect(window->pages(), &QStackedWidget::currentChanged, this, &UnitsMenu::updateActions);
    connect(window->deviceList(), &DeviceList::deviceListSelected, this, &UnitsMenu::updateActions);
    connect(window->deviceList(), &DeviceList::deviceListAdded, this, &UnitsMenu::updateActions);
    connect(window->deviceList(), &DeviceList::deviceListRemoved, this, &UnitsMenu::updateActions);
    connect(m_remembered, &RememberedUnits::changed, this, &UnitsMenu::updateActions);

    // Of several selected units only the first in view order is opened, and nothing happens when
    // that one cannot be configured, even if a later one could be.
    connect(m_open, &QAction::triggered, this, [this] {
        const QList<VisibleDevice *> units = selectedUnits();
        if (!units.isEmpty() && units.first()->canBeConfigured())
            m_window->showDevice(units.first());
    });
    connect(m_selectAll, &QAction::triggered, this, [this] {
        if (DeviceListView *list = listView())
            list->view()->selectAll();
    });
    connect(m_loadLabelSet, &QAction::triggered, this, &UnitsMenu::chooseLabelSet);
    connect(m_saveSettings, &QAction::triggered, this, &UnitsMenu::chooseSaveFolder);
    connect(m_updateSoftware, &QAction::triggered, this, [this] { updateSoftware(false); });
    connect(m_applySettings, &QAction::triggered, this, &UnitsMenu::chooseSettingsFile);
    // Works on the selection as it stood at the click, since selectedUnits() returns its own list;
    // units without a remembered address are passed over.
    connect(m_forget, &QAction::triggered, this, [this] {
        for (VisibleDevice *unit : selectedUnits()) {
            const QString address = m_remembered->addressOf(unit);
            if (!address.isEmpty())
                m_remembered->forget(address);
        }
    });
    connect(m_askAgain, &QAction::triggered, this, [this] {
        for (VisibleDevice *unit : selectedUnits()) {
            if (auto *placeholder = dynamic_cast<RememberedUnitDevice *>(unit))
                m_remembered->askAgain(placeholder->address());
        }
    });

    QMenuBar *bar = window->menuBar();
    const QList<QAction *> menus = bar->actions();
    // insertMenu() needs an entry to stand before, so a bar that is still empty gets the menu by
    // addMenu().
    if (menus.isEmpty())
        bar->addMenu(m_menu);
    else
        bar->insertMenu(menus.first(), m_menu);

    window->installEventFilter(this);
    new UnitAddresses(window);
    connect(window, &AdminUtilityWindow::started, m_remembered, &RememberedUnits::askAll);
    updateActions();
}

// Needs the finished table, so it is called from the constructor when the list is built already
// and by its built() signal otherwise. The connection is to the selection model the view has now:
// a view that is given another model later makes a new selection model, and the actions would no
// longer follow the selection.
void UnitsMenu::watchListView(QTreeView *view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(this);
    connect(view, &QWidget::customContextMenuRequested, this, &UnitsMenu::showContextMenu);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &UnitsMenu::updateActions);
}

// Null when the window's list view is of another class, so callers test the result before they use
// it.
DeviceListView *UnitsMenu::listView() const
{
    return qobject_cast<DeviceListView *>(m_window->listView());
}

// On the list page these are the table's selected rows from top to bottom. selectedRows() promises
// no such order, so they are sorted: rows clicked as 5, 2, 3 come out as 2, 3, 5, which is also
// the order of the jobs and decides which unit Open takes. An empty selection there stays empty
// and does not fall back on the device list. On other pages it is the device list's one selected
// unit, if there is one.
QList<VisibleDevice *> UnitsMenu::selectedUnits() const
{
    QList<VisibleDevice *> units;
    DeviceListView *list = listView();
    if (list && m_window->pages()->currentWidget() == list) {
        QModelIndexList rows = list->view()->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        for (const QModelIndex &row : qAsConst(rows)) {
            if (VisibleDevice *device = list->deviceAtViewRow(row.row()))
                units.append(device);
        }
        return units;
    }
    if (VisibleDevice *device = m_window->deviceList()->selected())
        units.append(device);
    return units;
}

void UnitsMenu::updateActions()
{
    const QList<VisibleDevice *> units = selectedUnits();
    bool tessaries = false;
    bool remembered = false;
    bool silent = false;
    // One fitting unit is enough to enable an action for a mixed selection. The code behind each
    // action must therefore cope with selected units of another kind.
    for (VisibleDevice *unit : units) {
        tessaries = tessaries || dynamic_cast<VisibleTessary *>(unit);
        remembered = remembered || !m_remembered->addressOf(unit).isEmpty();
        silent = silent || dynamic_cast<RememberedUnitDevice *>(unit);
    }
    const bool running = m_panel && m_panel->isRunning();
    m_open->setEnabled(!units.isEmpty() && units.first()->canBeConfigured());
    DeviceListView *list = listView();
    m_selectAll->setEnabled(list && m_window->pages()->currentWidget() == list && list->proxy()->rowCount() > 0);
    m_showList->setEnabled(list != nullptr);
    m_loadLabelSet->setEnabled(tessaries && !running);
    m_saveSettings->setEnabled(tessaries && !running);
    m_updateSoftware->setEnabled(tessaries && !running);
    m_applySettings->setEnabled(tessaries && !running && !m_review);
    m_forget->setEnabled(remembered);
    m_askAgain->setEnabled(silent);
}

ResultsPanel *UnitsMenu::resultsPanel()
{
    // Made when first needed, not with the window: its fonts and style
    // sheets are a tenth of the window's start-up.
    if (m_panel)
        return m_panel;
    m_panel = new ResultsPanel(m_window->centralWidget());
    // Under the pages, above the footer; hidden until a run is shown.
    m_panel->hide();
    // The panel goes directly after the pages: with the pages at index 1 it is inserted at 2, and
    // what stood there moves down. If the layout is no box layout, the panel stays a child of the
    // central widget without a place in a layout.
    if (auto *layout = qobject_cast<QBoxLayout *>(m_window->centralWidget()->layout())) {
        const int pages = layout->indexOf(m_window->pages());
        layout->insertWidget(pages + 1, m_panel);
    }
    // Most of the menu's shortcuts work only while the focus is in a widget that holds the
    // actions, so closing the panel hands the focus back to the table or to the page shown.
    connect(m_panel, &ResultsPanel::closed, this, [this] {
        if (DeviceListView *list = listView(); list && m_window->pages()->currentWidget() == list)
            list->view()->setFocus();
        else
            m_window->pages()->currentWidget()->setFocus();
    });
    return m_panel;
}

void UnitsMenu::showContextMenu(const QPoint &position)
{
    DeviceListView *list = listView();
    if (!list)
        return;
    QTreeView *view = list->view();
    // The position and visualRect() are both in the viewport's coordinates, hence the mapping
    // through the viewport below. A click on the empty space under the rows hits no row either, so
    // it opens the menu at the current row too.
    QPoint at = position;
    // From the keyboard the menu opens at the current row.
    if (!view->indexAt(at).isValid() && view->currentIndex().isValid())
        at = view->visualRect(view->currentIndex()).bottomLeft();
    updateActions();
    m_menu->popup(view->viewport()->mapToGlobal(at));
}

void UnitsMenu::tell(const QString &title, const QString &text)
{
    // One message stands at a time: the earlier one goes before the next is made. open() returns
    // at once, so callers go on while the message is still on the screen.
    delete m_message;
    m_message = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, m_window);
    m_message->setAttribute(Qt::WA_DeleteOnClose);
    m_message->open();
}

void UnitsMenu::chooseLabelSet()
{
    // Holds a call that does not come from the action to the same conditions: a Tessary is
    // selected and no run is going.
    if (!m_loadLabelSet->isEnabled())
        return;
    auto *dialog = new QFileDialog(m_window, tr("Load Label Set onto the Selected Units"),
                                   LabelSetController::storedFolder(), tr("Tessary Label Set (*.txt)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setObjectName(QStringLiteral("LoadLabelSetDialog"));
    // Connected before loadLabelSet, and slots run in the order of their connection, so the folder
    // is remembered even when the file is then refused. canonicalPath() is empty for a folder that
    // no longer exists, and the stored one is kept in that case.
    connect(dialog, &QFileDialog::fileSelected, this, [](const QString &path) {
        const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
        if (!folder.isEmpty())
            QSettings(QStringLiteral("Corvantide Design"), QStringLiteral("Tessary Setup"))
                .setValue(LabelSetController::folderKey(), folder);
    });
    connect(dialog, &QFileDialog::fileSelected, this, &UnitsMenu::loadLabelSet);
    dialog->open();
}

// True means that a run was started, not that the units took the labels. On false no job was made
// and nothing was sent; the reason is told, except when no unit is selected.
bool UnitsMenu::loadLabelSet(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QString title = tr("Label set not loaded");
    LabelSetContents contents;
    QString error;
    if (!LabelSetFile::load(path, &contents, &error)) {
        tell(title, tr("%1. Nothing was sent.").arg(error));
        return false;
    }
    // A file with a line that cannot be read goes to no unit.
    if (!contents.problems.isEmpty()) {
        const LabelSetProblem &first = contents.problems.first();
        // The name and the reason go in through one arg() call, which fills %2 and %3 in a single
        // pass. With two calls, a file name that contains "%3" would have the reason put into it.
        QString message = tr("Line %1 of \"%2\" cannot be read: %3.").arg(first.line).arg(name, first.reason);
        if (contents.problems.size() > 1)
            message += QLatin1Char(' ') + tr("%1 more lines cannot be read either.").arg(contents.problems.size() - 1);
        tell(title, message + QLatin1Char(' ') + tr("Nothing was sent."));
        return false;
    }
    // A label made of spaces alone counts as empty here. The labels that are kept go on as they
    // were read, not trimmed.
    QList<LabelSetRecord> records;
    for (const LabelSetRecord &r : qAsConst(contents.records)) {
        // An empty label changes nothing: a unit's label is never cleared.
        if (!r.label.trimmed().isEmpty())
            records.append(r);
    }
    if (records.isEmpty()) {
        tell(title, tr("\"%1\" holds no labels. Nothing was sent.").arg(name));
        return false;
    }
    // The jobs are made without a parent, as the UnitRun that receives them becomes their parent.
    // Each gets the whole set of records and picks out those for its own unit.
    QList<UnitJob *> jobs;
    for (VisibleDevice *unit : selectedUnits())
        jobs.append(new LabelSetJob(unit, records));
    if (jobs.isEmpty())
        return false;
    startRun(tr("Label set \"%1\"").arg(name), jobs, LabelSetUnitsAtOnce);
    return true;
}

// Makes a file name of a unit's name. Separators are replaced first, so the result names no other
// folder, and the leading dots go after that: "Rack/1" gives "Rack_1.yaml", "../Rack" becomes
// ".._Rack" and then "_Rack.yaml", and "..." leaves nothing and gives "Tessary.yaml". The ending
// is always ".yaml", and saveSettings() relies on its five characters.
QString UnitsMenu::documentFileName(const QString &unitName)
{
    QString name;
    for (const QChar ch : unitName.trimmed())
        name += (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.category() == QChar::Other_Control)
                    ? QChar('_')
                    : ch;
    // No hidden files, and no name that is only dots.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Tessary");
    return name + QStringLiteral(".yaml");
}

void UnitsMenu::chooseSaveFolder()
{
    if (!m_saveSettings->isEnabled())
        return;
    auto *dialog = new QFileDialog(m_window, tr("Save the Settings of the Selected Units into a Folder"),
                                   LabelSetController::storedFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setObjectName(QStringLiteral("SaveSettingsDialog"));
    // In directory mode the dialog's fileSelected() carries the chosen folder.
    connect(dialog, &QFileDialog::fileSelected, this, &UnitsMenu::saveSettings);
    dialog->open();
}

bool UnitsMenu::saveSettings(const QString &folder)
{
    QList<VisibleDevice *> units;
    for (VisibleDevice *unit : selectedUnits()) {
        if (dynamic_cast<VisibleTessary *>(unit) || dynamic_cast<RememberedUnitDevice *>(unit))
            units.append(unit);
    }
    if (units.isEmpty() || !QFileInfo(folder).isDir()) {
        tell(tr("Settings not saved"), tr("\"%1\" is no folder. Nothing was written.").arg(folder));
        return false;
    }
    // Two units of one name get "Rack (2).yaml" and so on, never one file.
    QStringList paths;
    QStringList existing;
    for (VisibleDevice *unit : qAsConst(units)) {
        const QString file = documentFileName(unit->name());
        QString path = QDir(folder).filePath(file);
        // Compares with the names given out in this call, not with files on the disk, which are
        // looked at below. chopped(5) takes off ".yaml". A third unit named "Rack" finds
        // "Rack.yaml" taken, then "Rack (2).yaml", and gets "Rack (3).yaml".
        for (int n = 2; paths.contains(path); ++n)
            path = QDir(folder).filePath(file.chopped(5) + QStringLiteral(" (%1).yaml").arg(n));
        paths << path;
        if (QFileInfo::exists(path))
            existing << QFileInfo(path).fileName();
    }
    if (existing.isEmpty()) {
        startSave(units, paths, false);
        return true;
    }
    delete m_message;
    m_message = new QMessageBox(QMessageBox::Question, tr("Replace the existing files?"),
                                existing.size() == 1 ? tr("\"%1\" exists already in this folder.").arg(existing.first())
                                                     : tr("%1 of the files exist already in this folder: %2.")
                                                           .arg(existing.size())
                                                           .arg(existing.join(QStringLiteral(", "))),
                                QMessageBox::NoButton, m_window);
    m_message->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *replace = m_message->addButton(tr("Replace"), QMessageBox::DestructiveRole);
    QPushButton *keep = m_message->addButton(tr("Keep Them"), QMessageBox::AcceptRole);
    // Cancel is the default, so the Enter key replaces no file. It matches neither branch of the
    // handler below, so after it no run starts and nothing is written.
    m_message->setDefaultButton(m_message->addButton(QMessageBox::Cancel));
    connect(m_message, &QMessageBox::buttonClicked, this, [this, units, paths, replace, keep](QAbstractButton *b) {
        if (b == static_cast<QAbstractButton *>(replace))
            startSave(units, paths, true);
        else if (b == static_cast<QAbstractButton *>(keep))
            startSave(units, paths, false);
    });
    m_message->open();
    return true;
}

// The path at an index belongs to the unit at the same index, so both lists must have the same
// length and order. Without `replace` the disk is looked at again here, which also spares a file
// that appeared since the check in saveSettings(). With three units and one existing file, keeping
// it gives two save jobs and one row that ends as unchanged.
void UnitsMenu::startSave(const QList<VisibleDevice *> &units, const QStringList &paths, bool replace)
{
    QList<UnitJob *> jobs;
    for (int i = 0; i < units.size(); ++i) {
        const QString &path = paths.at(i);
        if (!replace && QFileInfo::exists(path))
            jobs.append(
                new NoteJob(units.at(i), UnitJob::Unchanged,
                            tr("\"%1\" exists already; it was left as it was.").arg(QFileInfo(path).fileName())));
        else
            jobs.append(new SaveSettingsJob(units.at(i), path));
    }
    startRun(tr("Save Settings"), jobs, LabelSetUnitsAtOnce);
}

void UnitsMenu::chooseSettingsFile()
{
    if (!m_applySettings->isEnabled())
        return;
    // The filter offers both kinds of file together, because applySettings() tells them apart by
    // their content and not by their ending.
    auto *dialog =
        new QFileDialog(m_window, tr("Apply Settings to the Selected Units"), LabelSetController::storedFolder(),
                        tr("Settings documents and fleet files (*.yaml *.yml *.json);;All files (*)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setObjectName(QStringLiteral("ApplySettingsDialog"));
    connect(dialog, &QFileDialog::fileSelected, this, &UnitsMenu::applySettings);
    dialog->open();
}

namespace {
// The fleet entry that names the unit, or null.
const FleetEntry *entryFor(const FleetFile &fleet, VisibleDevice *unit)
{
    // Entries are tried in the order of the file and the first match wins, so an earlier match by
    // name goes before a later one by address. The result points into `fleet` and must not outlive
    // it.
    const auto *tessary = dynamic_cast<const VisibleTessary *>(unit);
    const QString address = DeviceListModel::addressText(unit);
    for (const FleetEntry &entry : fleet.units) {
        switch (entry.matchBy) {
        case FleetEntry::ByAddress:
            // Compared as addresses and not as text, so two spellings of one address match. Text
            // that is no address gives a null QHostAddress, and two null ones are equal; without
            // the test for empty, a unit with no address would match an entry whose address cannot
            // be read.
            if (!address.isEmpty() && QHostAddress(entry.match) == QHostAddress(address))
                return &entry;
            break;
        case FleetEntry::ById:
            // Ids match in upper or lower case, while names further down must match exactly. A
            // unit that is no VisibleTessary has no id to compare.
            if (tessary && entry.match.compare(QString::fromLatin1(tessary->uniqueId()), Qt::CaseInsensitive) == 0)
                return &entry;
            break;
        case FleetEntry::ByName:
            if (entry.match == unit->name())
                return &entry;
            break;
        case FleetEntry::BySerial:
            break;
        }
    }
    return nullptr;
}
} // namespace

bool UnitsMenu::applySettings(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    QByteArray head;
    // The kind of file is decided by a marker within the first 4096 bytes; one that stands later
    // is not seen. A file that cannot be opened leaves `head` empty and is passed to
    // SettingsDocument::load.
    if (file.open(QIODevice::ReadOnly))
        head = file.read(4096);
    file.close();
    const bool isFleet = head.contains("tessary-fleet");
    SettingsDocument document;
    FleetFile fleet;
    QString error;
    if (isFleet ? !FleetFile::load(path, &fleet, &error) : !SettingsDocument::load(path, &document, &error)) {
        tell(tr("Settings not applied"), tr("%1. Nothing was sent.").arg(error));
        return false;
    }
    QList<UnitJob *> jobs;
    // The last argument of the jobs makes this a dry run, which sends nothing. A settings document
    // goes to all selected units alike; a fleet file gives each unit the edits of its own entry.
    // With entries for two of three units there are two dry-run jobs and one note.
    for (VisibleDevice *unit : selectedUnits()) {
        if (!isFleet) {
            jobs.append(new ApplySettingsJob(unit, document.edits, true));
            continue;
        }
        if (const FleetEntry *entry = entryFor(fleet, unit))
            jobs.append(new ApplySettingsJob(unit, entry->edits, true));
        else
            jobs.append(new NoteJob(unit, UnitJob::Unchanged,
                                    tr("No entry of \"%1\" matches this unit; it is left alone.").arg(name)));
    }
    if (jobs.isEmpty())
        return false;
    startRun(tr("Dry run of \"%1\"").arg(name), jobs, LabelSetUnitsAtOnce);
    UnitRun *dryRun = m_panel->run();
    connect(dryRun, &UnitRun::ended, this, [this, name, dryRun] { review(name, dryRun); });
    return true;
}

void UnitsMenu::review(const QString &fileName, UnitRun *dryRun)
{
    if (dryRun->isCancelled())
        return;
    delete m_review;
    auto *dialog = new SettingsReview(fileName, dryRun, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_review = dialog;
    // The units to send to, and the rows of the others, taken now: the dry
    // run goes when the panel shows the next run.
    QList<UnitJob *> plan;
    struct Row {
        VisibleDevice *unit;
        QList<UnitSettings::Edit> edits;
        UnitJob::State state;
        QString detail;
    };
    QList<Row> rows;
    for (UnitJob *job : dryRun->jobs()) {
        auto *apply = qobject_cast<ApplySettingsJob *>(job);
        rows.append({job->unit(), apply ? apply->edits() : QList<UnitSettings::Edit>(), job->state(), job->detail()});
    }
    // Only units whose dry run ended as done get a job that sends. The others get a note that
    // repeats their state and sentence, so their rows are not lost: one done, one unchanged and
    // one failed unit give one sending job and two notes. The stored pointer is looked up in the
    // device list before the unit is used.
    connect(dialog, &QDialog::accepted, this, [this, fileName, rows] {
        QList<UnitJob *> jobs;
        for (const Row &row : rows) {
            // A unit that left the list while the review was open is not asked.
            if (!row.unit || m_window->deviceList()->indexOf(row.unit) < 0)
                continue;
            if (row.state == UnitJob::Done)
                jobs.append(new ApplySettingsJob(row.unit, row.edits, false));
            else
                jobs.append(new NoteJob(row.unit, row.state, row.detail));
        }
        if (!jobs.isEmpty())
            startRun(tr("Settings \"%1\"").arg(fileName), jobs, LabelSetUnitsAtOnce);
    });
    connect(dialog, &QDialog::finished, this, &UnitsMenu::updateActions);
    dialog->open();
    updateActions();
}

// Runs twice when there is something to update: the first call only asks, and the second, with
// `confirmed`, starts the run. Both read the selection and check for a running run afresh, as
// either may have changed while the question was open. When no unit is offered the package there
// is no question, and the run just shows a reason for each unit.
void UnitsMenu::updateSoftware(bool confirmed)
{
    const QList<VisibleDevice *> units = selectedUnits();
    int offered = 0;
    for (VisibleDevice *unit : units)
        offered += UpdateSoftwareJob::leftOutReason(unit).isEmpty() ? 1 : 0;
    if (units.isEmpty() || (m_panel && m_panel->isRunning()))
        return;
    if (offered > 0 && !confirmed) {
        delete m_message;
        m_message = new QMessageBox(
            QMessageBox::Question, tr("Update Software"),
            (offered == 1 ? tr("1 unit runs older software than this program carries.")
                          : tr("%1 units run older software than this program carries.").arg(offered))
                + QLatin1Char(' ')
                + tr("They are updated one at a time and restart afterwards; keep them powered and connected "
                     "until their rows say done."),
            QMessageBox::NoButton, m_window);
        m_message->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton *update = m_message->addButton(tr("Update"), QMessageBox::AcceptRole);
        m_message->setDefaultButton(m_message->addButton(QMessageBox::Cancel));
        connect(m_message, &QMessageBox::buttonClicked, this, [this, update](QAbstractButton *b) {
            // The second call comes from the event loop, after the message box has finished with
            // its own signal.
            if (b == static_cast<QAbstractButton *>(update))
                QTimer::singleShot(0, this, [this] { updateSoftware(true); });
        });
        m_message->open();
        return;
    }
    const QList<UnitJob *> jobs = UpdateSoftwareJob::jobsFor(units);
    // One at a time, as the question has told the user; the other runs take LabelSetUnitsAtOnce.
    startRun(tr("Update Software"), jobs, 1);
}

void UnitsMenu::startRun(const QString &title, const QList<UnitJob *> &jobs, int atOnce)
{
    // The order matters. ended() is connected first because a run whose jobs all end at once emits
    // it inside start(), and the panel has the run before the first job changes. The last
    // updateActions() then sees the run going and disables the actions that would start another.
    auto *run = new UnitRun(title, jobs, atOnce, m_window->deviceList());
    connect(run, &UnitRun::ended, this, &UnitsMenu::updateActions);
    connect(run, &UnitRun::ended, this, [this] {
        if (m_closeWhenDone) {
            // Set before the close is asked for, or eventFilter() could hold the window back
            // again. The close is queued so that it does not happen inside the run's signal.
            m_closeConfirmed = true;
            QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
        }
    });
    resultsPanel()->setRun(run);
    m_panel->show();
    run->start();
    updateActions();
}

bool UnitsMenu::eventFilter(QObject *watched, QEvent *event)
{
    // The list that takes the focus with nothing selected selects the row it
    // shows as current, so that the menu has a unit to act on at once.
    if (event->type() == QEvent::FocusIn && listView() && listView()->isBuilt() && watched == listView()->view()) {
        QTreeView *view = listView()->view();
        if (!view->selectionModel()->hasSelection() && view->model()->rowCount() > 0) {
            const QModelIndex current =
                view->currentIndex().isValid() ? view->currentIndex() : view->model()->index(0, 0);
            // Selects the whole row, because selectedUnits() reads selectedRows(), which leaves
            // out rows that are selected only in part. The event is not taken: it goes on to the
            // view, which still gets its focus.
            view->selectionModel()->setCurrentIndex(current,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    if (watched == m_window && event->type() == QEvent::Close && m_panel && m_panel->isRunning() && !m_closeConfirmed) {
        // ignore() keeps the window open, and returning true keeps the event from the window's own
        // handler. The answer comes later by signal, which then asks for a new close.
        event->ignore();
        // A question still open answers for this close; one answered already
        // (hidden, its deletion pending) does not.
        if (m_message && m_message->isVisible())
            return true;
        delete m_message;
        // Counts the units still to end: of five with two ended, one at work and two waiting, it
        // is three.
        const int left = m_panel->run()->count(UnitJob::Waiting) + m_panel->run()->count(UnitJob::Working);
        bool updating = false;
        // Only an update already at work holds the window. One still waiting can be skipped
        // without harm to its unit, so it leads to the ordinary question below.
        for (const UnitJob *job : m_panel->run()->jobs())
            updating = updating || (job->state() == UnitJob::Working && job->mustFinish());
        if (updating) {
            // An update is never cut short: the window closes once it has ended.
            m_message = new QMessageBox(QMessageBox::Warning, tr("Software update in progress"),
                                        tr("A Tessary is being updated; closing now could leave it without working "
                                           "software. The window can close as soon as its update has ended; the "
                                           "units not started are left alone."),
                                        QMessageBox::NoButton, m_window);
            m_message->setAttribute(Qt::WA_DeleteOnClose);
            QPushButton *later = m_message->addButton(tr("Close When Done"), QMessageBox::AcceptRole);
            m_message->setDefaultButton(m_message->addButton(tr("Keep Working"), QMessageBox::RejectRole));
            connect(m_message, &QMessageBox::buttonClicked, this, [this, later](QAbstractButton *button) {
                if (button != static_cast<QAbstractButton *>(later))
                    return;
                // Set before cancel(), which can end the run at once when nothing is at work any
                // more; the handler in startRun() reads the flag at that moment. cancel() skips
                // the waiting units, the update goes on to its end, and only then does the window
                // close.
                m_closeWhenDone = true;
                if (m_panel->run())
                    m_panel->run()->cancel();
            });
            m_message->open();
            return true;
        }
        m_message = new QMessageBox(
            QMessageBox::Question, tr("Units are still being worked on"),
            tr("%1 is not finished: %2 units are still waiting or at work. If you close the window now, units "
               "not started are left alone and units at work may not take every change.")
                .arg(m_panel->run()->title())
                .arg(left),
            QMessageBox::NoButton, m_window);
        m_message->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton *close = m_message->addButton(tr("Close Anyway"), QMessageBox::DestructiveRole);
        m_message->setDefaultButton(m_message->addButton(tr("Keep Working"), QMessageBox::RejectRole));
        connect(m_message, &QMessageBox::buttonClicked, this, [this, close](QAbstractButton *button) {
            if (button != static_cast<QAbstractButton *>(close))
                return;
            // Lets the queued close pass the filter although the run may still be going. cancel()
            // only keeps waiting jobs from starting; the close does not wait for those at work, as
            // the question says.
            m_closeConfirmed = true;
            if (m_panel->run())
                m_panel->run()->cancel();
            QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
        });
        m_message->open();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
