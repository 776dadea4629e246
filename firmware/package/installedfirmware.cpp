#include "installedfirmware.h"

#include "tessaryproducts.h"
#include "tessaryxmegafirmware.h"

#include <QStringList>

namespace InstalledFirmware {

QList<Package> packages()
{
    QList<Package> found;
    for (const TessaryProduct &product : TessaryProducts::Products) {
        const QString path = TessaryXmegaFirmware::packagePath(product.usbProductId);
        if (path.isEmpty())
            continue;
        // The headers say the release; no key is needed for them.
        const TessaryXmegaFirmware package(product.usbProductId, true, path, QByteArray());
        if (package.isEmpty())
            continue;
        found.append({QString::fromLatin1(product.name), package.GetReleaseVersion(), path});
    }
    return found;
}

QString versionLine()
{
    const QList<Package> found = packages();
    if (found.isEmpty())
        return QStringLiteral("firmware packages: none installed");
    QStringList releases;
    for (const Package &package : found)
        releases.append(package.release);
    releases.removeDuplicates();
    if (releases.size() == 1)
        return QStringLiteral("firmware packages: release %1").arg(releases.constFirst());
    QStringList each;
    for (const Package &package : found)
        each.append(QStringLiteral("%1 release %2").arg(package.model, package.release));
    return QStringLiteral("firmware packages: %1").arg(each.join(QStringLiteral(", ")));
}

} // namespace InstalledFirmware
