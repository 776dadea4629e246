#pragma once

#include "firmwareverdict.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

class DeviceList;
class VisibleDevice;

// The device list as a table: one row per visible device, in the list's
// order, read live from the devices. Only the row order is mirrored, so that
// a removal can name its row after the list has let the device go.
class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, ModelColumn, AddressColumn, ConnectionColumn, FirmwareColumn, ColumnCount };
    // Sorting key of a cell: addresses by number, everything else by text.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit DeviceListModel(DeviceList *list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    VisibleDevice *deviceAt(int row) const;
    int rowOf(VisibleDevice *device) const { return m_rows.indexOf(device); }

    // The texts of one device's cells, for the table and for tools.
    static QString addressText(const VisibleDevice *device);
    static QString connectionText(const VisibleDevice *device);
    QString firmwareText(const VisibleDevice *device) const;
    // A Tessary's software against the installed package (FirmwareVersions),
    // uncached; Unknown for a unit that has not told its versions.
    static FirmwareVerdict firmwareVerdict(const VisibleDevice *device);

private:
    // firmwareVerdict, kept per model and versions.
    FirmwareVerdict firmwareState(const VisibleDevice *device) const;

private slots:
    void onAdded(VisibleDevice *device);
    void onRemoved(VisibleDevice *device);
    void onChanged(VisibleDevice *device);

private:
    DeviceList *m_list;
    QVector<VisibleDevice *> m_rows;
    // Whether a model's firmware version text matches the package beside the
    // program: the answer needs the package file, so each is read once.
    mutable QHash<QString, FirmwareVerdict> m_firmwareCurrent;
};
