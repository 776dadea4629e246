/*
 * Turns an asynchronous network link into blocking steps: open() connects and judges the unit, the
 * caller makes changes through connection(), and finishChanges() sees them delivered. Signals from
 * the link set flags and call wake(), while waitFor() runs a local event loop and tests those
 * flags again after each wake. The flags go from false to true and are not cleared again.
 * finishChanges() uses m_connection without a check, so open() must have run first. Failures come
 * back as a CtlResult holding an exit code and a sentence for the user.
 */
#include "unitsession.h"

#include "networkconnection.h"
#include "tessarymodel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace Patchora;

QString secondsText(int ms)
{
    // Dividing by 1000.0 keeps the fraction: 500 gives "0.5 seconds" and 1500 gives "1.5 seconds",
    // while 1000 compares equal to 1.0 and takes the singular.
    const double seconds = ms / 1000.0;
    return QStringLiteral("%1 %2").arg(QString::number(seconds), seconds == 1.0 ? "second" : "seconds");
}

UnitSession::UnitSession(const QString &address, uint16_t port, int waitMs)
    : m_address(address)
    , m_port(port)
    , m_waitMs(waitMs)
{
}

UnitSession::~UnitSession()
{
    // The connection exists from open() on; a session that was never opened has no link to stop.
    if (m_connection)
        m_connection->networkConnection()->stop();
}

QString UnitSession::where() const
{
    if (m_port == TessaryNetworkConnection::DefaultPort)
        return m_address;
    return QStringLiteral("%1:%2").arg(m_address).arg(m_port);
}

void UnitSession::wake()
{
    // m_loop is set just while waitFor() is waiting. A signal at another time leaves its flag
    // behind, and the next waitFor() sees it in its first test.
    if (m_loop)
        m_loop->quit();
}

bool UnitSession::waitFor(const std::function<bool()> &done, int ms)
{
    // A condition that already holds may bring no further signal, and the loop would then sit
    // until the deadline.
    if (done())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(ms);
    m_loop = &loop;
    // A wake is not proof that the condition holds, so it is tested again and the same timer runs
    // on. With 10000 ms to wait, an acknowledgement after 200 ms that leaves others outstanding
    // re-enters the loop with about 9800 ms left. The timer is single-shot, so isActive() turns
    // false once it fires.
    while (!done() && deadline.isActive())
        loop.exec();
    m_loop = nullptr;
    // Testing once more lets a condition that came true together with the timeout count as
    // success.
    return done();
}

CtlResult UnitSession::open()
{
    m_connection = std::make_unique<TessaryNetworkConnection>(nullptr);
    NetworkConnection *link = m_connection->networkConnection();
    // The handlers are connected before the address is set, so an early answer cannot arrive with
    // nobody there to record it.
    connect(link, &NetworkConnection::preludeReceived, this, [this] {
        m_prelude = true;
        wake();
    });
    connect(link, &NetworkConnection::incompatibleUnit, this, [this](const QString &version) {
        m_incompatible = true;
        m_unitVersion = version;
        wake();
    });
    m_connection->setPort(m_port);
    m_connection->setAddressText(m_address);
    // An incompatible unit ends the wait as well, so the user gets that answer at once instead of
    // a timeout.
    if (!waitFor([this] { return m_prelude || m_incompatible; }, m_waitMs)) {
        return CtlResult::failure(
            CtlNoUnit, QStringLiteral("No unit answered at %1 within %2.").arg(where(), secondsText(m_waitMs)));
    }
    // A prelude outweighs a report of incompatibility: with both flags set, the session carries on
    // to the presence checks.
    if (m_incompatible && !m_prelude) {
        link->stop();
        if (m_unitVersion.isEmpty()) {
            return CtlResult::failure(CtlNoUnit, QStringLiteral("The unit at %1 reports a protocol version that "
                                                                "cannot be read; this program speaks version 2.")
                                                     .arg(where()));
        }
        return CtlResult::failure(CtlNoUnit, QStringLiteral("The unit at %1 speaks protocol version %2, which this "
                                                            "program does not support (it speaks version 2).")
                                                 .arg(where(), m_unitVersion));
    }
    const DevicePresence presence = m_connection->state().presence();
    // Tested before the general check below, which would otherwise report this state as no unit
    // and lose the separate exit code.
    if (presence == NeedsUpdate) {
        return CtlResult::failure(CtlNeedsUpdate,
                                  QStringLiteral("The unit at %1 needs a firmware update before it can be "
                                                 "configured; update it with Tessary Setup.")
                                      .arg(where()));
    }
    if (presence != Present) {
        return CtlResult::failure(CtlNoUnit,
                                  QStringLiteral("The device at %1 answered but reported no unit.").arg(where()));
    }
    if (!TessaryModel::isTessary(m_connection->modelId()))
        return CtlResult::failure(CtlNoUnit,
                                  QStringLiteral("The device at %1 answered, but it is not a Tessary.").arg(where()));
    return CtlResult::ok();
}

CtlResult UnitSession::finishChanges()
{
    NetworkConnection *link = m_connection->networkConnection();
    // Refusals are gathered as quoted names while the wait runs on, so that one message can name
    // them together at the end.
    connect(m_connection.get(), &TessaryConnection::changeRefusedSignal, this,
            [this](const QString &header) { m_refused << QStringLiteral("\"%1\"").arg(header); });
    // A link that drops keeps the changes and, once the unit is back, sends
    // them again on top of its fresh state; only changes given up are lost.
    connect(link, &NetworkConnection::changesHeld, this, [this](int) {
        m_linkLost = true;
        wake();
    });
    connect(m_connection.get(), &TessaryConnection::changesDiscardedSignal, this, [this](int) {
        m_discarded = true;
        wake();
    });
    connect(m_connection.get(), &TessaryConnection::allChangesSent, this, [this] {
        m_allSent = true;
        wake();
    });
    // Each acknowledgement just prompts a new test. The wait ends well when the link is up with
    // nothing outstanding, and ends early when changes were discarded, since no acknowledgement
    // can be expected for those.
    connect(link, &NetworkConnection::receivedAck, this, [this] { wake(); });
    // Waiting here for the last acknowledgement spares the connection's
    // half-second re-checks; sendChanges() then ends the link at once.
    const bool delivered =
        waitFor([this, link] { return (link->isLinkUp() && link->allSent()) || m_discarded; }, m_waitMs);
    if (delivered && !m_discarded)
        m_connection->sendChanges();
    // m_allSent is read with no further wait, so allChangesSent must have been delivered by the
    // time sendChanges() returns.
    if (!delivered || m_discarded || !m_allSent) {
        link->stop();
        // m_linkLost affects the wording alone. A link that dropped and came back in time to
        // deliver everything does not reach this branch.
        if (m_linkLost) {
            return CtlResult::failure(CtlLinkDropped,
                                      QStringLiteral("The link to the unit at %1 dropped before it acknowledged "
                                                     "every change, and the unit did not take them within %2, so "
                                                     "they may not have been applied.")
                                          .arg(where(), secondsText(m_waitMs)));
        }
        return CtlResult::failure(CtlLinkDropped,
                                  QStringLiteral("The unit at %1 did not acknowledge every change within %2, so "
                                                 "they may not have been applied.")
                                      .arg(where(), secondsText(m_waitMs)));
    }
    // Refusals are reported once delivery is complete; if delivery fails, the message above is
    // returned instead and the gathered names are not shown.
    if (m_refused.size() == 1) {
        return CtlResult::failure(CtlRefused,
                                  QStringLiteral("The unit at %1 refused the change %2 (NAK); it was not applied.")
                                      .arg(where(), m_refused.first()));
    }
    if (!m_refused.isEmpty()) {
        return CtlResult::failure(CtlRefused,
                                  QStringLiteral("The unit at %1 refused %2 changes (NAK: %3); they were not applied.")
                                      .arg(where())
                                      .arg(m_refused.size())
                                      .arg(m_refused.join(QStringLiteral(", "))));
    }
    return CtlResult::ok();
}
