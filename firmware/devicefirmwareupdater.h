#pragma once
// What the update flows see of a firmware updater, for USB and network units
// alike: whether the unit is current, starting the update, its progress and
// its end (0 success, 1 failure).

#include <QObject>

class DeviceFirmwareUpdater : public QObject {
    Q_OBJECT
public:
    explicit DeviceFirmwareUpdater(QObject *parent = nullptr) : QObject(parent) {}

    virtual bool firmwareIsCurrent() = 0;
    virtual void startUpdate() = 0;

signals:
    void isFirmwareCurrent(bool isCurrent);
    void firmwareUpdated(int status);
    void firmwareUpdateProgress(int percent);
};
