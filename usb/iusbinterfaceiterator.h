#pragma once
// Walks the interfaces that a device listed for a selector.

#include <cstdint>

namespace CVT {
namespace USB {

class IUSBInterface;

class IUSBInterfaceIterator {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // False when the list is exhausted or `out` is missing; else one reference for the caller.
    virtual bool Next(IUSBInterface **out) = 0;

protected:
    virtual ~IUSBInterfaceIterator() = default;
};

} // namespace USB
} // namespace CVT
