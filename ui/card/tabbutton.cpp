#include "tabbutton.h"

#include "fontstyle.h"
#include "palette.h"
#include "pixmaps.h"

#include <QFontMetrics>
#include <QPainter>

using namespace Palette;

TabButton::TabButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_alertPicture(Pixmaps::load(QStringLiteral(":/Field_Icon_Alert")))
{
    setText(title);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    // The font it is measured by; the checked title paints in semibold.
    setFont(fontForStyle(Regular13));
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(title);
    m_textRect = QRect(QPoint(0, 21 - metrics.ascent()), QPoint(textWidth + 13, 20 + metrics.descent()));
    setFixedSize(textWidth + 24, 36);
}

void TabButton::setAlert(bool alert)
{
    if (alert == m_alert)
        return;
    m_alert = alert;
    setAccessibleDescription(alert ? tr("Holds invalid input") : QString());
    update();
}

void TabButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (isChecked()) {
        p.setPen(QPen(Orange, 3));
        p.drawLine(0, 35, width() - 10, 35);
        p.setPen(Grey71);
        p.setFont(fontForStyle(Semibold13));
    } else {
        p.setPen(Grey94);
        p.setFont(fontForStyle(Regular13));
    }
    p.drawText(m_textRect, Qt::AlignCenter, text());
    if (hasFocus()) {
        // Keyboard focus: a thin orange frame around the title.
        p.setPen(QPen(withAlpha(Orange, 180), 1));
        p.drawRoundedRect(m_textRect.adjusted(-4, -3, 3, 3), 3, 3);
    }
    if (m_alert)
        p.drawPixmap(width() - 17, 0, m_alertPicture);
}
