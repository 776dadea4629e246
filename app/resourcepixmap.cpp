#include "resourcepixmap.h"

#include "storedpixels.h"

#include <QImage>
#include <QImageReader>
#include <QPixmapCache>
#include <QResource>

#include <utility>

namespace {

QImage readStoredPixels(const QString &path)
{
    const QString stored = StoredPixels::resourceFor(path);
    if (stored.isEmpty())
        return QImage();
    const QResource resource(stored);
    if (!resource.isValid())
        return QImage();
    return StoredPixels::decode(resource.uncompressedData());
}

// The PNG, premultiplied here on the caller's thread: Qt converts a picture
// of more than 64 KiB on pool threads, which it starts for the purpose and
// joins at exit.
QImage readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.format() == QImage::Format_ARGB32) {
        const int width = image.width();
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qPremultiply(line[x]);
        }
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

} // namespace

QPixmap resourcePixmap(const QString &path, qreal devicePixelRatio)
{
    if (path.isEmpty())
        return QPixmap();
    // Setting the ratio on a pixmap makes a new one of it, so it is set before
    // the pixmap is kept, and the ratio is part of the key.
    QString key = QStringLiteral("tessary-png:") + path;
    if (devicePixelRatio != 1.0)
        key += QLatin1Char('@') + QString::number(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image = readStoredPixels(path);
    if (image.isNull())
        image = readPng(path);
    image.setDevicePixelRatio(devicePixelRatio);
    pixmap = QPixmap::fromImage(std::move(image));
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}
