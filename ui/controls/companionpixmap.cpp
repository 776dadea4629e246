/*
 * Loads a picture with its optional dense companion and hands out the one that suits the screen.
 * Fading builds new pictures and leaves the originals as they are.
 */
#include "companionpixmap.h"

#include "embeddedfonts.h"
#include "pixmaps.h"
#include "resourcepixmap.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>

namespace {

QPixmap fadedCopy(const QPixmap &source, qreal opacity)
{
    if (source.isNull())
        return QPixmap();
    QPixmap result(source.size());
    // With the source's ratio the copy is filled exactly: a 40 x 40 source at ratio 2 paints as 20
    // x 20 logical units, which are 40 x 40 pixels here.
    result.setDevicePixelRatio(source.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, source);
    return result;
}

} // namespace

CompanionPixmap::CompanionPixmap(const QPixmap &pixmap) : m_pixmap(pixmap) {}

CompanionPixmap CompanionPixmap::fromResource(const QString &path)
{
    EmbeddedFonts::initResources();
    CompanionPixmap result{resourcePixmap(path)};
    const QString dense = Pixmaps::companionPath(path);
    if (!result.isNull() && QFile::exists(dense))
        result.setPixmap2x(resourcePixmap(dense));
    return result;
}

void CompanionPixmap::setPixmap2x(const QPixmap &pixmap2x)
{
    m_pixmap2x = pixmap2x;
    // The ratio makes a companion of twice the pixels take up the same logical size as the plain
    // picture.
    if (!m_pixmap2x.isNull())
        m_pixmap2x.setDevicePixelRatio(2.0);
}

QPixmap CompanionPixmap::forScreen() const
{
    if (!m_pixmap2x.isNull() && qApp && qApp->devicePixelRatio() > 1.0)
        return m_pixmap2x;
    return m_pixmap;
}

CompanionPixmap CompanionPixmap::faded(qreal opacity) const
{
    CompanionPixmap result{fadedCopy(m_pixmap, opacity)};
    if (!m_pixmap2x.isNull())
        result.setPixmap2x(fadedCopy(m_pixmap2x, opacity));
    return result;
}
