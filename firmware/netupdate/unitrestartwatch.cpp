/*
 * Polls one address until the answer shows the expected versions, the wait ends or a different
 * device answers. start() stores what to expect and arms m_poll; its timeout runs ask(), which
 * connects through a new controller, and deviceInfoReceived() judges the answer and either ends
 * the watch or brings the next ask forward. m_done is set as soon as an outcome is known, and late
 * answers, timeouts and sightings return early on it.
 */
#include "unitrestartwatch.h"

#include "firmwareverdict.h"
#include "tessaryproducts.h"
#include "unitsightings.h"
#include "updateprotocolcontroller.h"
#include "updateprotocolnetworkconnection.h"

#include <cstring>

namespace {
QString text(const char *field, size_t size)
{
    // A field filled to its last byte has no terminator, so strnlen stops at its size.
    return QString::fromLatin1(field, int(strnlen(field, size)));
}
} // namespace

UnitRestartWatch::UnitRestartWatch(QObject *parent) : QObject(parent)
{
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &UnitRestartWatch::ask);
    // A unit given another address while it restarted is asked there.
    connect(&UnitSightings::instance(), &UnitSightings::seen, this,
            [this](const QByteArray &uniqueId, const QString &address) {
                const QStringList parts = address.split(QLatin1Char('.'));
                if (m_done || uniqueId != m_uniqueId.toLower() || parts.size() != 4)
                    return;
                for (int i = 0; i < 4; ++i) {
                    bool ok = false;
                    const uint byte = parts[i].toUInt(&ok);
                    if (!ok || byte > 255)
                        return;
                    // Nothing is reconnected here; the next ask() connects to the new address.
                    m_address[i] = uint8_t(byte);
                }
            });
}

UnitRestartWatch::~UnitRestartWatch()
{
    if (m_controller)
        m_controller->disconnectFromUnit();
}

void UnitRestartWatch::start(const uint8_t address[4], const QString &internalVersions, const QString &releaseVersion,
                             const QByteArray &uniqueId, uint16_t productId, int waitMs)
{
    std::memcpy(m_address, address, sizeof m_address);
    m_internal = internalVersions;
    m_release = releaseVersion;
    m_uniqueId = uniqueId;
    m_productId = productId;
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
    // Checked only when the timer fires, so the loss is reported at the first poll past the
    // deadline.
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
    // Covers an ask that gets no answer: 1000 ms from here, replaced by 500 ms from the answer
    // when old versions come back.
    m_poll.start(PollMs * 2);
}

void UnitRestartWatch::deviceInfoReceived(const UpdateProtocolDeviceInfo &info)
{
    if (m_done)
        return;
    const QByteArray id = text(info.uniqueId, sizeof info.uniqueId).toLatin1();
    // An empty id or a product of 0 switches that half of the check off; otherwise one mismatch is
    // enough.
    if ((!m_uniqueId.isEmpty() && id.compare(m_uniqueId, Qt::CaseInsensitive) != 0)
        || (m_productId != 0 && info.productId16() != m_productId)) {
        const TessaryProduct *product = TessaryProducts::forUsbProduct(info.productId16());
        const QString what = QStringLiteral("%1 with unique id %2")
                                 .arg(product ? QString::fromLatin1(product->name) : QStringLiteral("a device"),
                                      QString::fromLatin1(id));
        m_done = true;
        m_poll.stop();
        // The controller is still calling this method, so freeing it waits for the event loop.
        QTimer::singleShot(0, this, [this, what] {
            if (m_controller) {
                m_controller->disconnectFromUnit();
                m_controller.reset();
            }
            emit otherDeviceAnswered(what);
        });
        return;
    }
    const bool current =
        FirmwareVersions::compare(text(info.internalVersions, sizeof info.internalVersions),
                                  text(info.releaseVersion, sizeof info.releaseVersion), m_internal, m_release)
        == FirmwareVerdict::Current;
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
    // Also reached from the controller's own callback, hence the deferral; the controller is gone
    // before a receiver of the signal can call start() again.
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
