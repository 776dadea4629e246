#pragma once

#include <QObject>

// The firmware check that runs before a USB unit's card opens, as the family
// sees it: started once, it reports with firmwareUpdated whether the card may
// open. The window layer makes the real one.
class UsbFirmwareCheck : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;

signals:
    void firmwareUpdated(bool succeeded);
};
