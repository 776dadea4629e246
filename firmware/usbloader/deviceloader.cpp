#include "deviceloader.h"

#include "deviceloaderdelegate.h"

void DeviceLoader::Notify()
{
    if (m_delegate)
        m_delegate->StatusChanged(*this);
}

int32_t DeviceLoader::Release()
{
    const int32_t left = --m_refcount;
    if (left == 0)
        delete this;
    return left;
}
