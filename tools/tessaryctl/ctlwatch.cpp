/*
 * Prints a timestamped line whenever a watched unit comes, goes or changes a setting. Signals from
 * the connection do not carry the news themselves: they start a timer, and when it fires the
 * current state is compared with the last snapshot and the differences are printed. The first
 * snapshot after a unit appears is the baseline and prints no values.
 */
#include "ctlwatch.h"

#include "networkconnection.h"
#include "tessarynetworkconnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QTextStream>

using namespace Patchora;

WatchedUnit::WatchedUnit(const UnitAddress &unit, bool json, QObject *parent)
    : QObject(parent)
    , m_unit(unit)
    , m_json(json)
    , m_connection(std::make_unique<TessaryNetworkConnection>(nullptr))
{
    m_settle.setSingleShot(true);
    // With an interval of 0 the timer fires once the event loop gets its turn, so a burst of
    // signals from one message ends in a single comparison that sees all of its changes.
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &WatchedUnit::compare);
    // Every change signal of the connection, present and future, leads to one comparison.
    const QMetaObject *meta = m_connection->metaObject();
    // Looked up by its signature, so onChanged() must remain a slot without parameters; a signal's
    // arguments are simply dropped.
    const int slot = metaObject()->indexOfSlot("onChanged()");
    // Counting from 0 takes in inherited signals as well. The name ending is the whole test, so a
    // new change signal must end in "ChangedSignal" to be noticed.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Signal && m.name().endsWith("ChangedSignal"))
            QMetaObject::connect(m_connection.get(), i, this, slot);
    }
    NetworkConnection *link = m_connection->networkConnection();
    connect(link, &NetworkConnection::preludeReceived, this, &WatchedUnit::onChanged);
    // A unit away is said once the link is lost or an attempt fails, not before the first attempt ends.
    connect(link, &NetworkConnection::disconnected, this, &WatchedUnit::onChanged);
    connect(link, &NetworkConnection::attemptFailed, this, [this] {
        // Lets compare() report a unit as absent although it has not been present yet.
        m_tried = true;
        onChanged();
    });
}

WatchedUnit::~WatchedUnit() = default;

// Separate from the constructor, which has connected the signals by now, so that what the
// connection reports after getting its address is seen.
void WatchedUnit::start()
{
    m_connection->setPort(m_unit.port);
    m_connection->setAddressText(m_unit.address);
}

void WatchedUnit::onChanged()
{
    // Starting a running timer restarts it, so further changes do not queue further comparisons.
    m_settle.start();
}

// Maps setting paths to their values as text, for settings reachable over the network. The map is
// sorted by path, which also fixes the order in which changes are printed.
QMap<QString, QString> WatchedUnit::snapshot() const
{
    const TessaryConnection &c = *m_connection;
    QMap<QString, QString> values;
    for (const UnitSetting &s : UnitSettings::all()) {
        if (!(s.access(c) & TessaryConnection::NetworkAccess))
            continue;
        if (s.kind != UnitSetting::PortLabels) {
            values.insert(UnitSettings::path(s), s.read(c));
            continue;
        }
        // Ports count from 1 in the paths but from 0 in the connection: view 3 is read at index 2,
        // and its lock goes under "locks.views.3".
        for (int i = 1; i <= c.portCount(s.group); ++i) {
            values.insert(UnitSettings::path(s, i), c.label(s.group, i - 1));
            if (s.group == Output)
                values.insert(QStringLiteral("locks.views.%1").arg(i),
                              UnitSettings::lockWord(c.lockState(Output, i - 1)));
        }
    }
    return values;
}

void WatchedUnit::compare()
{
    const bool present = m_connection->state().presence() == Present;
    // Silent until there is something to say: the first attempt is still running and the unit has
    // not been seen.
    if (!present && !m_tried && !m_everPresent)
        return;
    // m_reported forces the first report out even if the presence equals the value m_present
    // started with.
    if (present != m_present || !m_reported) {
        m_present = present;
        m_reported = true;
        print(QStringLiteral("presence"),
              present ? (m_everPresent ? QStringLiteral("present (reconnected)") : QStringLiteral("present"))
                      : QStringLiteral("absent (reconnecting)"));
        // Only the first appearance returns early. After a reconnection the comparison below runs
        // against the snapshot from before the loss, so changes made in the meantime are printed.
        if (present && !m_everPresent) {
            m_everPresent = true;
            m_last = snapshot();
            return;
        }
    }
    // While the unit is away its picture is not its own: compared again once it is back.
    if (!present)
        return;
    const QMap<QString, QString> now = snapshot();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A path not in the last snapshot compares as an empty string, so it is printed if it now
        // has a value.
        if (m_last.value(it.key()) != it.value())
            print(it.key(), it.value());
    }
    m_last = now;
}

void WatchedUnit::print(const QString &key, const QString &value)
{
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // The port is shown only when it is not the default one, which keeps units that share an
    // address apart.
    const QString where = m_unit.port == NetworkConnection::DefaultPort
                              ? m_unit.address
                              : QStringLiteral("%1:%2").arg(m_unit.address).arg(m_unit.port);
    if (m_json) {
        const QJsonObject o{{"time", time}, {"address", where}, {"key", key}, {"value", value}};
        out() << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) << "\n";
    } else {
        out() << time << "  " << where << "  " << key << ": " << quoted(value) << "\n";
    }
    out().flush();
}

CtlResult runWatch(const QList<UnitAddress> &units, bool json)
{
    std::vector<std::unique_ptr<WatchedUnit>> watched;
    for (const UnitAddress &unit : units) {
        // Held by pointer because the objects cannot be moved, and the vector may move its
        // elements as it grows.
        watched.push_back(std::make_unique<WatchedUnit>(unit, json));
        watched.back()->start();
    }
    // Runs until the application is told to quit; the watched units live until then and are
    // destroyed on return.
    QCoreApplication::exec();
    return CtlResult::ok();
}
