#include "usbcontext.h"
#include "usblibrary.h"

#include <cstdio>
#include <mutex>

namespace CVT {
namespace USB {

namespace {
std::mutex contextMutex;
UsbContext *sharedContext = nullptr;
} // namespace

UsbContext *UsbContext::acquire()
{
    std::lock_guard<std::mutex> lock(contextMutex);
    if (!sharedContext) {
        std::string problem;
        if (!UsbLibrary::available(&problem)) {
            std::fprintf(stderr, "*** USB support could not start: %s\n", problem.c_str());
            return nullptr;
        }
        libusb_context *context = nullptr;
        const int status = libusb().libusb_init(&context);
        if (status != LIBUSB_SUCCESS) {
            std::fprintf(stderr, "*** USB support could not start: %s\n",
                         libusb().libusb_strerror(libusb_error(status)));
            return nullptr;
        }
        auto *created = new UsbContext;
        created->m_context = context;
        created->m_eventThread = std::thread([created] { created->runEvents(); });
        sharedContext = created;
    }
    ++sharedContext->m_users;
    return sharedContext;
}

void UsbContext::release()
{
    UsbContext *ending = nullptr;
    {
        std::lock_guard<std::mutex> lock(contextMutex);
        if (--m_users > 0)
            return;
        ending = this;
        sharedContext = nullptr;
    }
    // Deleted outside the lock: the destructor waits for the event thread, which could itself be
    // waiting for contextMutex in a callback.
    delete ending;
}

UsbContext::~UsbContext()
{
    m_stopping = true;
    libusb().libusb_interrupt_event_handler(m_context);
    if (m_eventThread.joinable())
        m_eventThread.join();
    libusb().libusb_exit(m_context);
}

void UsbContext::runEvents()
{
    while (!m_stopping) {
        // Long waits: the loop wakes for events and for the interruption at the end.
        timeval wait = {2, 0};
        libusb().libusb_handle_events_timeout_completed(m_context, &wait, nullptr);
    }
}

std::string UsbContext::pathOf(libusb_device *device)
{
    char path[40];
    std::snprintf(path, sizeof path, "/dev/bus/usb/%03u/%03u", unsigned(libusb().libusb_get_bus_number(device)),
                  unsigned(libusb().libusb_get_device_address(device)));
    return path;
}

libusb_device *UsbContext::findDevice(const std::string &path) const
{
    libusb_device **list = nullptr;
    const ssize_t count = libusb().libusb_get_device_list(m_context, &list);
    libusb_device *found = nullptr;
    for (ssize_t i = 0; i < count && !found; ++i)
        if (pathOf(list[i]) == path)
            found = libusb().libusb_ref_device(list[i]);
    if (count >= 0)
        libusb().libusb_free_device_list(list, 1);
    return found;
}

} // namespace USB
} // namespace CVT
