#pragma once
// What the program knows of one unit on the network: its DNS-SD instance,
// the pairs of its TXT record and, for a unit added by address, that address.

#include "bonjourdevice.h"

#include <QMap>
#include <QString>

class BonjourInfo {
public:
    BonjourInfo() = default;
    BonjourInfo(const BonjourDevice &device, const QString &ipAddress);

    QString txtValue(const QString &key) const;
    QString deviceClass() const;
    QString deviceName() const;
    QString internalVersion() const;
    QString releaseVersion() const;
    QString serviceName() const;

    // Merges TXT RDATA (length-prefixed strings) into txtRecord; a later
    // string with the same key wins. Reading stops at a zero length byte or at
    // a string that would run past the end.
    void parseTxtRecord(const char *data, int length);

    BonjourDevice device;
    QMap<QString, QString> txtRecord;
    QString ipAddress;
    bool announced = false;
};

Q_DECLARE_METATYPE(BonjourInfo)
