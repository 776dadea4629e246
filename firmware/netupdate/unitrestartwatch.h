#pragma once
// Follows a unit on the network through the restart that ends its update:
// asks its update port for the device information every half second until
// the unit reports the versions it was given, or the time is up. A unit that
// never comes back, or comes back with other versions, is a failed update.

#include "deviceinfolistener.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class UpdateProtocolController;

class UnitRestartWatch : public QObject, private DeviceInfoListener {
    Q_OBJECT
public:
    static constexpr int PollMs = 500;
    static constexpr int DefaultWaitMs = 90000;

    explicit UnitRestartWatch(QObject *parent = nullptr);
    ~UnitRestartWatch() override;

    // Starts watching; the versions are those of the package just committed.
    void start(const uint8_t address[4], const QString &internalVersions, const QString &releaseVersion,
               int waitMs = DefaultWaitMs);

signals:
    void unitBack();
    void unitLost();

private:
    void ask();
    void finish(bool back);

    void deviceInfoReceived(const UpdateProtocolDeviceInfo &info) override;

    uint8_t m_address[4] = {};
    QString m_internal;
    QString m_release;
    int m_waitMs = DefaultWaitMs;
    QElapsedTimer m_clock;
    QTimer m_poll;
    std::unique_ptr<UpdateProtocolController> m_controller;
    bool m_done = false;
};
