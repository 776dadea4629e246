#pragma once
// One emulated unit on the USB bus: answers the usbfs requests that libusb
// makes of its device node (claims, URBs, reaping, cancelling) from its
// UsbUnitModel, and can be plugged and unplugged. The requests are handled on
// umockdev's own thread, so a test may block in libusb on its main thread.

#include "usbunitmodel.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace Sim {

class UsbBus;
struct UsbAttachment;

class SimUsbUnit : public QObject {
    Q_OBJECT
public:
    SimUsbUnit(UsbBus &bus, const UsbUnitOptions &options);
    ~SimUsbUnit() override;

    UsbUnitModel &model() { return m_model; }
    QString serial() const { return m_model.options().serial; }

    // Appears on the bus with a new device number; hot-plug listeners hear of it.
    bool plug(QString *error);
    // Leaves the bus: transfers in flight end with "no device", later requests fail.
    void unplug();
    bool plugged() const;
    QString devicePath() const; // "/dev/bus/usb/001/NNN" while plugged
    // The device node's permissions: without them opening fails as it does
    // for a user the udev rule does not cover.
    bool setNodeAccessible(bool accessible);
    // Transfers submitted and not yet completed (never answered, bulk IN).
    int transfersInFlight() const;

    // How long a restarted unit stays off the bus.
    static constexpr int RestartMs = 30;

signals:
    // From the emulation's thread: a fault unplugged the unit mid-transfer.
    void unplugRequested();
    // From the emulation's thread: the unit answered a restart and left the bus.
    void restartRequested();

private:
    void removeFromTestbed();

    UsbBus &m_bus;
    UsbUnitModel m_model;
    std::shared_ptr<UsbAttachment> m_attachment;
    std::vector<std::shared_ptr<UsbAttachment>> m_retired;
};

} // namespace Sim
