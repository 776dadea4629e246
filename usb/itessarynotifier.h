#pragma once
// The process-wide source of device API objects for units on USB: present
// units at Start, then arrivals and removals as device-change events come in.

#include <qwindowdefs.h>

#include <cstdint>

namespace CVT {
namespace TessaryAPI {

class ITessary;

using TessaryCallback = void (*)(ITessary *device, void *user);

class ITessaryNotifier {
public:
    virtual ~ITessaryNotifier() = default;
    virtual void Release() = 0;
    // False when started already or when USB cannot start.
    virtual bool Start(TessaryCallback onArrival, void *arrivalUser, TessaryCallback onRemoval, void *removalUser,
                       WId recipient) = 0;
    // 0x8000 is an arrival, 0x8001..0x8004 a removal; anything else gives false.
    virtual bool HandleDeviceChange(uint32_t event, const void *broadcast) = 0;
};

} // namespace TessaryAPI
} // namespace CVT
