/*
 * Leads one USB unit through a firmware update: offer, progress, restart and outcome. start shows
 * the offer, accepting it starts the updater, and the updater's end leads either to the failure
 * text or to a wait until the unit can be identified again. The outcome is kept in m_result and
 * goes out with firmwareUpdated when the user closes the dialog.
 */
#include "tessaryfirmwareupdate.h"

#include "devicefirmwareupdater.h"
#include "firmwareupdatedialog.h"
#include "tessaryproducts.h"
#include "visibleusbtessary.h"

#include <QTimer>

namespace {
double g_waitScale = 1.0;

int scaled(int ms)
{
    // The product is cut to whole milliseconds: 1000 ms at a scale of 0.05 becomes 50.
    return int(ms * g_waitScale);
}
} // namespace

TessaryFirmwareUpdate::TessaryFirmwareUpdate(QWidget *window, VisibleUSBTessary *device)
    : m_window(window)
    , m_device(device)
{
}

TessaryFirmwareUpdate::~TessaryFirmwareUpdate()
{
    // The progress connection runs from the updater to the dialog, so destroying this object would
    // not end it by itself.
    disconnect(m_progress);
    disconnect(m_termination);
    if (m_dialog) {
        m_dialog->close();
        m_dialog->deleteLater();
    }
}

void TessaryFirmwareUpdate::setWaitScale(double scale)
{
    g_waitScale = scale;
}

void TessaryFirmwareUpdate::start()
{
    m_updater = m_device->firmwareUpdater();
    // With no updater or nothing newer to install, the flow ends at once and no dialog is shown.
    if (!m_updater || m_updater->firmwareIsCurrent()) {
        emit firmwareUpdated(m_result);
        return;
    }
    if (!m_dialog)
        m_dialog = new FirmwareUpdateDialog(m_window);
    m_result = false;
    connect(m_dialog, &CommonDialog::yesClicked, this, &TessaryFirmwareUpdate::onAcceptClicked);
    connect(m_dialog, &CommonDialog::noClicked, this, &TessaryFirmwareUpdate::onCloseOrDeclineClicked);
    connect(m_dialog, &CommonDialog::closeClicked, this, &TessaryFirmwareUpdate::onCloseOrDeclineClicked);
    m_termination = connect(m_updater, &DeviceFirmwareUpdater::firmwareUpdated, this,
                            &TessaryFirmwareUpdate::onFirmwareUpdateTermination);
    m_dialog->setState(FirmwareUpdateDialog::UpdateNeeded);
    m_dialog->show();
    m_dialog->raise();
}

void TessaryFirmwareUpdate::onAcceptClicked()
{
    if (!m_updater || !m_dialog)
        return;
    m_progress =
        connect(m_updater, &DeviceFirmwareUpdater::firmwareUpdateProgress, m_dialog, &CommonDialog::setProgress);
    m_dialog->setState(FirmwareUpdateDialog::Updating);
    m_updater->startUpdate();
}

void TessaryFirmwareUpdate::onCloseOrDeclineClicked()
{
    // Serves both Cancel and Done; m_result is false after a refusal or a failure and true once
    // the software was written.
    emit firmwareUpdated(m_result);
    if (m_dialog)
        m_dialog->close();
}

void TessaryFirmwareUpdate::onFirmwareUpdateTermination(int status)
{
    disconnect(m_progress);
    disconnect(m_termination);
    if (!m_dialog)
        return;
    // Status 1 alone means failure; any other value goes on to the restart.
    if (status == 1) {
        m_result = false;
        m_dialog->setState(FirmwareUpdateDialog::Failed);
        return;
    }
    m_dialog->setState(FirmwareUpdateDialog::Restarting);
    m_result = true;
    // Forgets the identification from before the restart; otherwise waitForReady would find the
    // unit ready at its first look.
    m_device->clearIdentified();
    const int wait = m_device->modelId() == Patchora::ModelTessary16 ? SixteenInputRestartMs : OtherRestartMs;
    QTimer::singleShot(scaled(wait), this, &TessaryFirmwareUpdate::waitForReady);
}

void TessaryFirmwareUpdate::waitForReady()
{
    if (!m_dialog)
        return;
    // identify is tried only while the unit is not identified yet. A failed try schedules the next
    // one, and a dialog that is gone ends the polling.
    if (m_device->isIdentified() || m_device->identify()) {
        m_dialog->setState(FirmwareUpdateDialog::Complete);
        return;
    }
    QTimer::singleShot(scaled(ReadyPollMs), this, &TessaryFirmwareUpdate::waitForReady);
}
