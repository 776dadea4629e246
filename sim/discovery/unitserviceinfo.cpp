/*
 * Builds the list of TXT pairs for a unit model and turns it into record bytes; setTxt() keeps one
 * entry per key, in first-set order.
 */
#include "unitserviceinfo.h"

#include "bonjourtxtkeys.h"
#include "functionaldescription.h"

void UnitServiceInfo::setTxt(const QString &key, const QString &value)
{
    // A linear search is enough for a handful of pairs, and overwriting in place keeps the key's
    // position in the record.
    for (auto &pair : txt) {
        if (pair.first == key) {
            pair.second = value;
            return;
        }
    }
    txt.append(qMakePair(key, value));
}

QByteArray UnitServiceInfo::txtRecord() const
{
    QByteArray record;
    for (const auto &pair : txt) {
        // The cut counts UTF-8 bytes, since one length byte can hold at most 255: "id=ab" becomes
        // the byte 5 followed by five bytes.
        QByteArray entry = (pair.first + QLatin1Char('=') + pair.second).toUtf8().left(255);
        record.append(char(entry.size()));
        record.append(entry);
    }
    // A TXT record must hold at least one string, so an empty list gives a single zero-length one.
    if (record.isEmpty())
        record.append('\0');
    return record;
}

UnitServiceInfo UnitServiceInfo::forUnit(const QString &name, bool fourInputs, bool smartPanel, const QString &uniqueId,
                                         const QString &internalVersion, const QString &releaseVersion)
{
    UnitServiceInfo info;
    info.instanceName = name;
    info.setTxt(QLatin1String(BonjourTxt::ClassKey), QLatin1String(BonjourTxt::TessaryClass));
    info.setTxt(
        QLatin1String(BonjourTxt::NameKey),
        QString::fromUtf8(Patchora::modelNameForId(fourInputs ? Patchora::ModelTessary4 : Patchora::ModelTessary16)));
    info.setTxt(QLatin1String(BonjourTxt::UniqueIdKey), uniqueId);
    info.setTxt(QLatin1String(BonjourTxt::InternalVersionKey), internalVersion);
    info.setTxt(QLatin1String(BonjourTxt::ReleaseVersionKey), releaseVersion);
    if (fourInputs && smartPanel)
        info.setTxt(QLatin1String(BonjourTxt::SmartPanelKey), QLatin1String(BonjourTxt::SmartPanelYes));
    return info;
}
