/*
 * Measures the title once in the constructor, then paints gradient, title and logo into a band of
 * fixed height.
 */
#include "windowheader.h"

#include "fontstyle.h"
#include "palette.h"
#include "pixmaps.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

WindowHeader::WindowHeader(QWidget *parent)
    : QWidget(parent)
    , m_title(tr("Tessary Setup"))
    , m_logo(Pixmaps::load(QStringLiteral(":/Logo")))
{
    setFixedHeight(76);
    setFont(fontForStyle(Light30));
    setAccessibleName(m_title);
    // The baseline sits at y 48.
    const QFontMetrics metrics(font());
    const int left = 29;
    // Top and bottom are both inclusive: an ascent of 30 and a descent of 8 give y 18 to 55, 38
    // rows, just the font's height.
    m_textRect = QRect(QPoint(left, 48 - metrics.ascent()),
                       QPoint(left + metrics.horizontalAdvance(m_title) + 3, 47 + metrics.descent()));
}

void WindowHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Palette::Grey40);
    gradient.setColorAt(0.5, Palette::Grey26);
    gradient.setColorAt(1, Palette::Grey23);
    painter.fillRect(rect(), gradient);
    painter.setPen(Palette::Grey241);
    painter.setFont(font());
    painter.drawText(m_textRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    const QSize logo = Pixmaps::logicalSize(m_logo);
    // Leaves 24 pixels at the right: at width 800 a logo of 100 starts at 676 and ends before 776.
    painter.drawPixmap(width() - 1 - logo.width() - 23, (height() - logo.height()) / 2, m_logo);
}
