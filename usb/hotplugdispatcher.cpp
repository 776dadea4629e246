/*
 * Moves hot-plug events from libusb's callback to a recipient window: the callback queues a
 * HotplugNews, and the GUI thread turns it into a device-change message sent to the window. One
 * dispatcher serves all recipients; it is created with the first and ends with the last. The mutex
 * covers only the global pointer, so adding and removing recipients must happen on the GUI thread.
 */
#include "hotplugdispatcher.h"

#include "devicechangemessage.h"
#include "usbcontext.h"
#include "usblibrary.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <mutex>

namespace CVT {
namespace USB {

namespace {

// Guards `dispatcher` against libusb's thread; everything else of the
// dispatcher is touched only on the GUI thread.
std::mutex dispatcherMutex;
HotplugDispatcher *dispatcher = nullptr;

// Owns a copy of the path, because it is handled after the libusb callback has returned.
class HotplugNews : public QEvent {
public:
    HotplugNews(WId recipient, uint32_t event, const std::string &path)
        : QEvent(type())
        , recipient(recipient)
        , event(event)
        , path(path)
    {
    }
    static QEvent::Type type()
    {
        // Initialised once even if two threads get here together, so sender and receiver agree on
        // the type number.
        static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }
    WId recipient;
    uint32_t event;
    std::string path;
};

int LIBUSB_CALL onHotplug(libusb_context *, libusb_device *device, libusb_hotplug_event event, void *user)
{
    const uint32_t code = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? DeviceArrival : DeviceRemoveComplete;
    // The user pointer is the window id itself cast to a pointer, not an address to read.
    HotplugDispatcher::post(WId(reinterpret_cast<quintptr>(user)), code, UsbContext::pathOf(device));
    return 0; // stay registered
}

} // namespace

QEvent::Type DeviceChangeEvent::eventType()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

bool HotplugDispatcher::addRecipient(UsbContext *context, WId recipient)
{
    if (!dispatcher) {
        UsbContext *own = UsbContext::acquire();
        if (!own)
            return false;
        auto *created = new HotplugDispatcher;
        created->m_context = own;
        // Published only once its context is set; from here on libusb's thread can see it.
        std::lock_guard<std::mutex> lock(dispatcherMutex);
        dispatcher = created;
    }
    // Creates an entry with zero users for a new recipient, which is what triggers the
    // registration. A second notifier on the same window only raises the count to 2.
    Registration &registration = dispatcher->m_registrations[recipient];
    if (registration.users == 0) {
        libusb_hotplug_callback_handle handle = 0;
        const int status = libusb().libusb_hotplug_register_callback(
            context->context(),
            libusb_hotplug_event(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            libusb_hotplug_flag(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            onHotplug, reinterpret_cast<void *>(quintptr(recipient)), &handle);
        if (status != LIBUSB_SUCCESS) {
            // Without this the empty entry would keep the dispatcher from ending.
            dispatcher->m_registrations.erase(recipient);
            endIfUnused();
            return false;
        }
        registration.handle = handle;
    }
    ++registration.users;
    return true;
}

void HotplugDispatcher::removeRecipient(WId recipient)
{
    if (!dispatcher)
        return;
    auto found = dispatcher->m_registrations.find(recipient);
    if (found != dispatcher->m_registrations.end() && --found->second.users <= 0) {
        // Not under the mutex: libusb may be inside our callback, waiting for it.
        libusb().libusb_hotplug_deregister_callback(dispatcher->m_context->context(), found->second.handle);
        dispatcher->m_registrations.erase(found);
    }
    endIfUnused();
}

void HotplugDispatcher::endIfUnused()
{
    if (!dispatcher || !dispatcher->m_registrations.empty())
        return;
    HotplugDispatcher *ending = nullptr;
    {
        std::lock_guard<std::mutex> lock(dispatcherMutex);
        // Once the pointer is cleared under the lock, post finds null and queues nothing more, so
        // the object can be deleted.
        ending = dispatcher;
        dispatcher = nullptr;
    }
    // News still posted to it is dropped with it; while it delivers, it ends afterwards.
    if (ending->m_delivering)
        ending->m_finished = true;
    else
        ending->finish();
}

void HotplugDispatcher::finish()
{
    // Copied out first, as the member is gone after the delete.
    UsbContext *context = m_context;
    delete this;
    context->release();
}

void HotplugDispatcher::post(WId recipient, uint32_t event, const std::string &path)
{
    // Held across postEvent so that the dispatcher cannot be ended between the test and the
    // posting. Qt's queue takes ownership of the event.
    std::lock_guard<std::mutex> lock(dispatcherMutex);
    if (dispatcher)
        QCoreApplication::postEvent(dispatcher, new HotplugNews(recipient, event, path));
}

bool HotplugDispatcher::event(QEvent *event)
{
    if (event->type() != HotplugNews::type())
        return QObject::event(event);
    const auto *news = static_cast<HotplugNews *>(event);
    // The window's handler runs inside deliver and may destroy the last notifier. With this flag
    // set, endIfUnused only marks the dispatcher finished, and deletion waits until deliver has
    // returned.
    m_delivering = true;
    deliver(news->recipient, news->event, news->path);
    m_delivering = false;
    // finish deletes this object, so no member may be touched after it.
    if (m_finished)
        finish();
    return true;
}

void HotplugDispatcher::deliver(WId recipient, uint32_t event, const std::string &path)
{
    // News queued before its recipient was removed is dropped here.
    if (!m_registrations.count(recipient) || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    for (QWindow *window : QGuiApplication::allWindows()) {
        // handle() first: asking an uncreated window for its id would create it.
        if (!window->handle() || window->winId() != recipient)
            continue;
        DeviceBroadcast broadcast;
        broadcast.path = path;
        DeviceChangeMessage message;
        message.event = event;
        message.broadcast = &broadcast;
        DeviceChangeEvent change(message);
        // sendEvent returns only after the window has handled the event, so the broadcast can live
        // on the stack. A receiver that needs it later must copy it.
        QCoreApplication::sendEvent(window, &change);
        return;
    }
}

} // namespace USB
} // namespace CVT
