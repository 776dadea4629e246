/*
 * Keeps a set of opened devices in line with what is attached: creation opens the units already
 * present, and the two message handlers add or drop one unit per broadcast. Candidates are
 * filtered by their descriptor's identifiers, opened, and recorded in two maps, instance to device
 * and path to instance, which must change together. The device map owns the reference made at
 * opening until removal or destruction gives it up. No lock guards the maps, so creation, handlers
 * and destruction belong on one thread.
 */
#include "devicenotifier.h"

#include "cusbdevice.h"
#include "driverinstance.h"
#include "hotplugdispatcher.h"
#include "usbcontext.h"
#include "usblibrary.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace CVT {
namespace USB {

namespace {

// The filter applied to the device descriptor, before anything is opened:
// a device of another maker is never touched.
bool passesFilter(const UsbDeviceFilter &filter, libusb_device *device)
{
    // A filter that accepts everything needs no descriptor; otherwise a device whose descriptor
    // cannot be read is rejected.
    if (filter.acceptsAll())
        return true;
    libusb_device_descriptor descriptor;
    if (libusb().libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
        return false;
    return filter.accepts(descriptor.idVendor, descriptor.idProduct);
}

bool passesFilter(const UsbDeviceFilter &filter, UsbContext *context, const std::string &path)
{
    libusb_device *device = context->findDevice(path);
    if (!device)
        return false;
    // Judged before the unref, since the reference from findDevice may be what keeps the device
    // alive.
    const bool passes = passesFilter(filter, device);
    libusb().libusb_unref_device(device);
    return passes;
}

void record(DeviceNotifier *notifier, CUSBDevice *device)
{
    // Takes over the caller's reference on the device. The path entry is a plain pointer, valid
    // only as long as the device entry beside it.
    notifier->devices[device->instance()] = device;
    notifier->paths[device->instance()->path()] = device->instance();
}

// Opens the device and builds its object; the opening step lets go of its
// reference once the device object holds one.
CUSBDevice *openDevice(const std::string &path, DeviceNotifier *notifier, bool reportFailures)
{
    DriverInstance *instance = ConnectToDriverWithPath(path, notifier->recipient, notifier->flags);
    if (!instance) {
        if (reportFailures)
            std::fprintf(stderr, "*** %s[%d]: ConnectToDriverWithPath failed\n",
                         "CVT::USB::CVTUsb_HandleDeviceArrivalMessage", __LINE__);
        return nullptr;
    }
    CUSBDevice *device = DeviceInterfaceForInstance(instance);
    // If the device object was built, its own reference keeps the instance open. If not, this is
    // the last reference and closes the handle again.
    instance->Release();
    if (!device && reportFailures)
        std::fprintf(stderr, "*** %s[%d]: DeviceInterfaceForInstance failed\n",
                     "CVT::USB::CVTUsb_HandleDeviceArrivalMessage", __LINE__);
    return device;
}

} // namespace

bool UsbDeviceFilter::accepts(uint16_t vendor, uint16_t product) const
{
    // An empty list accepts any value, and both lists must agree: vendors {0x1234} with no
    // products accepts each product of 0x1234 and nothing from 0x1235.
    if (!vendorIds.empty() && std::find(vendorIds.begin(), vendorIds.end(), vendor) == vendorIds.end())
        return false;
    return productIds.empty() || std::find(productIds.begin(), productIds.end(), product) != productIds.end();
}

DeviceNotifier *CVTUsb_CreateDeviceNotifier(DeviceCallback onArrival, void *arrivalUser, DeviceCallback onRemoval,
                                            void *removalUser, const UsbDeviceFilter *filter, WId recipient,
                                            uint32_t flags)
{
    if (flags > 1 || !recipient)
        return nullptr;
    UsbContext *context = UsbContext::acquire();
    if (!context)
        return nullptr;
    auto *notifier = new (std::nothrow) DeviceNotifier;
    // The order of the tests matters: without a notifier no recipient is added, so this branch has
    // no registration to undo.
    if (!notifier || !HotplugDispatcher::addRecipient(context, recipient)) {
        delete notifier;
        context->release();
        return nullptr;
    }
    notifier->onArrival = onArrival;
    notifier->arrivalUser = arrivalUser;
    notifier->onRemoval = onRemoval;
    notifier->removalUser = removalUser;
    if (filter)
        notifier->filter = *filter;
    notifier->recipient = recipient;
    notifier->flags = flags;

    // Registered for news first, enumerated second: a unit that arrives in
    // between is announced twice, and the second announcement finds its path known.
    std::vector<std::string> present;
    // A failed listing gives a negative count: the loop does not run, nothing is freed, and the
    // notifier is still created, just with no units present.
    libusb_device **list = nullptr;
    const ssize_t count = libusb().libusb_get_device_list(context->context(), &list);
    for (ssize_t i = 0; i < count; ++i)
        if (passesFilter(notifier->filter, list[i]))
            present.push_back(UsbContext::pathOf(list[i]));
    // The 1 also drops the list's reference on each device, which is why only path strings are
    // kept from it.
    if (count >= 0)
        libusb().libusb_free_device_list(list, 1);
    // Makes the arrival order follow the paths rather than libusb's list; with zero-padded
    // numbers, 001/009 comes before 001/010.
    std::sort(present.begin(), present.end());

    // Callbacks wait until all units are recorded. This vector also preserves the path order,
    // which the device map, keyed by pointer, would lose.
    std::vector<CUSBDevice *> opened;
    for (const std::string &path : present) {
        // A unit that cannot be opened is skipped; the others still arrive.
        if (CUSBDevice *device = openDevice(path, notifier, false)) {
            record(notifier, device);
            opened.push_back(device);
        }
    }
    context->release(); // the dispatcher and every opened device hold their own
    for (CUSBDevice *device : opened)
        if (notifier->onArrival)
            notifier->onArrival(device, notifier->arrivalUser);
    return notifier;
}

bool CVTUsb_HandleDeviceArrivalMessage(DeviceNotifier *notifier, const DeviceBroadcast *broadcast)
{
    if (!notifier || !broadcast || broadcast->kind != DeviceInterfaceBroadcast
        || broadcast->deviceClass != DeviceInterfaceClass)
        return false;
    // A repeated announcement of a known path ends here, without a second open or callback.
    if (notifier->paths.count(broadcast->path))
        return false;
    UsbContext *context = UsbContext::acquire();
    if (!context)
        return false;
    const bool passes = passesFilter(notifier->filter, context, broadcast->path);
    CUSBDevice *device = passes ? openDevice(broadcast->path, notifier, true) : nullptr;
    // The context was needed for the filter's lookup; an opened instance has acquired its own.
    context->release();
    if (!device)
        return false;
    record(notifier, device);
    if (notifier->onArrival)
        notifier->onArrival(device, notifier->arrivalUser);
    return true;
}

bool CVTUsb_HandleDeviceRemovalMessage(DeviceNotifier *notifier, const DeviceBroadcast *broadcast)
{
    if (!notifier || !broadcast)
        return false;
    const DriverInstance *handle = nullptr;
    if (broadcast->kind == HandleBroadcast) {
        // Used only as a lookup key and never dereferenced, so a pointer that matches no entry
        // simply gives false.
        handle = static_cast<const DriverInstance *>(broadcast->handle);
    } else if (broadcast->kind == DeviceInterfaceBroadcast) {
        auto path = notifier->paths.find(broadcast->path);
        if (path == notifier->paths.end())
            return false;
        handle = path->second;
        notifier->paths.erase(path);
    } else {
        return false;
    }
    auto found = notifier->devices.find(handle);
    if (found == notifier->devices.end())
        return false;
    CUSBDevice *device = found->second;
    notifier->devices.erase(found);
    // Needed for handle broadcasts, which arrive without a path lookup. For the other kind the
    // path entry is already gone and the loop finds nothing.
    for (auto path = notifier->paths.begin(); path != notifier->paths.end(); ++path)
        if (path->second == handle) {
            notifier->paths.erase(path);
            break;
        }
    // Both entries are gone by now, so a repeated removal message from inside the callback returns
    // false. The device itself lives until the Release below; a callback that wants it longer must
    // take its own reference.
    if (notifier->onRemoval)
        notifier->onRemoval(device, notifier->removalUser);
    device->Release();
    return true;
}

void CVTUsb_DestroyDeviceNotifier(DeviceNotifier *notifier)
{
    if (!notifier)
        return;
    // Devices are released without calling onRemoval, so an owner that tracks them must let go of
    // its pointers itself.
    for (auto &entry : notifier->devices)
        entry.second->Release();
    HotplugDispatcher::removeRecipient(notifier->recipient);
    delete notifier;
}

} // namespace USB
} // namespace CVT
