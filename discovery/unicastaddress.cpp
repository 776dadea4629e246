/*
 * Decides whether an IPv4 address stands for a single host, and turns typed text into such an
 * address. Text enters through parse(), which builds the number itself and hands it to refusal();
 * an address that already exists can go to refusal() directly. The verdict travels as a sentence,
 * and an empty one means accepted. Nothing is stored between calls, but the machine's interfaces
 * are read again for the broadcast check, so the answer can change with the network.
 */
#include "unicastaddress.h"

#include <QCoreApplication>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QStringList>

QString UnicastAddress::refusal(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 value = address.toIPv4Address(&isIpv4);
    if (!isIpv4)
        return QCoreApplication::translate("UnicastAddress", "\"%1\" is not an IPv4 address such as 192.168.10.20.")
            .arg(address.toString());
    const QString text = QHostAddress(value).toString();
    if ((value >> 24) == 0)
        return QCoreApplication::translate(
                   "UnicastAddress", "%1 is not the address of a unit: an address beginning with 0 names no host.")
            .arg(text);
    if (value == 0xFFFFFFFFu)
        return QCoreApplication::translate("UnicastAddress",
                                           "%1 is the broadcast address, not the address of one unit.")
            .arg(text);
    if ((value >> 28) == 0xE)
        return QCoreApplication::translate("UnicastAddress", "%1 is a multicast address, not the address of one unit.")
            .arg(text);
    // Only this machine's own networks are known; their broadcast addresses
    // reach every host there.
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // Prefixes 31 and 32 leave no room for a broadcast address, and a negative length
            // means unknown and must not reach the shift below.
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.prefixLength() < 0
                || entry.prefixLength() >= 31)
                continue;
            // The one the interface reports, or else the top of its network.
            const quint32 hostBits = 0xFFFFFFFFu >> entry.prefixLength();
            const QHostAddress reported = entry.broadcast();
            const bool isReported =
                reported.protocol() == QAbstractSocket::IPv4Protocol && reported.toIPv4Address() == value;
            const bool isTop = (interface.flags() & QNetworkInterface::CanBroadcast)
                               && value == (entry.ip().toIPv4Address() | hostBits);
            if (isReported || isTop) {
                return QCoreApplication::translate(
                           "UnicastAddress",
                           "%1 is the broadcast address of the network on %2, not the address of one unit.")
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
        // toUInt() alone would let a sign or spaces through, so each character must be a digit.
        for (QChar c : part)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const uint number = ok ? part.toUInt(&ok) : 0;
        wellFormed = ok && number <= 255;
        value = value << 8 | number;
    }
    if (!wellFormed) {
        if (error)
            *error =
                QCoreApplication::translate("UnicastAddress", "\"%1\" is not an IPv4 address such as 192.168.10.20.")
                    .arg(text);
        return false;
    }
    const QHostAddress parsed(value);
    const QString why = refusal(parsed);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    // Written only on success, so a refused text leaves the caller's address as it was. Either
    // pointer may be null.
    if (address)
        *address = parsed;
    return true;
}
