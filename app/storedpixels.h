#pragma once
// The program's pictures are stored twice in its resources: as PNG (":/Name",
// for style sheets and anything that reads images the usual way) and as
// premultiplied pixels (":/pixels/Name"), which the window reads. Reading
// those is one copy out of the resource, where a PNG is inflated, unfiltered
// and converted pixel by pixel at every start; compressed by the resource
// compiler, they take less room than the PNGs.
//
// Layout, written by the build from the PNGs: "TXP1", the width and the
// height as 32-bit little-endian numbers, then width x height pixels of
// QImage::Format_ARGB32_Premultiplied, each a 32-bit little-endian number,
// row by row.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace StoredPixels {

inline constexpr char Magic[4] = {'T', 'X', 'P', '1'};
inline constexpr int HeaderSize = 12;
inline constexpr quint32 MaximumSide = 16384;

inline QByteArray encode(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int rowBytes = image.width() * 4;
    QByteArray bytes(HeaderSize + rowBytes * image.height(), Qt::Uninitialized);
    char *out = bytes.data();
    std::memcpy(out, Magic, 4);
    qToLittleEndian<quint32>(quint32(image.width()), out + 4);
    qToLittleEndian<quint32>(quint32(image.height()), out + 8);
    for (int y = 0; y < image.height(); ++y)
        qToLittleEndian<quint32>(image.constScanLine(y), image.width(), out + HeaderSize + y * rowBytes);
    return bytes;
}

// The picture held by `bytes`; a null image when they are not exactly one.
inline QImage decode(const QByteArray &bytes)
{
    if (bytes.size() < HeaderSize || std::memcmp(bytes.constData(), Magic, 4) != 0)
        return QImage();
    const quint32 width = qFromLittleEndian<quint32>(bytes.constData() + 4);
    const quint32 height = qFromLittleEndian<quint32>(bytes.constData() + 8);
    if (width == 0 || height == 0 || width > MaximumSide || height > MaximumSide
        || qint64(bytes.size()) != HeaderSize + qint64(width) * height * 4)
        return QImage();
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    const int rowBytes = int(width) * 4;
    for (int y = 0; y < image.height(); ++y)
        qFromLittleEndian<quint32>(bytes.constData() + HeaderSize + y * rowBytes, int(width), image.scanLine(y));
    return image;
}

// Where the pixels of the resource picture `path` (":/Name") are stored.
inline QString resourceFor(const QString &path)
{
    if (!path.startsWith(QLatin1String(":/")))
        return QString();
    return QStringLiteral(":/pixels/") + path.midRef(2);
}

} // namespace StoredPixels
