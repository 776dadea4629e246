#pragma once

#include <QFrame>

class DeviceList;
class DeviceListModel;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTreeView;
class VisibleDevice;

// Every visible unit in one sortable table with a filter field, for racks of
// more units than paging through the gallery serves. Return or a double-click
// opens a unit as the gallery's setup button does.
class DeviceListView : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceListView(DeviceList *list, QWidget *parent = nullptr);

    DeviceListModel *model() const { return m_model; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }
    QTreeView *view() const { return m_view; }
    QLineEdit *filterField() const { return m_filter; }
    QLabel *countLabel() const { return m_count; }

    // The device of a row as the table shows it now (after sorting and filtering).
    VisibleDevice *deviceAtViewRow(int row) const;

signals:
    void requestShowDevice(VisibleDevice *device);

private slots:
    void onActivated(const QModelIndex &index);
    void updateCount();

private:
    DeviceList *m_list;
    DeviceListModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QLineEdit *m_filter;
    QLabel *m_count;
    QTreeView *m_view;
};
