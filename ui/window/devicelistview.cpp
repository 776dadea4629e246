/*
 * Shows the units of a DeviceList as a table that can be sorted and filtered. Rows pass from the
 * list through m_model to m_proxy, which sorts and filters them, and from there to the tree view,
 * so a row number of the view is a proxy row and must be mapped back before m_model can use it.
 * The two models exist from construction; the widgets are made by build(), which showEvent() and
 * the widget accessors call. Activating a row selects the unit in the shared list and then asks by
 * signal for it to be shown.
 */
#include "devicelistview.h"

#include "devicelist.h"
#include "devicelistmodel.h"
#include "fontstyle.h"
#include "palette.h"
#include "styledlabel.h"
#include "tighthboxlayout.h"
#include "visibledevice.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Palette;

DeviceListView::DeviceListView(DeviceList *list, QWidget *parent)
    : QFrame(parent)
    , m_list(list)
    , m_model(new DeviceListModel(list, this))
    , m_proxy(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("DeviceListView"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Grey31);
    setPalette(p);
    setAutoFillBackground(true);

    m_proxy->setSourceModel(m_model);
    // Sorting compares SortRole while the filter reads the displayed text, so a column can sort by
    // a value other than the one it shows.
    m_proxy->setSortRole(DeviceListModel::SortRole);
    m_proxy->setFilterRole(Qt::DisplayRole);
    // With -1 the filter looks at all columns: a row stays when at least one of its cells contains
    // the text.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->sort(DeviceListModel::NameColumn, Qt::AscendingOrder);
}

void DeviceListView::build()
{
    // A set m_view marks the widgets as made. Without this check a second call would make a second
    // set and connect the signals again.
    if (m_view)
        return;
    m_filter = new QLineEdit(this);
    m_count = new StyledLabel(Regular13, Grey146, this);
    m_view = new QTreeView(this);
    auto *filterLabel = new StyledLabel(tr("&Filter:"), Regular13, Grey146, this);
    filterLabel->setBuddy(m_filter);
    m_filter->setPlaceholderText(tr("Name, model, address or firmware"));
    m_filter->setAccessibleName(tr("Filter"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setFont(fontForStyle(Regular13));
    m_filter->setFixedHeight(28);
    m_filter->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; color: %2; "
                                           "background: %3; padding-left: 6px; }"
                                           "QLineEdit:focus { border: 1px solid %4; }")
                                .arg(hexString(Grey58), hexString(Grey241), hexString(Grey23), hexString(Orange)));
    // Slots run in the order they were connected, so the proxy has the new filter before
    // updateCount() counts its rows.
    connect(m_filter, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_filter, &QLineEdit::textChanged, this, &DeviceListView::updateCount);

    m_view->setModel(m_proxy);
    m_view->setRootIsDecorated(false);
    // The view may measure one row and use that height for the rest, which holds because the style
    // sheet below gives items a fixed height.
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    // Turning sorting on sorts at once by the header's current indicator; the sort that follows
    // sets both the rows and the indicator to name, ascending.
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(DeviceListModel::NameColumn, Qt::AscendingOrder);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setAccessibleName(tr("Units"));
    m_view->setFont(fontForStyle(Regular13));
    m_view->header()->setFont(fontForStyle(Semibold12));
    m_view->header()->setStretchLastSection(true);
    m_view->header()->setSectionsMovable(false);
    // Widths come after setModel(), since the header has no sections to resize before it. The last
    // column takes what is left.
    m_view->setColumnWidth(DeviceListModel::NameColumn, 200);
    m_view->setColumnWidth(DeviceListModel::ModelColumn, 100);
    m_view->setColumnWidth(DeviceListModel::AddressColumn, 120);
    m_view->setColumnWidth(DeviceListModel::ConnectionColumn, 130);
    m_view->setStyleSheet(
        QStringLiteral("QTreeView { background: %1; alternate-background-color: %2; color: %3; border: none; "
                       "selection-background-color: %4; selection-color: white; outline: 0; }"
                       "QTreeView::item { height: 26px; }"
                       "QTreeView::item:selected { background: %4; }"
                       "QTreeView:focus { border: none; }"
                       "QHeaderView::section { background: %5; color: %6; border: none; "
                       "border-right: 1px solid %1; padding: 5px 8px; }")
            .arg(hexString(Grey31), hexString(Grey26), hexString(Grey208), rgbaString(Orange, 150), hexString(Grey40),
                 hexString(Grey241)));
    connect(m_view, &QTreeView::activated, this, &DeviceListView::onActivated);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 16, 30, 8);
    layout->setSpacing(10);
    auto *top = new TightHBoxLayout;
    top->addWidget(filterLabel);
    top->addSpacing(10);
    top->addWidget(m_filter, 1);
    top->addSpacing(20);
    top->addWidget(m_count);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    setTabOrder(m_filter, m_view);
    // Built while the list may already be on screen: show the parts at once.
    for (QWidget *part : {static_cast<QWidget *>(filterLabel), static_cast<QWidget *>(m_filter),
                          static_cast<QWidget *>(m_count), static_cast<QWidget *>(m_view)})
        part->show();

    // The proxy reports rows that come or go through the filter as well as through the list. It
    // also resets when its source does, so one modelReset connection is enough.
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DeviceListView::updateCount);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DeviceListView::updateCount);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DeviceListView::updateCount);
    // A row the proxy does not hold (filtered out) still changes the total.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DeviceListView::updateCount);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DeviceListView::updateCount);
    // The connections report later changes only, so the label gets its first text here.
    updateCount();
    // Sent last, so receivers get a view with its model, layout and connections in place. m_view
    // is set by now, so a receiver may call view() without building again.
    emit built(m_view);
}

QTreeView *DeviceListView::view()
{
    build();
    return m_view;
}

QLineEdit *DeviceListView::filterField()
{
    build();
    return m_filter;
}

QLabel *DeviceListView::countLabel()
{
    build();
    return m_count;
}

void DeviceListView::showEvent(QShowEvent *event)
{
    // Does its work on the first show only, unless an accessor has already had the widgets built.
    build();
    QFrame::showEvent(event);
}

VisibleDevice *DeviceListView::deviceAtViewRow(int row) const
{
    // If the table shows source rows 5 and 2 in that order, view row 0 gives source row 5. A row
    // out of range gives an invalid index, which stays invalid through the mapping and ends as
    // null.
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(row, 0));
    return source.isValid() ? m_model->deviceAt(source.row()) : nullptr;
}

void DeviceListView::onActivated(const QModelIndex &index)
{
    VisibleDevice *device = deviceAtViewRow(index.row());
    if (!device)
        return;
    // The gallery follows, so that going back to it shows the unit opened here.
    const int listIndex = m_list->indexOf(device);
    // The list is left alone when it does not hold the device or has it selected already; the
    // request below goes out in either case.
    if (listIndex >= 0 && listIndex != m_list->selectedIndex())
        m_list->select(listIndex);
    // Comes after the selection, so receivers find the list already on this unit.
    emit requestShowDevice(device);
}

void DeviceListView::updateCount()
{
    if (!m_count)
        return;
    const int total = m_model->rowCount();
    const int shown = m_proxy->rowCount();
    // With 250 units and 12 left by the filter the label reads "12 of 250 units", without a filter
    // "250 units". A single unit filtered away reads "0 of 1 unit".
    const QString units = total == 1 ? tr("1 unit") : tr("%1 units").arg(total);
    m_count->setText(shown == total ? units : tr("%1 of %2").arg(shown).arg(units));
}
