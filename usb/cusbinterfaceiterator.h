#pragma once
// The interfaces a device listed for a selector, as handles
// (configuration interface index << 8 | alternate setting).

#include "iusbinterfaceiterator.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace CVT {
namespace USB {

class CUSBDevice;

class CUSBInterfaceIterator : public IUSBInterfaceIterator {
public:
    CUSBInterfaceIterator(CUSBDevice *device, std::vector<uint32_t> handles);

    int32_t AddRef() override { return ++m_refcount; }
    int32_t Release() override;
    bool Next(IUSBInterface **out) override;

private:
    ~CUSBInterfaceIterator() override;

    std::atomic<int32_t> m_refcount{1};
    CUSBDevice *m_device;
    std::vector<uint32_t> m_handles;
    size_t m_cursor = 0;
};

} // namespace USB
} // namespace CVT
