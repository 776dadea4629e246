/*
 * Turns arrivals and removals of USB units into application callbacks that carry an ITessary
 * object. CreateTessaryNotifier() makes the notifier, Start() sets it as the delegate of a
 * TessaryXmegaNotifier, and DeviceArrived() and DeviceRemoved() then keep the map from unit to API
 * object in step with the callbacks. On removal the callback runs before the notifier drops its
 * reference, so the object can still be used during the call.
 */
#include "tessarynotifier.h"

#include "devicenotifier.h"
#include "itessary.h"
#include "iusbdevice.h"
#include "tessaryproducts.h"

namespace CVT {
namespace TessaryAPI {

namespace {
TessaryNotifier *processNotifier = nullptr;
} // namespace

ITessaryNotifier *CreateTessaryNotifier(TessaryFactory factory)
{
    // The destructor clears this pointer, so a new notifier can be created after Release().
    if (processNotifier)
        return nullptr;
    processNotifier = new TessaryNotifier(factory);
    return processNotifier;
}

TessaryNotifier::TessaryNotifier(TessaryFactory factory) : m_factory(factory) {}

TessaryNotifier::~TessaryNotifier()
{
    // Units still held are reported as removed here too, so the application can drop its pointers
    // before the objects are released.
    for (auto &entry : m_devices) {
        if (m_onRemoval)
            m_onRemoval(entry.second, m_removalUser);
        entry.second->Release();
    }
    m_devices.clear();
    m_xmegaNotifier.reset();
    if (processNotifier == this)
        processNotifier = nullptr;
}

void TessaryNotifier::Release()
{
    delete this;
}

bool TessaryNotifier::Start(TessaryCallback onArrival, void *arrivalUser, TessaryCallback onRemoval, void *removalUser,
                            WId recipient)
{
    if (m_started)
        return false;
    // Stored before the inner notifier starts, so an arrival reported during that call already
    // finds its callback.
    m_onArrival = onArrival;
    m_arrivalUser = arrivalUser;
    m_onRemoval = onRemoval;
    m_removalUser = removalUser;
    m_xmegaNotifier = std::make_unique<TessaryXmegaNotifier>();
    m_xmegaNotifier->setDelegate(this);
    if (!m_xmegaNotifier->Start(recipient, 0)) {
        m_xmegaNotifier.reset();
        return false;
    }
    // Set only on success: a failed Start() may be tried again, a second one after success gives
    // false.
    m_started = true;
    return true;
}

bool TessaryNotifier::HandleDeviceChange(uint32_t event, const void *broadcast)
{
    if (!m_xmegaNotifier)
        return false;
    const auto *b = static_cast<const USB::DeviceBroadcast *>(broadcast);
    if (event == USB::DeviceArrival)
        return USB::CVTUsb_HandleDeviceArrivalMessage(m_xmegaNotifier->deviceNotifier(), b);
    if (event >= USB::DeviceQueryRemove && event <= USB::DeviceRemoveComplete)
        return USB::CVTUsb_HandleDeviceRemovalMessage(m_xmegaNotifier->deviceNotifier(), b);
    return false;
}

void TessaryNotifier::DeviceArrived(XmegaUSBDevice *unit)
{
    uint16_t product = 0;
    if (unit->device()->GetProductId(&product) != 0)
        return;
    if (!TessaryProducts::forUsbProduct(product))
        return;
    ITessary *api = m_factory ? m_factory(unit, product) : nullptr;
    if (!api)
        return;
    m_devices[unit] = api;
    if (m_onArrival)
        m_onArrival(api, m_arrivalUser);
}

void TessaryNotifier::DeviceRemoved(XmegaUSBDevice *unit)
{
    // Units of other products, and those the factory declined, never entered the map, so their
    // removal is not reported.
    auto found = m_devices.find(unit);
    if (found == m_devices.end())
        return;
    ITessary *api = found->second;
    if (m_onRemoval)
        m_onRemoval(api, m_removalUser);
    m_devices.erase(found);
    api->Release();
}

} // namespace TessaryAPI
} // namespace CVT
