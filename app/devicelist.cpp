/*
 * Keeps the devices of several families in one vector, with a selected pointer that is null only
 * while the vector is empty. Family signals enter through the slots; adding and removing change
 * the vector and the selection first and emit the list's own signal last, so a listener sees the
 * finished state. Indexes are positions in that vector and can shift when a device comes or goes.
 */
#include "devicelist.h"

#include "productfamilybase.h"
#include "visibledevice.h"

DeviceList::DeviceList(QObject *parent) : QObject(parent) {}

VisibleDevice *DeviceList::device(int index) const
{
    return index >= 0 && index < count() ? m_entries[size_t(index)].device : nullptr;
}

int DeviceList::indexOf(VisibleDevice *device) const
{
    if (!device)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].device == device)
            return int(i);
    }
    return -1;
}

ProductFamily *DeviceList::familyOf(VisibleDevice *device) const
{
    const int i = indexOf(device);
    return i < 0 ? nullptr : m_entries[size_t(i)].family;
}

void DeviceList::select(int index)
{
    if (index < 0 || index >= count())
        return;
    m_selected = m_entries[size_t(index)].device;
    emit deviceListSelected(m_selected);
}

void DeviceList::selectNext()
{
    // With nothing selected the index is -1 and no step is taken; at the last entry the selection
    // stays put and does not wrap.
    const int i = selectedIndex();
    if (i >= 0 && i + 1 < count())
        select(i + 1);
}

void DeviceList::selectPrevious()
{
    const int i = selectedIndex();
    if (i > 0)
        select(i - 1);
}

size_t DeviceList::sortedPlace(VisibleDevice *device) const
{
    // Priority devices first, each part in ascending case-sensitive name order;
    // a new device goes after the devices of its part whose names are not greater.
    const bool priority = device->isPriority();
    const QString name = device->name();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        VisibleDevice *other = m_entries[i].device;
        const bool otherPriority = other->isPriority();
        // With priority devices B and D followed by an ordinary A, a new priority device C passes
        // B and stops at D, so its place is 1.
        if (priority && !otherPriority)
            return i;
        if (priority == otherPriority && QString::compare(other->name(), name, Qt::CaseSensitive) > 0)
            return i;
    }
    return m_entries.size();
}

void DeviceList::addDevice(VisibleDevice *device, ProductFamily *family)
{
    if (!device || !family)
        return;
    const Entry entry{device, family};
    if (m_sorted)
        m_entries.insert(m_entries.begin() + std::ptrdiff_t(sortedPlace(device)), entry);
    else
        m_entries.push_back(entry);
    // The first device becomes the selection without deviceListSelected, which only select()
    // emits.
    if (!m_selected)
        m_selected = m_entries.front().device;
    emit deviceListAdded(device);
}

void DeviceList::onDeviceAdded(VisibleDevice *device)
{
    // sender() is set only while a signal is being delivered, so calling this slot directly adds
    // nothing.
    auto *family = qobject_cast<ProductFamilyBase *>(sender());
    if (!family)
        return;
    addDevice(device, family);
}

void DeviceList::onDeviceRemoved(VisibleDevice *device)
{
    const int i = indexOf(device);
    if (i >= 0) {
        m_entries.erase(m_entries.begin() + i);
        if (m_selected == device)
            m_selected = m_entries.empty() ? nullptr : m_entries.front().device;
    }
    emit deviceListRemoved(device);
}

void DeviceList::onDeviceInfoChanged(VisibleDevice *device)
{
    emit deviceListChanged(device);
}
