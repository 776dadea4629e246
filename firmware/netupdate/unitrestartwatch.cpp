#include "unitrestartwatch.h"

#include "updateprotocolcontroller.h"
#include "updateprotocolnetworkconnection.h"

#include <cstring>

namespace {
QString text(const char *field, size_t size)
{
    return QString::fromLatin1(field, int(strnlen(field, size)));
}
} // namespace

UnitRestartWatch::UnitRestartWatch(QObject *parent) : QObject(parent)
{
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &UnitRestartWatch::ask);
}

UnitRestartWatch::~UnitRestartWatch()
{
    if (m_controller)
        m_controller->disconnectFromUnit();
}

void UnitRestartWatch::start(const uint8_t address[4], const QString &internalVersions, const QString &releaseVersion,
                             int waitMs)
{
    std::memcpy(m_address, address, sizeof m_address);
    m_internal = internalVersions;
    m_release = releaseVersion;
    m_waitMs = waitMs;
    m_done = false;
    m_clock.start();
    // The unit restarts once the updater's link has gone; the first answer
    // may still come from the old firmware, which simply does not count.
    m_poll.start(PollMs);
}

void UnitRestartWatch::ask()
{
    if (m_done)
        return;
    if (m_clock.elapsed() >= m_waitMs) {
        finish(false);
        return;
    }
    if (m_controller)
        m_controller->disconnectFromUnit();
    m_controller = std::make_unique<UpdateProtocolController>(static_cast<IUpdateProtocolControllerDelegate *>(this));
    // A restarting unit refuses connections: each ask is short.
    m_controller->connection().setConnectTimeouts(PollMs * 2, PollMs);
    m_controller->connectToUnit(m_address);
    m_poll.start(PollMs * 2);
}

void UnitRestartWatch::deviceInfoReceived(const UpdateProtocolDeviceInfo &info)
{
    if (m_done)
        return;
    const bool current = text(info.internalVersions, sizeof info.internalVersions) == m_internal
                         && text(info.releaseVersion, sizeof info.releaseVersion) == m_release;
    if (current) {
        finish(true);
        return;
    }
    // Still the old firmware (the restart has not begun): ask again soon.
    QTimer::singleShot(0, this, [this] {
        if (m_controller)
            m_controller->disconnectFromUnit();
    });
    m_poll.start(PollMs);
}

void UnitRestartWatch::finish(bool back)
{
    m_done = true;
    m_poll.stop();
    QTimer::singleShot(0, this, [this, back] {
        if (m_controller) {
            m_controller->disconnectFromUnit();
            m_controller.reset();
        }
        if (back)
            emit unitBack();
        else
            emit unitLost();
    });
}
