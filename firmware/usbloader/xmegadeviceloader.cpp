#include "xmegadeviceloader.h"

#include "xmegausbdevice.h"

XmegaDeviceLoader::XmegaDeviceLoader(XmegaUSBDevice *unit) : m_unit(unit)
{
    m_unit->AddRef();
}

XmegaDeviceLoader::~XmegaDeviceLoader()
{
    m_unit->Release();
}
