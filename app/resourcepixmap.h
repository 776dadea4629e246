#pragma once
// Reads one of the program's resource pictures. They are PNGs named without
// a suffix: read as PNG with detection off, so that Qt neither loads every
// image plugin to ask it about the bytes nor decodes a picture twice (the
// result is kept in QPixmapCache, as QPixmap's own loading does). The alpha is
// premultiplied here, on the caller's thread: Qt converts a picture of more
// than 64 KiB on pool threads, which it starts for the purpose and joins at
// exit, a cost the window's first paint would wait for.

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>

#include <utility>

inline QPixmap resourcePixmap(const QString &path)
{
    if (path.isEmpty())
        return QPixmap();
    const QString key = QStringLiteral("tessary-png:") + path;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.format() == QImage::Format_ARGB32) {
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qPremultiply(line[x]);
        }
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    }
    pixmap = QPixmap::fromImage(std::move(image));
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}
