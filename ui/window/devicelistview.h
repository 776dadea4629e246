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
// opens a unit as the gallery's setup button does; Shift and Ctrl select
// several for the "Units" menu.
class DeviceListView : public QFrame {
    Q_OBJECT
public:
    explicit DeviceListView(DeviceList *list, QWidget *parent = nullptr);

    DeviceListModel *model() const { return m_model; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }
    // The table's widgets are built when first shown or asked for, so that
    // a window started in the gallery does not pay for them.
    QTreeView *view();
    // Whether view() has been built; built() tells when it is.
    bool isBuilt() const { return m_view != nullptr; }
    QLineEdit *filterField();
    QLabel *countLabel();

    // The device of a row as the table shows it now (after sorting and filtering).
    VisibleDevice *deviceAtViewRow(int row) const;

signals:
    void requestShowDevice(VisibleDevice *device);
    void built(QTreeView *view);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onActivated(const QModelIndex &index);
    void updateCount();

private:
    void build();

    DeviceList *m_list;
    DeviceListModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QLineEdit *m_filter = nullptr;
    QLabel *m_count = nullptr;
    QTreeView *m_view = nullptr;
};
