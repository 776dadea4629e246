#pragma once
// What a USB arrival or removal looks like when it reaches the recipient
// window: a device-change message whose broadcast names the device by path.

#include <QEvent>
#include <cstdint>
#include <string>

namespace CVT {
namespace USB {

// The class identifier our transport's device broadcasts carry.
constexpr const char *DeviceInterfaceClass = "{B8719EFC-9A7F-400F-B2AF-285913FBCECC}";

enum DeviceChangeEventCode : uint32_t {
    DeviceArrival = 0x8000,
    DeviceQueryRemove = 0x8001,
    DeviceQueryRemoveFailed = 0x8002,
    DeviceRemovePending = 0x8003,
    DeviceRemoveComplete = 0x8004,
};

enum BroadcastKind : uint32_t {
    DeviceInterfaceBroadcast = 5,
    HandleBroadcast = 6,
};

struct DeviceBroadcast {
    BroadcastKind kind = DeviceInterfaceBroadcast;
    std::string deviceClass = DeviceInterfaceClass; // for device-interface broadcasts
    std::string path;                               // "/dev/bus/usb/BBB/DDD"
    const void *handle = nullptr;                   // for handle broadcasts: the opened instance
};

// Shaped as the family's receiver window expects: the message code first.
struct DeviceChangeMessage {
    unsigned code = 0x0219;
    uint32_t event = 0; // a DeviceChangeEventCode
    const DeviceBroadcast *broadcast = nullptr;
};

// Carries a message to the recipient window on its own thread.
class DeviceChangeEvent : public QEvent {
public:
    explicit DeviceChangeEvent(const DeviceChangeMessage &message) : QEvent(eventType()), m_message(message) {}
    static QEvent::Type eventType();
    const DeviceChangeMessage *message() const { return &m_message; }

private:
    DeviceChangeMessage m_message;
};

} // namespace USB
} // namespace CVT
