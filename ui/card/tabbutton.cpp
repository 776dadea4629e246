#include "tabbutton.h"

#include "fontstyle.h"
#include "palette.h"
#include "pixmaps.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QKeyEvent>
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

void TabButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || !group()) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    // The row's tabs in their group's order (their ids are the page indexes).
    const QList<QAbstractButton *> tabs = group()->buttons();
    const int step = key == Qt::Key_Right ? 1 : -1;
    for (int id = group()->id(this) + step; id >= 0 && id < tabs.size(); id += step) {
        QAbstractButton *next = group()->button(id);
        if (next && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            next->click();
            break;
        }
    }
    // At either end the key ends here: it pages nothing behind the card.
    event->accept();
}
