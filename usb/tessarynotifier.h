#pragma once
// The one notifier of the process: wraps every arriving unit in a device API
// object of its model and hands it to the application's callbacks.

#include "itessarynotifier.h"
#include "tessaryxmeganotifier.h"

#include <map>
#include <memory>

namespace CVT {
namespace TessaryAPI {

// Builds the device API object of a unit of this product (0xBD9E or 0xBDD2);
// null to ignore the unit.
using TessaryFactory = ITessary *(*)(XmegaUSBDevice *unit, uint16_t productId);

class TessaryNotifier : public ITessaryNotifier, public XmegaUSBNotifierTemplate<XmegaUSBDevice>::Delegate {
public:
    explicit TessaryNotifier(TessaryFactory factory);
    ~TessaryNotifier() override;

    void Release() override;
    bool Start(TessaryCallback onArrival, void *arrivalUser, TessaryCallback onRemoval, void *removalUser,
               WId recipient) override;
    bool HandleDeviceChange(uint32_t event, const void *broadcast) override;

    void DeviceArrived(XmegaUSBDevice *unit) override;
    void DeviceRemoved(XmegaUSBDevice *unit) override;

    size_t deviceCount() const { return m_devices.size(); }

private:
    TessaryFactory m_factory;
    TessaryCallback m_onArrival = nullptr;
    void *m_arrivalUser = nullptr;
    TessaryCallback m_onRemoval = nullptr;
    void *m_removalUser = nullptr;
    std::unique_ptr<TessaryXmegaNotifier> m_xmegaNotifier;
    bool m_started = false;
    std::map<XmegaUSBDevice *, ITessary *> m_devices; // one reference each
};

// The process's notifier, or null when one exists already.
ITessaryNotifier *CreateTessaryNotifier(TessaryFactory factory);

} // namespace TessaryAPI
} // namespace CVT
