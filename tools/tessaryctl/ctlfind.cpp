/*
 * Turns an address range into a list of single hosts and asks each one directly, on one thread,
 * inside a local event loop. A timer starts the queries one after another, and each query ends
 * once: by a reply, by running out of time or by failing to start. The loop ends when no host is
 * left to ask and no query is open; the units found are then sorted and printed.
 */
#include "ctlfind.h"

#include "bonjourinfoquery.h"
#include "unicastaddress.h"
#include "unitsession.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The hosts of a CIDR range: without its network and broadcast addresses
// (up to /30), and without any address that names no single host.
bool hostsOf(const QString &range, bool force, std::vector<quint32> *hosts, QString *error)
{
    const int slash = range.indexOf(QLatin1Char('/'));
    bool ok = false;
    const int prefix = range.mid(slash + 1).toInt(&ok);
    QHostAddress base;
    // Four dotted parts: the shortened forms QHostAddress also takes are not ranges a user means.
    if (slash < 0 || !ok || prefix < 0 || prefix > 32 || range.left(slash).split(QLatin1Char('.')).size() != 4
        || !base.setAddress(range.left(slash)) || base.protocol() != QAbstractSocket::IPv4Protocol) {
        *error = QStringLiteral("\"%1\" is not an address range such as 10.1.2.0/24.").arg(range);
        return false;
    }
    if (prefix < 16 && !force) {
        *error = QStringLiteral("%1 holds %2 addresses; ranges larger than /16 need --force.")
                     .arg(range)
                     .arg(quint64(1) << (32 - prefix));
        return false;
    }
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    const quint32 first = base.toIPv4Address() & mask;
    const quint64 count = quint64(1) << (32 - prefix);
    for (quint64 i = 0; i < count; ++i) {
        if (prefix <= 30 && (i == 0 || i == count - 1))
            continue;
        const quint32 address = first + quint32(i);
        QHostAddress host(address);
        QString refusal;
        if (UnicastAddress::parse(host.toString(), &host, &refusal))
            hosts->push_back(address);
    }
    if (hosts->empty()) {
        *error = QStringLiteral("%1 holds no address of a single host; nothing was sent.").arg(range);
        return false;
    }
    return true;
}

} // namespace

bool isAddressRange(const QString &text)
{
    return text.contains(QLatin1Char('/'));
}

CtlResult runFindRange(const FindRangeRequest &request)
{
    std::vector<quint32> hosts;
    QString error;
    if (!hostsOf(request.range, request.force, &hosts, &error))
        return CtlResult::failure(CtlUsage, error);

    QEventLoop loop;
    QList<FoundUnit> units;
    size_t next = 0;
    int open = 0;
    const auto maybeDone = [&] {
        if (next == hosts.size() && open == 0)
            loop.quit();
    };
    // One query for each address in turn, at the rate asked; each is given the
    // wait to answer and then cancelled.
    QTimer pace;
    // A rate of 50 gives 20 ms between queries. The rate is a divisor, so it must not be 0; above
    // 1000 the interval stays at 1 ms.
    pace.setInterval(qMax(1, 1000 / request.rate));
    QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
        if (next == hosts.size()) {
            pace.stop();
            maybeDone();
            return;
        }
        const QHostAddress address(hosts[next++]);
        auto *query = new BonjourInfoQuery(&loop);
        ++open;
        // Reply, timeout and failed start can each call this for the same query. The property lets
        // only the first through, so open drops once per query; deleteLater is used because the
        // query's own signal may still be running.
        const auto end = [&, query] {
            if (query->property("ended").toBool())
                return;
            query->setProperty("ended", true);
            query->cancel();
            query->deleteLater();
            --open;
            maybeDone();
        };
        QObject::connect(query, &BonjourInfoQuery::bonjourInfoQueryReceived, &loop, [&, query, end](bool ok) {
            FoundUnit unit;
            if (ok && unitOfReply(query->info(), &unit))
                units << unit;
            end();
        });
        // With the query as its context, the timer is dropped when the query is deleted and cannot
        // touch a dead pointer.
        QTimer::singleShot(request.waitMs, query, end);
        if (!query->queryAt(address))
            end();
    });
    pace.start();
    loop.exec();

    std::sort(units.begin(), units.end(), [](const FoundUnit &a, const FoundUnit &b) {
        return QHostAddress(a.address).toIPv4Address() < QHostAddress(b.address).toIPv4Address();
    });
    if (request.json)
        printFound(units, true);
    if (units.isEmpty())
        return CtlResult::failure(CtlNoUnit,
                                  QStringLiteral("No unit answered in %1 (%2 addresses asked, each given %3).")
                                      .arg(request.range)
                                      .arg(hosts.size())
                                      .arg(secondsText(request.waitMs)));
    if (!request.json)
        printFound(units, false);
    return CtlResult::ok();
}
