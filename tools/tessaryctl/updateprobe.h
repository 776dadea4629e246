#pragma once
// Asks a unit's update port for its device information and nothing else: the
// connection's greeting and automatic "deviceInfo", then it lets go. Used by
// `tessaryctl update` before an update and to see the unit back after it.

#include "deviceinfolistener.h"
#include "networkfirmwareupdater.h"
#include "updateprotocoltypes.h"

#include <QObject>
#include <QString>

class UpdateProbe : public QObject, private DeviceInfoListener {
    Q_OBJECT
public:
    // Waits up to waitMs; true with info() when the unit answered completely.
    // With `retry` a refused or dropped connection is tried again soon (a
    // unit that is restarting); without, one connection is all it gets.
    bool ask(const uint8_t address[4], int waitMs, bool retry);
    const UpdateProtocolDeviceInfo &info() const { return m_info; }
    // How far the last ask got (a NetworkFirmwareUpdater stage).
    int stage() const { return m_stage; }

    static QString internalVersions(const UpdateProtocolDeviceInfo &info);
    static QString releaseVersion(const UpdateProtocolDeviceInfo &info);

private:
    void deviceInfoReceived(const UpdateProtocolDeviceInfo &info) override;
    void textSent(QString text) override;

    UpdateProtocolDeviceInfo m_info;
    bool m_answered = false;
    int m_stage = NetworkFirmwareUpdater::StageConnecting;
};
