/*
 * Turns a device list into table rows and works out each cell's text at the moment a view asks for
 * it. The constructor copies the present devices, and from then on the list's three signals keep
 * the rows in step. A request enters through data(), which finds the device by row and hands the
 * column to a text helper. The helpers tell kinds of device apart by dynamic_cast, so a device of
 * no known kind still gets a row with fallback texts. Only the firmware verdicts are cached; the
 * other texts are asked of the device every time.
 */
#include "devicelistmodel.h"

#include "devicelist.h"
#include "rememberedunits.h"
#include "tessarynetworkconnection.h"
#include "visiblebonjourtessary.h"
#include "visibledevice.h"
#include "visibletessary.h"

#include <QHostAddress>

DeviceListModel::DeviceListModel(DeviceList *list, QObject *parent) : QAbstractTableModel(parent), m_list(list)
{
    for (int i = 0; i < list->count(); ++i)
        m_rows.append(list->device(i));
    connect(list, &DeviceList::deviceListAdded, this, &DeviceListModel::onAdded);
    connect(list, &DeviceList::deviceListRemoved, this, &DeviceListModel::onRemoved);
    connect(list, &DeviceList::deviceListChanged, this, &DeviceListModel::onChanged);
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells in a flat table have no children, so the count there
    // must be 0.
    return parent.isValid() ? 0 : m_rows.size();
}

int DeviceListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

VisibleDevice *DeviceListModel::deviceAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

QString DeviceListModel::addressText(const VisibleDevice *device)
{
    // An address held in the Bonjour record wins; the resolved one stands in only when that is
    // empty. connectionText() uses the same test to tell "By IP address" from "Network".
    if (const auto *network = dynamic_cast<const VisibleBonjourTessary *>(device))
        return network->bonjourInfo().ipAddress.isEmpty() ? network->resolvedAddress()
                                                          : network->bonjourInfo().ipAddress;
    if (const auto *remembered = dynamic_cast<const RememberedUnitDevice *>(device))
        return remembered->address();
    return QString();
}

QString DeviceListModel::connectionText(const VisibleDevice *device)
{
    // The network test has to come before the VisibleTessary one: a device that passes both casts
    // would otherwise be shown as USB.
    if (const auto *network = dynamic_cast<const VisibleBonjourTessary *>(device))
        return network->bonjourInfo().ipAddress.isEmpty() ? tr("Network") : tr("By IP address");
    if (dynamic_cast<const VisibleTessary *>(device))
        return tr("USB");
    if (const auto *remembered = dynamic_cast<const RememberedUnitDevice *>(device))
        return remembered->stateText();
    return device->familyName();
}

FirmwareVerdict DeviceListModel::firmwareVerdict(const VisibleDevice *device)
{
    const auto *tessary = dynamic_cast<const VisibleTessary *>(device);
    if (!tessary || tessary->internalVersion().isEmpty())
        return FirmwareVerdict::Unknown;
    return TessaryNetworkConnection::checkFirmware(*tessary).verdict;
}

FirmwareVerdict DeviceListModel::firmwareState(const VisibleDevice *device) const
{
    const auto *tessary = dynamic_cast<const VisibleTessary *>(device);
    if (!tessary || tessary->internalVersion().isEmpty())
        return FirmwareVerdict::Unknown;
    // The slashes keep the parts apart: without them model 1 with version "23" and model 12 with
    // version "3" would share a key. A unit that reports a new version gets a new key and so a
    // fresh verdict, while stored entries stay as long as the model lives.
    const QString key = QString::number(tessary->modelId()) + QLatin1Char('/') + tessary->internalVersion()
                        + QLatin1Char('/') + tessary->releaseVersion();
    auto known = m_firmwareCurrent.constFind(key);
    if (known == m_firmwareCurrent.constEnd())
        known = m_firmwareCurrent.insert(key, firmwareVerdict(device));
    return known.value();
}

QString DeviceListModel::firmwareText(const VisibleDevice *device) const
{
    // A device that asks for an update itself is answered from its own flags, before any
    // comparison with the package.
    if (device->needsFirmwareUpdate())
        return device->updateAvailable() ? tr("Update available") : tr("Up to date");
    const auto *tessary = dynamic_cast<const VisibleTessary *>(device);
    if (!tessary)
        return QString();
    const QString release = tessary->releaseVersion();
    switch (firmwareState(device)) {
    case FirmwareVerdict::Current:
        return release.isEmpty() ? tr("Current") : tr("%1, current").arg(release);
    case FirmwareVerdict::UnitOlder:
        return release.isEmpty() ? tr("Update available") : tr("%1, update available").arg(release);
    case FirmwareVerdict::UnitNewer:
        return release.isEmpty() ? tr("Newer") : tr("%1, newer").arg(release);
    // Unknown and NoPackage both end here, so the cell shows the bare release without a judgement;
    // the tooltip is what tells a missing package apart.
    default:
        return release.isEmpty() ? tr("Unknown") : release;
    }
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    const VisibleDevice *device = deviceAt(index.row());
    if (!device || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    if (role == Qt::ToolTipRole && index.column() == FirmwareColumn) {
        switch (firmwareState(device)) {
        case FirmwareVerdict::UnitOlder:
            return tr("The firmware package beside Tessary Setup carries newer software for this unit.");
        case FirmwareVerdict::UnitNewer:
            return tr("The unit runs newer software than the firmware package beside Tessary Setup.");
        case FirmwareVerdict::NoPackage:
            return tr("No firmware package for this model is installed.");
        // Current and Unknown have no sentence of their own and fall through to the switch below,
        // where the tooltip becomes the cell's text.
        default:
            break;
        }
    }
    if (role != Qt::DisplayRole && role != SortRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case NameColumn:
        return device->name();
    case ModelColumn:
        return device->modelName();
    case AddressColumn: {
        const QString text = addressText(device);
        if (role == SortRole) {
            // Numeric order; units without an address after those with one.
            const QHostAddress address(text);
            return address.isNull()
                       ? QVariant(QString(QLatin1Char('~')))
                       : QVariant(QString::number(address.toIPv4Address()).rightJustified(10, QLatin1Char('0')));
        }
        return text;
    }
    case ConnectionColumn:
        return connectionText(device);
    case FirmwareColumn:
        return firmwareText(device);
    default:
        return QVariant();
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return tr("Name");
    case ModelColumn:
        return tr("Model");
    case AddressColumn:
        return tr("Address");
    case ConnectionColumn:
        return tr("Connection");
    case FirmwareColumn:
        return tr("Firmware");
    default:
        return QVariant();
    }
}

void DeviceListModel::onAdded(VisibleDevice *device)
{
    // A second announcement of the same device must not create a second row, as onRemoved() takes
    // out just one.
    if (m_rows.contains(device))
        return;
    int row = m_list->indexOf(device);
    // The mirror may be shorter than the list, and an insert position past its end is invalid, so
    // such a device is appended.
    if (row < 0 || row > m_rows.size())
        row = m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, device);
    endInsertRows();
}

void DeviceListModel::onRemoved(VisibleDevice *device)
{
    // The row comes from the mirror and the pointer is only compared, so nothing is read from the
    // departing device.
    const int row = m_rows.indexOf(device);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.remove(row);
    endRemoveRows();
}

void DeviceListModel::onChanged(VisibleDevice *device)
{
    const int row = m_rows.indexOf(device);
    // The signal doesn't say what changed, so the whole row is refreshed; naming no roles makes
    // views reread sort keys and tooltips too.
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}
