/*
 * Splits TXT data into pairs and serves them by key. parseTxtRecord() fills the map and the named
 * getters look up fixed keys in it, so they return a null string until a record with that key has
 * been parsed.
 */
#include "bonjourinfo.h"

#include "bonjourtxtkeys.h"
#include "dnswire.h"

BonjourInfo::BonjourInfo(const BonjourDevice &device, const QString &ipAddress) : device(device), ipAddress(ipAddress)
{
}

QString BonjourInfo::txtValue(const QString &key) const
{
    // An absent key gives the same null string as a key stored without "=".
    return txtRecord.value(key);
}

QString BonjourInfo::deviceClass() const
{
    return txtValue(QLatin1String(BonjourTxt::ClassKey));
}

QString BonjourInfo::deviceName() const
{
    return txtValue(QLatin1String(BonjourTxt::NameKey));
}

QString BonjourInfo::internalVersion() const
{
    return txtValue(QLatin1String(BonjourTxt::InternalVersionKey));
}

QString BonjourInfo::releaseVersion() const
{
    return txtValue(QLatin1String(BonjourTxt::ReleaseVersionKey));
}

QString BonjourInfo::serviceName() const
{
    return QString::fromUtf8(device.serviceName);
}

void BonjourInfo::parseTxtRecord(const char *data, int length)
{
    // Missing or empty data leaves the pairs from earlier readings in place.
    if (!data || length <= 0)
        return;
    // A string that runs past the end stops the walk; those before it stay.
    ByteReader reader(data, size_t(length));
    const auto onString = [this](const uint8_t *text, uint8_t size) {
        const QString entry = QString::fromUtf8(reinterpret_cast<const char *>(text), size);
        // The first "=" splits: "a=b=c" gives key "a" and value "b=c".
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            txtRecord.insert(entry, QString());
        else
            txtRecord.insert(entry.left(equals), entry.mid(equals + 1));
    };
    DnsWire::walkLabels(reader, DnsWire::LabelRules::characterStrings(reader.size()), onString);
}
