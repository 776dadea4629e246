#pragma once
// Common base of the product families: the device signals the device list
// listens to, and the hidden native window that receives device-change events.

#include "productfamily.h"

#include <QObject>
#include <QWindow>
#include <memory>

class ProductFamilyBase : public QObject, public ProductFamily {
    Q_OBJECT

public:
    // A never-shown native window whose only job is to receive the operating
    // system's device-change message and hand it to its family.
    class EventReceiverWindow : public QWindow {
    public:
        static constexpr unsigned DeviceChangeMessage = 0x0219;

        explicit EventReceiverWindow(ProductFamily *family) : m_family(family) {}

        // Platform adapters deliver messages shaped as {unsigned code; ...}.
        bool deliver(void *message, long *result);

    protected:
        bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
        // The USB layer's device-change messages arrive as events on the GUI thread.
        bool event(QEvent *event) override;

    private:
        ProductFamily *m_family;
    };

    explicit ProductFamilyBase(QObject *parent = nullptr);
    ~ProductFamilyBase() override;

    // The native handle of the hidden window, created on first use so that
    // programs without a window system (the command-line tool) never need one.
    virtual WId nativeWindowHandle();

signals:
    void deviceArrived(VisibleDevice *device);
    void deviceRemoved(VisibleDevice *device);
    void deviceInfoChanged(VisibleDevice *device);
    void displayDevice(VisibleDevice *device);

private:
    std::unique_ptr<EventReceiverWindow> m_eventWindow;
};
