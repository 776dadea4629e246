#pragma once
// The network updater as the update flows see it: a DeviceFirmwareUpdater on
// the GUI thread around a NetworkFirmwareUpdater worker for one unit, given
// by its product id and its IPv4 address text.

#include "devicefirmwareupdater.h"

#include <QString>
#include <memory>

#include <cstdint>

class NetworkFirmwareUpdater;

class VisibleNetworkFirmwareUpdater : public DeviceFirmwareUpdater {
    Q_OBJECT
public:
    VisibleNetworkFirmwareUpdater(uint16_t productId, const QString &ipAddress, QObject *parent = nullptr);
    ~VisibleNetworkFirmwareUpdater() override;

    // A network unit is always offered the update.
    bool firmwareIsCurrent() override { return false; }
    void startUpdate() override;

    // The package's version texts after a successful update, else empty.
    QString firmwareVersions() const { return m_firmwareVersions; }
    QString releaseVersions() const { return m_releaseVersions; }

    NetworkFirmwareUpdater *worker() const { return m_updater.get(); }
    // The unit the update reached (after the update's end).
    QByteArray unitUniqueId() const;

    // Four dot-separated decimal numbers from 0 to 255; false for anything else.
    static bool parseAddress(const QString &text, uint8_t address[4]);

public slots:
    void onFirmwareUpdateCompletion(int status, QString firmwareVersions, QString releaseVersions);
    void onFirmwareUpdateProgress(int percentage);

private:
    void disconnectWorker();

    std::unique_ptr<NetworkFirmwareUpdater> m_updater;
    QString m_ipAddress;
    QString m_firmwareVersions;
    QString m_releaseVersions;
};
