/*
 * Implements a reference-counted USB device on top of libusb, using the handle and device of a
 * shared DriverInstance. Requests are checked for null pointers first, then passed to libusb,
 * whose status codes are turned into UsbResult values. GetInterfaces() picks matching interfaces
 * of the active configuration and hands them to an iterator as packed numbers. The list of claimed
 * interfaces is shared state, guarded by its own mutex.
 */
#include "cusbdevice.h"

#include "cusbinterfaceiterator.h"
#include "driverinstance.h"
#include "usblibrary.h"
#include "usbresult.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace CVT {
namespace USB {

namespace {

constexpr uint8_t VendorSpecificClass = 0xFF;

// The filter holds four 16-bit fields, low byte first: class, subclass, protocol and interface
// number. Bytes FF 00 read as 0x00FF, a class; FF FF read as 0xFFFF, which matches anything.
uint16_t selectorField(const uint8_t *filter, int field)
{
    return uint16_t(filter[2 * field] | filter[2 * field + 1] << 8);
}

bool fieldMatches(const uint8_t *filter, int field, uint8_t value)
{
    const uint16_t wanted = selectorField(filter, field);
    return wanted == 0xFFFF || wanted == value;
}

} // namespace

// Holds a reference to the instance until the destructor gives it back, as the methods use its
// handle and device.
CUSBDevice::CUSBDevice(DriverInstance *instance) : m_instance(instance)
{
    m_instance->AddRef();
}

CUSBDevice::~CUSBDevice()
{
    m_instance->Release();
}

int32_t CUSBDevice::Release()
{
    // The count is copied because the member is gone once the object has deleted itself.
    const int32_t left = --m_refcount;
    if (left == 0)
        delete this;
    return left;
}

// Succeeds only if the whole length was moved. Data may be null when the length is 0.
UsbResult CUSBDevice::ControlTransfer(ControlRequest *request)
{
    if (!request || (request->length && !request->data))
        return UsbInvalidParameter;
    // The transfer lands in a buffer of our own so that a short answer copies nothing back.
    std::vector<unsigned char> buffer(request->length);
    // The top bit of the request type gives the direction: set means from device to host.
    const bool toHost = request->requestType & 0x80;
    if (!toHost && request->length)
        std::memcpy(buffer.data(), request->data, request->length);
    const int status =
        libusb().libusb_control_transfer(m_instance->handle(), request->requestType, request->request, request->value,
                                         request->index, buffer.data(), request->length, request->timeout1Ms);
    if (status < 0)
        return resultFromLibusb(status);
    // If 18 bytes were asked for and 8 came, the call fails and the caller's data stays as it was.
    if (status != request->length)
        return UsbGeneralFailure;
    if (toHost && request->length)
        std::memcpy(request->data, buffer.data(), request->length);
    return UsbSuccess;
}

// Reads one field of the device descriptor, chosen by a pointer to member. On failure the output
// is left unchanged.
template <typename T, typename Field>
UsbResult CUSBDevice::descriptorField(T *out, Field field)
{
    if (!out)
        return UsbInvalidParameter;
    libusb_device_descriptor descriptor;
    const int status = libusb().libusb_get_device_descriptor(m_instance->device(), &descriptor);
    if (status == LIBUSB_SUCCESS)
        *out = T(descriptor.*field);
    return resultFromLibusb(status);
}

UsbResult CUSBDevice::GetProductId(uint16_t *id)
{
    return descriptorField(id, &libusb_device_descriptor::idProduct);
}

UsbResult CUSBDevice::GetVendorId(uint16_t *id)
{
    return descriptorField(id, &libusb_device_descriptor::idVendor);
}

UsbResult CUSBDevice::GetConfigurationCount(uint8_t *count)
{
    return descriptorField(count, &libusb_device_descriptor::bNumConfigurations);
}

// The index counts configurations from 0, while libusb sets them by the value in their descriptor,
// so index 0 may stand for value 1.
UsbResult CUSBDevice::SelectConfiguration(uint8_t index)
{
    libusb_config_descriptor *config = nullptr;
    int status = libusb().libusb_get_config_descriptor(m_instance->device(), index, &config);
    if (status != LIBUSB_SUCCESS)
        return resultFromLibusb(status);
    const int wanted = config->bConfigurationValue;
    libusb().libusb_free_config_descriptor(config);
    // Setting the configuration that is already active would reset the
    // device's interfaces for nothing.
    int active = -1;
    // If the active configuration cannot be read, the error is not returned; the wanted one is set
    // all the same.
    status = libusb().libusb_get_configuration(m_instance->handle(), &active);
    if (status == LIBUSB_SUCCESS && active == wanted)
        return UsbSuccess;
    return resultFromLibusb(libusb().libusb_set_configuration(m_instance->handle(), wanted));
}

UsbResult CUSBDevice::GetInterfaces(const uint8_t filter[8], IUSBInterfaceIterator **iterator)
{
    if (!filter || !iterator)
        return UsbInvalidParameter;
    libusb_config_descriptor *config = nullptr;
    const int status = libusb().libusb_get_active_config_descriptor(m_instance->device(), &config);
    if (status != LIBUSB_SUCCESS)
        return resultFromLibusb(status);
    // A vendor-specific class leaves subclass and protocol to the maker, who
    // may leave them 0: for it they only order the list, exact matches first.
    const bool vendorClass = selectorField(filter, 0) == VendorSpecificClass;
    std::vector<std::pair<int, uint32_t>> found; // (fields that differ, handle)
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface &interface = config->interface[i];
        for (int alt = 0; alt < interface.num_altsetting; ++alt) {
            const libusb_interface_descriptor &d = interface.altsetting[alt];
            // Class and interface number must match for every class, the vendor-specific one
            // included.
            if (!fieldMatches(filter, 0, d.bInterfaceClass) || !fieldMatches(filter, 3, d.bInterfaceNumber))
                continue;
            const int differing = int(!fieldMatches(filter, 1, d.bInterfaceSubClass))
                                  + int(!fieldMatches(filter, 2, d.bInterfaceProtocol));
            if (differing && !vendorClass)
                continue;
            // Packs the position in the interface array and the alternate setting: position 2,
            // setting 1 gives 0x0201. The position need not equal bInterfaceNumber.
            found.push_back({differing, uint32_t(i) << 8 | uint32_t(alt)});
        }
    }
    libusb().libusb_free_config_descriptor(config);
    // Stable, so entries with equally many differences keep the descriptor's order.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<uint32_t> handles;
    for (const auto &f : found)
        handles.push_back(f.second);
    // If nothing matched, the caller still gets success and an iterator over an empty list.
    auto *created = new (std::nothrow) CUSBInterfaceIterator(this, std::move(handles));
    if (!created)
        return UsbGeneralFailure;
    *iterator = created;
    return UsbSuccess;
}

// Returns false if the interface is already listed. One lock covers search and insertion, so two
// threads cannot both add it.
bool CUSBDevice::addClaimed(CUSBInterface *interface)
{
    std::lock_guard<std::mutex> lock(m_claimedMutex);
    if (std::find(m_claimed.begin(), m_claimed.end(), interface) != m_claimed.end())
        return false;
    m_claimed.push_back(interface);
    return true;
}

// Does nothing for an interface that is not listed.
void CUSBDevice::removeClaimed(CUSBInterface *interface)
{
    std::lock_guard<std::mutex> lock(m_claimedMutex);
    m_claimed.erase(std::remove(m_claimed.begin(), m_claimed.end(), interface), m_claimed.end());
}

} // namespace USB
} // namespace CVT
