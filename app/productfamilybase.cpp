#include "productfamilybase.h"

namespace {
struct NativeMessageHeader {
    unsigned code;
};
} // namespace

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

ProductFamilyBase::ProductFamilyBase(QObject *parent) : QObject(parent) {}

ProductFamilyBase::~ProductFamilyBase() = default;

WId ProductFamilyBase::nativeWindowHandle()
{
    if (!m_eventWindow)
        m_eventWindow = std::make_unique<EventReceiverWindow>(this);
    return m_eventWindow->winId();
}
