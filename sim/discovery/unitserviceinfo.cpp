#include "unitserviceinfo.h"

#include "functionaldescription.h"

void UnitServiceInfo::setTxt(const QString &key, const QString &value)
{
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
        QByteArray entry = (pair.first + QLatin1Char('=') + pair.second).toUtf8().left(255);
        record.append(char(entry.size()));
        record.append(entry);
    }
    if (record.isEmpty())
        record.append('\0');
    return record;
}

UnitServiceInfo UnitServiceInfo::forUnit(const QString &name, bool fourInputs, bool smartPanel,
                                         const QString &uniqueId, const QString &internalVersion,
                                         const QString &releaseVersion)
{
    UnitServiceInfo info;
    info.instanceName = name;
    info.setTxt(QStringLiteral("class"), QStringLiteral("Tessary"));
    info.setTxt(QStringLiteral("name"), QString::fromUtf8(Patchora::modelNameForId(
                                            fourInputs ? Patchora::ModelTessary4 : Patchora::ModelTessary16)));
    info.setTxt(QStringLiteral("unique id"), uniqueId);
    info.setTxt(QStringLiteral("internal version"), internalVersion);
    info.setTxt(QStringLiteral("release version"), releaseVersion);
    if (fourInputs && smartPanel)
        info.setTxt(QStringLiteral("smart panel"), QStringLiteral("yes"));
    return info;
}
