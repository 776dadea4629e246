/*
 * Passes on sightings that have both id and address, with the id in lower case.
 */
#include "unitsightings.h"

UnitSightings &UnitSightings::instance()
{
    static UnitSightings sightings;
    return sightings;
}

void UnitSightings::report(const QByteArray &uniqueId, const QString &address)
{
    if (!uniqueId.isEmpty() && !address.isEmpty())
        emit seen(uniqueId.toLower(), address);
}
