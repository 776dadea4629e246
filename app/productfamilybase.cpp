/*
 * Funnels device-change notices from two routes, native messages and Qt events, into one deliver()
 * call that hands them to the owning family. The window that receives them is made when its handle
 * is first asked for and belongs to the family object.
 */
#include "productfamilybase.h"

#include "devicechangemessage.h"

namespace {
struct NativeMessageHeader {
    unsigned code;
};
} // namespace

// Reads only the leading code of the message before passing the pointer on. True means the family
// took it; only then is *result set, and a caller without a result passes null.
bool ProductFamilyBase::EventReceiverWindow::deliver(void *message, long *result)
{
    if (!message || static_cast<NativeMessageHeader *>(message)->code != DeviceChangeMessage)
        return false;
    if (!m_family->handleNativeEvent(message))
        return false;
    if (result)
        *result = 1;
    return true;
}

bool ProductFamilyBase::EventReceiverWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // Only messages of our own USB layer carry the device-change header;
    // everything the window system sends is left to the toolkit.
    if (eventType != QByteArrayLiteral("tessary_device_change"))
        return QWindow::nativeEvent(eventType, message, result);
    return deliver(message, result);
}

bool ProductFamilyBase::EventReceiverWindow::event(QEvent *event)
{
    if (event->type() != CVT::USB::DeviceChangeEvent::eventType())
        return QWindow::event(event);
    const CVT::USB::DeviceChangeMessage *message = static_cast<CVT::USB::DeviceChangeEvent *>(event)->message();
    // The cast only fits the shared void pointer signature. The event counts as handled even when
    // the family declines it.
    deliver(const_cast<CVT::USB::DeviceChangeMessage *>(message), nullptr);
    return true;
}

ProductFamilyBase::ProductFamilyBase(QObject *parent) : QObject(parent) {}

ProductFamilyBase::~ProductFamilyBase() = default;

WId ProductFamilyBase::nativeWindowHandle()
{
    if (!m_eventWindow)
        m_eventWindow = std::make_unique<EventReceiverWindow>(this);
    return m_eventWindow->winId();
}
