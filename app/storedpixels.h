#pragma once
// The program's pictures are stored twice in its resources: as PNG (":/Name",
// for style sheets and anything that reads images the usual way) and as
// premultiplied pixels (":/pixels/Name"), which the window reads. Reading
// those is one copy out of the resource, where a PNG is inflated, unfiltered
// and converted pixel by pixel at every start; compressed by the resource
// compiler, they take less room than the PNGs.
//
// Layout, written by the build from the PNGs in its own byte order: "TXP1",
// the width and the height as 32-bit numbers, then width x height pixels of
// QImage::Format_ARGB32_Premultiplied, row by row.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstring>

namespace StoredPixels {

inline constexpr char Magic[4] = {'T', 'X', 'P', '1'};
inline constexpr int HeaderSize = 12;
inline constexpr quint32 MaximumSide = 16384;

inline QByteArray encode(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const quint32 width = quint32(image.width());
    const quint32 height = quint32(image.height());
    const int rowBytes = image.width() * 4;
    QByteArray bytes(HeaderSize + rowBytes * image.height(), Qt::Uninitialized);
    char *out = bytes.data();
    std::memcpy(out, Magic, 4);
    std::memcpy(out + 4, &width, 4);
    std::memcpy(out + 8, &height, 4);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out + HeaderSize + y * rowBytes, image.constScanLine(y), size_t(rowBytes));
    return bytes;
}

// The picture held by `bytes`; a null image when they are not exactly one.
inline QImage decode(const QByteArray &bytes)
{
    if (bytes.size() < HeaderSize || std::memcmp(bytes.constData(), Magic, 4) != 0)
        return QImage();
    quint32 width = 0;
    quint32 height = 0;
    std::memcpy(&width, bytes.constData() + 4, 4);
    std::memcpy(&height, bytes.constData() + 8, 4);
    if (width == 0 || height == 0 || width > MaximumSide || height > MaximumSide
        || qint64(bytes.size()) != HeaderSize + qint64(width) * height * 4)
        return QImage();
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    const int rowBytes = int(width) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + HeaderSize + y * rowBytes, size_t(rowBytes));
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
