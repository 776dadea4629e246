#pragma once
// Reads one of the program's resource pictures: its stored pixels when the
// resources hold them (storedpixels.h), else the PNG named without a suffix,
// read as PNG with detection off so that Qt neither loads every image plugin
// to ask it about the bytes nor decodes a picture twice. The result is kept
// in QPixmapCache, as QPixmap's own loading does, with the given device pixel
// ratio already set: a picture read twice is one pixmap (the same cache key),
// at every scale.

#include <QPixmap>
#include <QString>

QPixmap resourcePixmap(const QString &path, qreal devicePixelRatio = 1.0);
