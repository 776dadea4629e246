#pragma once

#include <QPixmap>
#include <QString>

// A picture together with its double-resolution companion (device pixel
// ratio 2). Debian's Qt keeps no such companion inside QPixmap, so this pair
// carries it; Qt's device pixel ratio does the drawing of whichever is shown.
class CompanionPixmap {
public:
    CompanionPixmap() = default;
    // A picture without companion.
    CompanionPixmap(const QPixmap &pixmap); // NOLINT: implicit on purpose
    // ":/Name" and, when it exists, ":/Name@2x".
    static CompanionPixmap fromResource(const QString &path);

    QPixmap pixmap() const { return m_pixmap; }
    QPixmap getPixmap2x() const { return m_pixmap2x; }
    void setPixmap2x(const QPixmap &pixmap2x);

    bool isNull() const { return m_pixmap.isNull(); }
    // The one to draw at the application's device pixel ratio.
    QPixmap forScreen() const;

    // A transparent copy of the same size with this picture painted at the
    // given opacity; the companion is faded the same way and kept.
    CompanionPixmap faded(qreal opacity) const;

private:
    QPixmap m_pixmap;
    QPixmap m_pixmap2x;
};
