#include "unicastaddress.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QStringList>

QString UnicastAddress::refusal(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 value = address.toIPv4Address(&isIpv4);
    if (!isIpv4)
        return QStringLiteral("\"%1\" is not an IPv4 address such as 192.168.10.20.").arg(address.toString());
    const QString text = QHostAddress(value).toString();
    if ((value >> 24) == 0)
        return QStringLiteral("%1 is not the address of a unit: an address beginning with 0 names no host.").arg(text);
    if (value == 0xFFFFFFFFu)
        return QStringLiteral("%1 is the broadcast address, not the address of one unit.").arg(text);
    if ((value >> 28) == 0xE)
        return QStringLiteral("%1 is a multicast address, not the address of one unit.").arg(text);
    // Only this machine's own networks are known; their broadcast addresses
    // reach every host there.
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress broadcast = entry.broadcast();
            if (broadcast.protocol() == QAbstractSocket::IPv4Protocol && broadcast.toIPv4Address() == value
                && entry.prefixLength() < 31) {
                return QStringLiteral("%1 is the broadcast address of the network on %2, not the address of one unit.")
                    .arg(text, interface.humanReadableName());
            }
        }
    }
    return QString();
}

bool UnicastAddress::parse(const QString &text, QHostAddress *address, QString *error)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    quint32 value = 0;
    bool wellFormed = parts.size() == 4;
    for (int i = 0; wellFormed && i < 4; ++i) {
        const QString &part = parts.at(i);
        bool ok = part.size() >= 1 && part.size() <= 3;
        for (QChar c : part)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const uint number = ok ? part.toUInt(&ok) : 0;
        wellFormed = ok && number <= 255;
        value = value << 8 | number;
    }
    if (!wellFormed) {
        if (error)
            *error = QStringLiteral("\"%1\" is not an IPv4 address such as 192.168.10.20.").arg(text);
        return false;
    }
    const QHostAddress parsed(value);
    const QString why = refusal(parsed);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    if (address)
        *address = parsed;
    return true;
}
