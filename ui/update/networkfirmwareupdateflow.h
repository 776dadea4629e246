#pragma once

#include <QObject>

// The network firmware update as a product card sees it: started once, it
// reports with firmwareUpdatedSignal when the user is done with it.
class NetworkFirmwareUpdateFlow : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    // Before start(): update from this package file instead of the installed one.
    virtual void setPackageFile(const QString &file) { Q_UNUSED(file); }

signals:
    void firmwareUpdatedSignal(bool succeeded);
};
