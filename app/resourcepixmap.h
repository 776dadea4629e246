#pragma once
// Reads one of the program's resource pictures. They are PNGs named without
// a suffix: read as PNG with detection off, so that Qt neither loads every
// image plugin to ask it about the bytes nor decodes a picture twice (the
// result is kept in QPixmapCache, as QPixmap's own loading does).

#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>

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
    pixmap = QPixmap::fromImage(reader.read());
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}
