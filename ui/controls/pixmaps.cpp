/*
 * Picks between a picture and its double-resolution companion by the application's pixel ratio,
 * and works out sizes in device-independent pixels.
 */
#include "pixmaps.h"

#include "embeddedfonts.h"
#include "resourcepixmap.h"

#include <QFile>
#include <QGuiApplication>

namespace Pixmaps {

QString companionPath(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        dot = path.size();
    QString result = path;
    result.insert(dot, QStringLiteral("@2x"));
    return result;
}

QPixmap load(const QString &path)
{
    if (path.isEmpty())
        return QPixmap();
    EmbeddedFonts::initResources();
    if (qApp && qApp->devicePixelRatio() > 1.0) {
        const QString dense = companionPath(path);
        if (QFile::exists(dense)) {
            const QPixmap pixmap = resourcePixmap(dense, 2.0);
            // A companion that exists but does not load falls through to the plain picture.
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    return resourcePixmap(path);
}

QSize logicalSize(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return QSize(0, 0);
    const qreal ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    return QSize(qRound(pixmap.width() / ratio), qRound(pixmap.height() / ratio));
}

} // namespace Pixmaps
