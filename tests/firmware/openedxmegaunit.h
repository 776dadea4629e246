#pragma once
// An emulated unit plugged on the test bus and opened as an XmegaUSBDevice on
// its own transport device; reopened after it left the bus and came back.

#include "devicenotifier.h"
#include "recordingfamily.h"
#include "usbfixture.h"
#include "xmegausbdevice.h"

namespace {

// The unit opened on its own transport device; reopened after it came back.
class OpenedUnit {
public:
    explicit OpenedUnit(const QString &spec) : plugged(spec) { open(); }
    ~OpenedUnit() { close(); }

    bool reopen()
    {
        close();
        if (!plugged->plugged()) {
            QString error;
            if (!plugged->plug(&error)) {
                qWarning("plug: %s", qPrintable(error));
                return false;
            }
        }
        open();
        if (!unit)
            qWarning("reopened: device %p", static_cast<void *>(device));
        return unit != nullptr;
    }
    QStringList log() const { return plugged->model().requestLog(); }
    Sim::UsbUnitModel &model() const { return plugged->model(); }

    UsbTest::PluggedUnit plugged;
    RecordingFamily family;
    CVT::USB::DeviceNotifier *notifier = nullptr;
    CVT::USB::IUSBDevice *device = nullptr;
    XmegaUSBDevice *unit = nullptr;

private:
    void open()
    {
        device = nullptr;
        const CVT::USB::UsbDeviceFilter filter;
        notifier = CVT::USB::CVTUsb_CreateDeviceNotifier(onArrival, this, nullptr, nullptr, &filter,
                                                         family.nativeWindowHandle(), 0);
        if (device)
            unit = XmegaUSBDevice::Create(device);
        model().clearRequestLog();
    }
    void close()
    {
        if (unit)
            unit->Release();
        unit = nullptr;
        CVT::USB::CVTUsb_DestroyDeviceNotifier(notifier);
        notifier = nullptr;
    }
    static void onArrival(CVT::USB::IUSBDevice *device, void *self)
    {
        static_cast<OpenedUnit *>(self)->device = device;
    }
};

} // namespace
