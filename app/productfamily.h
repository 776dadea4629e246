#pragma once
// The interface through which the main window deals with one kind of unit
// without knowing it: discovery records, opening units, build details.

#include <QString>

class BonjourInfo;
class IMainWindowMenu;
class QWidget;
class VisibleDevice;

class ProductFamily {
public:
    virtual QString familyName() const = 0;
    virtual void shutdown() = 0;
    virtual void start() = 0;
    virtual bool canClose() = 0;
    // A true result means the record belongs to this family; the caller stops
    // offering it to other families.
    virtual bool networkDeviceFound(const BonjourInfo &info) = 0;
    virtual bool networkDeviceLost(const BonjourInfo &info) = 0;
    virtual bool networkDeviceUpdated(const BonjourInfo &info) = 0;
    virtual void showDevice(VisibleDevice *device, QWidget *window) = 0;
    virtual void showControlApp(VisibleDevice *device, QWidget *window) = 0;
    virtual void updateFirmware(VisibleDevice *device, QWidget *window) = 0;
    virtual QString buildDetails() = 0;
    virtual bool handleNativeEvent(void *message) = 0;
    virtual void addMenuItems(IMainWindowMenu *menu) = 0;

protected:
    ~ProductFamily() = default;
};
