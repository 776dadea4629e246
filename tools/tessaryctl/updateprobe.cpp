/*
 * Makes one bounded, blocking query for a unit's device information and records how far it got.
 * ask() sets up a controller and a local event loop, which ends on the answer, on the deadline or,
 * without retry, on a lost connection. The listener callbacks store the answer and advance the
 * stage meanwhile. After a failed ask, info() still holds what it held before.
 */
#include "updateprobe.h"

#include "updateprotocolcontroller.h"

#include <QEventLoop>
#include <QTimer>

#include <cstring>

bool UpdateProbe::ask(const uint8_t address[4], int waitMs, bool retry)
{
    m_answered = false;
    m_stage = NetworkFirmwareUpdater::StageConnecting;
    // With retry the second value is 250 ms. Without it, it exceeds the whole wait: a waitMs of
    // 3000 gives 3000 and 4000, so the deadline comes first.
    UpdateProtocolController controller(this);
    // A unit that is restarting refuses connections: try again soon.
    controller.connection().setConnectTimeouts(qMin(waitMs, 5000), retry ? 250 : waitMs + 1000);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&controller.connection(), &UpdateProtocolNetworkConnection::connection, &loop,
            [this, retry, &loop](bool connected) {
                if (connected && m_stage == NetworkFirmwareUpdater::StageConnecting)
                    m_stage = NetworkFirmwareUpdater::StageGreeting;
                if (!connected && !retry)
                    loop.quit(); // the one connection is gone
            });
    if (!retry)
        connect(&controller.connection(), &UpdateProtocolNetworkConnection::missedAck, &loop, &QEventLoop::quit);
    connect(&controller.connection(), &UpdateProtocolNetworkConnection::receivedDeviceInfo, &loop, &QEventLoop::quit);
    controller.connectToUnit(address);
    deadline.start(waitMs);
    // Quitting a loop that is not yet running has no effect, so an answer that came during
    // connectToUnit() must skip exec() or it would wait out the deadline.
    if (!m_answered)
        loop.exec();
    controller.disconnectFromUnit();
    return m_answered;
}

void UpdateProbe::deviceInfoReceived(const UpdateProtocolDeviceInfo &info)
{
    m_info = info;
    m_answered = true;
}

void UpdateProbe::textSent(QString text)
{
    // The stage moves forward only, so a reconnection during retry does not hide that the request
    // was already sent once.
    if (text.startsWith(QLatin1String("deviceInfo")) && m_stage <= NetworkFirmwareUpdater::StageGreeting)
        m_stage = NetworkFirmwareUpdater::StageDeviceInfo;
}

QString UpdateProbe::internalVersions(const UpdateProtocolDeviceInfo &info)
{
    // strnlen stops at the end of the array, so a text that fills the field without a terminating
    // zero is still read within bounds.
    return QString::fromLatin1(info.internalVersions,
                               int(strnlen(info.internalVersions, sizeof info.internalVersions)));
}

QString UpdateProbe::releaseVersion(const UpdateProtocolDeviceInfo &info)
{
    return QString::fromLatin1(info.releaseVersion, int(strnlen(info.releaseVersion, sizeof info.releaseVersion)));
}
