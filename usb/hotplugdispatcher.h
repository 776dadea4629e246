#pragma once
// Carries libusb's hot-plug news from its event thread to the GUI thread and
// on to the recipient window as a device-change message. One registration
// with libusb per recipient, however many notification contexts use it.

#include <QObject>
#include <qwindowdefs.h>

#include <map>
#include <string>

namespace CVT {
namespace USB {

class UsbContext;

class HotplugDispatcher : public QObject {
    Q_OBJECT
public:
    // Counted per recipient; false when libusb refuses the registration.
    static bool addRecipient(UsbContext *context, WId recipient);
    static void removeRecipient(WId recipient);

    // From libusb's thread: posts the news, nothing more.
    static void post(WId recipient, uint32_t event, const std::string &path);

protected:
    bool event(QEvent *event) override;

private:
    struct Registration {
        int users = 0;
        int handle = 0;
    };

    HotplugDispatcher() = default;
    void deliver(WId recipient, uint32_t event, const std::string &path);
    void finish();
    static void endIfUnused();

    UsbContext *m_context = nullptr;
    std::map<WId, Registration> m_registrations;
    bool m_delivering = false;
    bool m_finished = false;
};

} // namespace USB
} // namespace CVT
