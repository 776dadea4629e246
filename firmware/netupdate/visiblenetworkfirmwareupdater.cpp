#include "visiblenetworkfirmwareupdater.h"

#include "networkfirmwareupdater.h"

#include <QStringList>

VisibleNetworkFirmwareUpdater::VisibleNetworkFirmwareUpdater(uint16_t productId, const QString &ipAddress,
                                                             QObject *parent)
    : DeviceFirmwareUpdater(parent)
    , m_updater(std::make_unique<NetworkFirmwareUpdater>(productId))
    , m_ipAddress(ipAddress)
{
}

VisibleNetworkFirmwareUpdater::~VisibleNetworkFirmwareUpdater()
{
    disconnectWorker();
    m_updater.reset(); // stops a running update and waits for its thread
}

bool VisibleNetworkFirmwareUpdater::parseAddress(const QString &text, uint8_t address[4])
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok, 10);
        if (!ok || value > 255 || parts[i].isEmpty() || parts[i].size() > 3)
            return false;
        address[i] = uint8_t(value);
    }
    return true;
}

void VisibleNetworkFirmwareUpdater::disconnectWorker()
{
    disconnect(m_updater.get(), &NetworkFirmwareUpdater::firmwareUpdateProgressSig, this,
               &VisibleNetworkFirmwareUpdater::onFirmwareUpdateProgress);
    disconnect(m_updater.get(), &NetworkFirmwareUpdater::firmwaresUpdateCompleteSig, this,
               &VisibleNetworkFirmwareUpdater::onFirmwareUpdateCompletion);
}

void VisibleNetworkFirmwareUpdater::startUpdate()
{
    uint8_t address[4] = {};
    // An address text that is not four numbers fails like an empty one.
    if (m_ipAddress.isEmpty() || !parseAddress(m_ipAddress, address)) {
        emit firmwareUpdated(1);
        return;
    }
    connect(m_updater.get(), &NetworkFirmwareUpdater::firmwareUpdateProgressSig, this,
            &VisibleNetworkFirmwareUpdater::onFirmwareUpdateProgress, Qt::QueuedConnection);
    connect(m_updater.get(), &NetworkFirmwareUpdater::firmwaresUpdateCompleteSig, this,
            &VisibleNetworkFirmwareUpdater::onFirmwareUpdateCompletion, Qt::QueuedConnection);
    if (!m_updater->startUpdate(address)) {
        disconnectWorker();
        emit firmwareUpdated(1);
    }
}

void VisibleNetworkFirmwareUpdater::onFirmwareUpdateProgress(int percentage)
{
    emit firmwareUpdateProgress(percentage);
}

void VisibleNetworkFirmwareUpdater::onFirmwareUpdateCompletion(int status, QString firmwareVersions,
                                                               QString releaseVersions)
{
    disconnectWorker();
    if (status == 0) {
        m_firmwareVersions = firmwareVersions;
        m_releaseVersions = releaseVersions;
        emit firmwareUpdated(0);
        return;
    }
    m_firmwareVersions.clear();
    m_releaseVersions.clear();
    emit firmwareUpdated(1);
}

QByteArray VisibleNetworkFirmwareUpdater::unitUniqueId() const
{
    return m_updater->unitUniqueId();
}
