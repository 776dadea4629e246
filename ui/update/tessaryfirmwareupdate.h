#pragma once

#include "firmwareupdatedialog.h"
#include "usbfirmwarecheck.h"

#include <QObject>
#include <QPointer>

class DeviceFirmwareUpdater;

class VisibleUSBTessary;
class QWidget;

// The firmware check that runs whenever a unit attached by USB is opened: a
// current unit passes straight through; any other must be updated before its
// card opens. After a successful update the flow waits for the unit to come
// back and identify itself. firmwareUpdated(true) lets the card open.
class TessaryFirmwareUpdate : public UsbFirmwareCheck {
    Q_OBJECT
public:
    // The wait before the first readiness check, by model, and between checks.
    static constexpr int SixteenInputRestartMs = 10000;
    static constexpr int OtherRestartMs = 6000;
    static constexpr int ReadyPollMs = 500;

    TessaryFirmwareUpdate(QWidget *window, VisibleUSBTessary *device);
    ~TessaryFirmwareUpdate() override;

    FirmwareUpdateDialog *dialog() const { return m_dialog; }
    // Tests shorten the waits after the update (a factor of 1 is the real time).
    static void setWaitScale(double scale);

public slots:
    void start() override;
    void onAcceptClicked();
    void onCloseOrDeclineClicked();
    void onFirmwareUpdateTermination(int status);
    void waitForReady();

private:
    QPointer<QWidget> m_window;
    VisibleUSBTessary *m_device;
    DeviceFirmwareUpdater *m_updater = nullptr;
    QPointer<FirmwareUpdateDialog> m_dialog; // a child of the window, which may go first
    QMetaObject::Connection m_progress;
    QMetaObject::Connection m_termination;
    bool m_result = true;
};
