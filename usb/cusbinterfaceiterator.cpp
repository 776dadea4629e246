/*
 * Walks a list of interface handles fixed at construction, turning one into a fresh interface
 * object per successful Next(). The reference taken in the constructor keeps m_device alive as
 * long as the iterator.
 */
#include "cusbinterfaceiterator.h"

#include "cusbdevice.h"
#include "cusbinterface.h"

#include <new>

namespace CVT {
namespace USB {

CUSBInterfaceIterator::CUSBInterfaceIterator(CUSBDevice *device, std::vector<uint32_t> handles)
    : m_device(device)
    , m_handles(std::move(handles))
{
    m_device->AddRef();
}

CUSBInterfaceIterator::~CUSBInterfaceIterator()
{
    m_device->Release();
}

int32_t CUSBInterfaceIterator::Release()
{
    const int32_t left = --m_refcount;
    if (left == 0)
        delete this;
    return left;
}

bool CUSBInterfaceIterator::Next(IUSBInterface **out)
{
    if (!out || m_cursor >= m_handles.size())
        return false;
    // The new object starts with one reference, which passes to the caller.
    CUSBInterface *interface = CUSBInterface::create(m_device, m_handles[m_cursor]);
    if (!interface)
        return false;
    ++m_cursor;
    *out = interface;
    return true;
}

} // namespace USB
} // namespace CVT
