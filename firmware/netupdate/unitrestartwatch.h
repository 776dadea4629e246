#pragma once
// Follows a unit on the network through the restart that ends its update:
// asks its update port for the device information every half second until
// the unit reports the versions it was given (FirmwareVersions::compare), or
// the time is up. The unit is looked for at its old address and wherever
// discovery sees its unique id (UnitSightings). What answers must be that
// unit: another unique id or product is reported, never taken for success.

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
    // uniqueId and productId are those of the unit that was updated.
    void start(const uint8_t address[4], const QString &internalVersions, const QString &releaseVersion,
               const QByteArray &uniqueId, uint16_t productId, int waitMs = DefaultWaitMs);

signals:
    void unitBack();
    // Not seen with the new versions within the wait: not a failure of the
    // update, which the unit took.
    void unitLost();
    // Something else answered where the unit was looked for.
    void otherDeviceAnswered(const QString &what);

private:
    void ask();
    void finish(bool back);

    void deviceInfoReceived(const UpdateProtocolDeviceInfo &info) override;

    uint8_t m_address[4] = {};
    QString m_internal;
    QString m_release;
    QByteArray m_uniqueId;
    uint16_t m_productId = 0;
    int m_waitMs = DefaultWaitMs;
    QElapsedTimer m_clock;
    QTimer m_poll;
    std::unique_ptr<UpdateProtocolController> m_controller;
    bool m_done = false;
};
