/*
 * Paints like a plain QLabel while the text fits, and draws a shortened copy itself when it does
 * not; text() keeps the full string.
 */
#include "elidedlabel.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
    : QLabel(text, parent)
{
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QString elided = fontMetrics().elidedText(text(), Qt::ElideRight, width());
    // The constructor stored the colour in the palette, so it has to be fetched from there for
    // text drawn by hand.
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), elided, QTextOption());
}
