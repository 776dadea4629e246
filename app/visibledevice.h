#pragma once
// What the user sees of one found unit, for every kind of unit: name, model,
// pictures, badges, update state and the factory of its connection.

#include <QPixmap>
#include <QString>

class DeviceFirmwareUpdater;
class QWidget;

class VisibleDevice {
public:
    virtual QString familyName() const = 0;
    virtual QString modelName() const = 0;
    virtual QString modelDetails() const = 0;
    virtual QPixmap galleryImage() const = 0;
    virtual QPixmap thumbnail() const = 0;
    virtual QString name() const = 0;
    virtual QPixmap launcherBadge() const = 0;
    virtual QPixmap cardBadge() const = 0;
    virtual bool isPriority() const = 0;
    virtual bool needsFirmwareUpdate() const = 0;
    virtual QString updateHeadline() const = 0;
    virtual bool updateAvailable() const = 0;
    virtual QString updateVersionText() const = 0;
    virtual DeviceFirmwareUpdater *firmwareUpdater() const = 0;
    virtual QWidget *deviceWidget() const = 0;
    virtual bool canBeConfigured() const = 0;
    virtual bool hasControlApp() const = 0;
    virtual QPixmap controlAppImage() const = 0;
    virtual QPixmap controlAppHoverImage() const = 0;
    virtual ~VisibleDevice() = default;
};
