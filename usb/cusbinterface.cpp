/*
 * Turns an interface handle into an object with its own copy of the endpoint table, then claims
 * the interface and writes to its bulk OUT endpoints through the device's libusb handle. The table
 * is filled once in create; later calls pick endpoints by their 1-based position in it, not by USB
 * address. Claim and Unclaim run under one mutex and also maintain the device's list of claimed
 * interfaces. Each object holds a reference on its device, given back as the last step of
 * destruction.
 */
#include "cusbinterface.h"

#include "cusbdevice.h"
#include "driverinstance.h"
#include "usblibrary.h"
#include "usbresult.h"

#include <climits>
#include <new>

namespace CVT {
namespace USB {

CUSBInterface *CUSBInterface::create(CUSBDevice *device, uint32_t interfaceHandle)
{
    libusb_config_descriptor *config = nullptr;
    if (libusb().libusb_get_active_config_descriptor(device->instance()->device(), &config) != LIBUSB_SUCCESS)
        return nullptr;
    // A handle of 0x0102 means index 1, alternate 2. Both are positions in the configuration's
    // arrays; the numbers sent to libusb later come from the descriptor found there.
    const uint32_t index = interfaceHandle >> 8;
    const uint32_t alternate = interfaceHandle & 0xFF;
    CUSBInterface *created = nullptr;
    if (index < config->bNumInterfaces && int(alternate) < config->interface[index].num_altsetting) {
        const libusb_interface_descriptor &d = config->interface[index].altsetting[alternate];
        created = new (std::nothrow) CUSBInterface(device, interfaceHandle);
        if (created) {
            created->m_number = d.bInterfaceNumber;
            created->m_alternate = d.bAlternateSetting;
            for (int e = 0; e < d.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor &ep = d.endpoint[e];
                created->m_endpoints.push_back({ep.bEndpointAddress, ep.bmAttributes, ep.wMaxPacketSize, ep.bInterval});
            }
        }
    }
    // Reached on an unknown handle or a failed allocation too, so the descriptor is freed on each
    // path. The endpoints were copied by value and do not point into it.
    libusb().libusb_free_config_descriptor(config);
    return created;
}

CUSBInterface::CUSBInterface(CUSBDevice *device, uint32_t interfaceHandle)
    : m_device(device)
    , m_interfaceHandle(interfaceHandle)
{
    m_device->AddRef();
}

CUSBInterface::~CUSBInterface()
{
    // Must come before the device is released, because Unclaim still goes through m_device.
    if (m_claimed)
        Unclaim();
    m_device->Release();
}

int32_t CUSBInterface::Release()
{
    // Kept in a local because the counter no longer exists after the delete.
    const int32_t left = --m_refcount;
    if (left == 0)
        delete this;
    return left;
}

const CUSBInterface::Endpoint *CUSBInterface::endpointAt(uint8_t endpoint) const
{
    // With two endpoints, 1 and 2 select elements 0 and 1, while 0 and 3 give null.
    if (endpoint == 0 || endpoint > m_endpoints.size())
        return nullptr;
    return &m_endpoints[endpoint - 1];
}

UsbResult CUSBInterface::GetInterfaceNumber(uint8_t *number)
{
    if (!number)
        return UsbInvalidParameter;
    *number = m_number;
    return UsbSuccess;
}

UsbResult CUSBInterface::GetEndpointCount(uint8_t *count)
{
    if (!count)
        return UsbInvalidParameter;
    *count = uint8_t(m_endpoints.size());
    return UsbSuccess;
}

UsbResult CUSBInterface::GetEndpointInfo(uint8_t endpoint, EndpointInfo *info)
{
    if (!info)
        return UsbInvalidParameter;
    const Endpoint *ep = endpointAt(endpoint);
    if (!ep)
        return UsbInvalidPipeHandle;
    // The top bit of the address is the direction: 0x81 gives 1 (IN), 0x02 gives 0 (OUT).
    info->direction = (ep->address & LIBUSB_ENDPOINT_IN) ? 1 : 0;
    info->type = ep->attributes & LIBUSB_TRANSFER_TYPE_MASK;
    info->maxPacketSize = ep->maxPacketSize;
    info->interval = ep->interval;
    return UsbSuccess;
}

UsbResult CUSBInterface::PrepareEndpoint(uint8_t endpoint)
{
    const Endpoint *ep = endpointAt(endpoint);
    if (!ep)
        return UsbInvalidPipeHandle;
    // A fresh start for the endpoint: no halt left over, data toggle reset.
    return resultFromLibusb(libusb().libusb_clear_halt(m_device->instance()->handle(), ep->address));
}

UsbResult CUSBInterface::WritePipe(uint8_t endpoint, const void *data, uint32_t length, uint32_t timeout1Ms, uint32_t)
{
    const Endpoint *ep = endpointAt(endpoint);
    if (!ep || (ep->address & LIBUSB_ENDPOINT_IN)
        || (ep->attributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK)
        return UsbInvalidPipeHandle;
    // libusb takes the length as an int, so larger values are refused before the cast. A null
    // buffer is fine for a zero-length write.
    if ((length && !data) || length > uint32_t(INT_MAX))
        return UsbInvalidParameter;
    int transferred = 0;
    // libusb only reads an OUT buffer.
    auto *bytes = static_cast<unsigned char *>(const_cast<void *>(data));
    const int status = libusb().libusb_bulk_transfer(m_device->instance()->handle(), ep->address, bytes, int(length),
                                                     &transferred, timeout1Ms);
    if (status < 0)
        return resultFromLibusb(status);
    // A transfer that ends early without an error still counts as a failure; the caller does not
    // learn how many bytes went out.
    return uint32_t(transferred) == length ? UsbSuccess : UsbGeneralFailure;
}

UsbResult CUSBInterface::Claim()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The list entry doubles as the guard against claiming twice: a second Claim on the same
    // object stops here, before libusb is asked.
    if (!m_device->addClaimed(this))
        return UsbGeneralFailure;
    libusb_device_handle *handle = m_device->instance()->handle();
    int status = libusb().libusb_claim_interface(handle, m_number);
    if (status == LIBUSB_SUCCESS && m_alternate != 0)
        status = libusb().libusb_set_interface_alt_setting(handle, m_number, m_alternate);
    if (status != LIBUSB_SUCCESS) {
        m_device->removeClaimed(this);
        return resultFromLibusb(status);
    }
    m_claimed = true;
    return UsbSuccess;
}

UsbResult CUSBInterface::Unclaim()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removal is unconditional, but libusb is called only for a claim that succeeded, so calling
    // this unclaimed or twice still returns success.
    m_device->removeClaimed(this);
    if (m_claimed) {
        libusb().libusb_release_interface(m_device->instance()->handle(), m_number);
        m_claimed = false;
    }
    return UsbSuccess;
}

} // namespace USB
} // namespace CVT
