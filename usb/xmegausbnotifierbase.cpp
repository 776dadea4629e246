/*
 * Matches raw transport devices against a registration table, opens the matches as units and hands
 * them to the subclass. Rows must be registered before Start, which builds the filter once. The
 * transport callbacks then keep a map from device to unit, holding one reference for each entry
 * until removal or destruction.
 */
#include "xmegausbnotifierbase.h"

#include "iusbdevice.h"
#include "xmegausbdevice.h"

#include <algorithm>

using namespace CVT::USB;

XmegaUSBNotifierBase::~XmegaUSBNotifierBase()
{
    CVTUsb_DestroyDeviceNotifier(m_notifier);
    // Drops the map's references without calling DeviceRemoved.
    for (auto &entry : m_units)
        entry.second->Release();
}

void XmegaUSBNotifierBase::Register(uint16_t vendor, uint16_t product, Factory factory)
{
    m_registrations.push_back({vendor, product, factory});
}

UsbDeviceFilter XmegaUSBNotifierBase::filter() const
{
    UsbDeviceFilter f;
    for (const Registration &r : m_registrations) {
        if (std::find(f.vendorIds.begin(), f.vendorIds.end(), r.vendor) == f.vendorIds.end())
            f.vendorIds.push_back(r.vendor);
        if (std::find(f.productIds.begin(), f.productIds.end(), r.product) == f.productIds.end())
            f.productIds.push_back(r.product);
    }
    return f;
}

bool XmegaUSBNotifierBase::Start(WId recipient, uint32_t flags)
{
    if (m_notifier)
        return false;
    m_recipient = recipient;
    m_flags = flags;
    const UsbDeviceFilter f = filter();
    // Devices already present are reported during this call, while m_notifier is still null.
    m_notifier = CVTUsb_CreateDeviceNotifier(onTransportArrival, this, onTransportRemoval, this, &f, recipient, flags);
    return m_notifier != nullptr;
}

void XmegaUSBNotifierBase::onTransportArrival(IUSBDevice *device, void *self)
{
    auto *notifier = static_cast<XmegaUSBNotifierBase *>(self);
    uint16_t vendor = 0, product = 0;
    if (device->GetVendorId(&vendor) != 0 || device->GetProductId(&product) != 0)
        return;
    // The filter's separate lists lose the pairing: rows {1, 2} and {3, 4} also list vendor 1 and
    // product 4, so the exact pair is checked here.
    for (const Registration &r : notifier->m_registrations) {
        if (r.vendor != vendor || r.product != product)
            continue;
        XmegaUSBDevice *unit = r.factory ? r.factory(device) : nullptr;
        // The first matching row decides; a failed open tries no later row.
        if (!unit)
            return;
        notifier->m_units[device] = unit;
        notifier->DeviceArrived(unit);
        return;
    }
}

void XmegaUSBNotifierBase::onTransportRemoval(IUSBDevice *device, void *self)
{
    auto *notifier = static_cast<XmegaUSBNotifierBase *>(self);
    auto found = notifier->m_units.find(device);
    if (found == notifier->m_units.end())
        return;
    XmegaUSBDevice *unit = found->second;
    // Erased before the callback, so unitCount() already excludes the unit, while the held
    // reference keeps it alive until DeviceRemoved returns.
    notifier->m_units.erase(found);
    notifier->DeviceRemoved(unit);
    unit->Release();
}
