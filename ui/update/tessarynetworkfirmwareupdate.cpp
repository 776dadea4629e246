#include "tessarynetworkfirmwareupdate.h"

#include "firmwareupdatedialog.h"
#include "networkfirmwareupdater.h"
#include "unitrestartwatch.h"
#include "visiblenetworkfirmwareupdater.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace {
int g_restartWaitMs = UnitRestartWatch::DefaultWaitMs;
} // namespace

TessaryNetworkFirmwareUpdate::TessaryNetworkFirmwareUpdate(QWidget *window, int productId, const QString &ipAddress)
    : m_productId(productId)
    , m_ipAddress(ipAddress)
    , m_window(window)
{
}

TessaryNetworkFirmwareUpdate::~TessaryNetworkFirmwareUpdate()
{
    release();
}

void TessaryNetworkFirmwareUpdate::setRestartWaitMs(int ms)
{
    g_restartWaitMs = ms;
}

bool TessaryNetworkFirmwareUpdate::mayCloseWindow(QWidget *window)
{
    if (FirmwareUpdateDialog::updatesInProgress() == 0)
        return true;
    QMessageBox box(QMessageBox::Warning, tr("Software update in progress"),
                    tr("A Tessary is being updated. Closing now may leave it without working software.\n"
                       "Close anyway?"),
                    QMessageBox::NoButton, window);
    box.setObjectName(QStringLiteral("updateCloseQuestion"));
    QPushButton *keep = box.addButton(tr("Keep Updating"), QMessageBox::RejectRole);
    QPushButton *close = box.addButton(tr("Close Anyway"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.exec();
    return box.clickedButton() == close;
}

void TessaryNetworkFirmwareUpdate::start()
{
    if (m_updater)
        return;
    m_updater = new VisibleNetworkFirmwareUpdater(uint16_t(m_productId), m_ipAddress);
    if (!m_packageFile.isEmpty())
        m_updater->worker()->setPackagePath(m_packageFile);
    m_dialog = new FirmwareUpdateDialog(m_window);
    connect(m_updater, &DeviceFirmwareUpdater::firmwareUpdated, this, &TessaryNetworkFirmwareUpdate::onFirmwareUpdated);
    connect(m_updater, &DeviceFirmwareUpdater::firmwareUpdateProgress, m_dialog, &CommonDialog::setProgress);
    connect(m_dialog, &CommonDialog::closeClicked, this, &TessaryNetworkFirmwareUpdate::onFirmwareUpdateCloseClicked);
    m_dialog->setState(FirmwareUpdateDialog::UpdatingOverNetwork);
    m_dialog->show();
    m_dialog->raise();
    m_updater->startUpdate();
}

void TessaryNetworkFirmwareUpdate::onFirmwareUpdated(int status)
{
    m_succeeded = false;
    disconnect(m_updater, &DeviceFirmwareUpdater::firmwareUpdated, this,
               &TessaryNetworkFirmwareUpdate::onFirmwareUpdated);
    disconnect(m_updater, &DeviceFirmwareUpdater::firmwareUpdateProgress, m_dialog, &CommonDialog::setProgress);
    if (!m_dialog)
        return;
    uint8_t address[4] = {};
    if (status != 0 || !VisibleNetworkFirmwareUpdater::parseAddress(m_ipAddress, address)) {
        m_dialog->setState(FirmwareUpdateDialog::Failed);
        return;
    }
    // The unit took the update and restarts: it counts as updated once it
    // answers with the new versions.
    m_dialog->setState(FirmwareUpdateDialog::Restarting);
    m_watch = new UnitRestartWatch(this);
    connect(m_watch, &UnitRestartWatch::unitBack, this, &TessaryNetworkFirmwareUpdate::onUnitBack);
    connect(m_watch, &UnitRestartWatch::unitLost, this, &TessaryNetworkFirmwareUpdate::onUnitLost);
    connect(m_watch, &UnitRestartWatch::otherDeviceAnswered, this, [this](const QString &what) {
        if (!m_dialog)
            return;
        m_dialog->setOtherDevice(what);
        m_dialog->setState(FirmwareUpdateDialog::NotConfirmed);
    });
    m_watch->start(address, m_updater->firmwareVersions(), m_updater->releaseVersions(), m_updater->unitUniqueId(),
                   uint16_t(m_productId), g_restartWaitMs);
}

void TessaryNetworkFirmwareUpdate::onUnitBack()
{
    if (!m_dialog)
        return;
    m_dialog->setState(FirmwareUpdateDialog::Complete);
    m_succeeded = true;
    emit newVersionsSignal(m_updater->firmwareVersions(), m_updater->releaseVersions());
}

void TessaryNetworkFirmwareUpdate::onUnitLost()
{
    if (!m_dialog)
        return;
    // The unit took the software; not seeing it again is no failure of the update.
    m_dialog->setState(FirmwareUpdateDialog::WrittenNotBack);
}

void TessaryNetworkFirmwareUpdate::onFirmwareUpdateCloseClicked()
{
    release();
    emit firmwareUpdatedSignal(m_succeeded);
}

void TessaryNetworkFirmwareUpdate::release()
{
    if (m_watch) {
        m_watch->disconnect(this);
        m_watch->deleteLater();
        m_watch = nullptr;
    }
    if (m_dialog) {
        m_dialog->disconnect(this);
        m_dialog->close();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
    if (m_updater) {
        m_updater->disconnect(this);
        m_updater->deleteLater();
        m_updater = nullptr;
    }
}
