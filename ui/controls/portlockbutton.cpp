/*
 * Shows a lock mark while the button is both checked and clickable, and is blank otherwise. On a
 * click Qt calls nextCheckState and then emits clicked, which reaches onClick; both test
 * m_clickable, so a blank mark neither changes state nor emits enabledClick. updateAccessibility,
 * run by setClickable, setPortNumber and checkStateSet, brings focus policy, tooltip and spoken
 * texts in line with the mark.
 */
#include "portlockbutton.h"

#include "palette.h"

#include <QPainter>

PortLockButton::PortLockButton(QWidget *parent) : FlatImageButton(QStringLiteral(":/Lock"), parent)
{
    setPressedPixmap(QStringLiteral(":/Lock_Push"));
    setCheckable(true);
    connect(this, &QAbstractButton::clicked, this, &PortLockButton::onClick);
    // m_clickable starts false, so a new button is blank and outside the tab order.
    updateAccessibility();
}

void PortLockButton::setClickable(bool clickable)
{
    m_clickable = clickable;
    updateAccessibility();
    update();
}

void PortLockButton::setPortNumber(int number)
{
    m_portNumber = number;
    updateAccessibility();
}

void PortLockButton::onClick()
{
    if (m_clickable)
        emit enabledClick();
}

void PortLockButton::nextCheckState()
{
    // A blank mark (unlocked port, or release already asked for) keeps its state.
    if (m_clickable)
        FlatImageButton::nextCheckState();
}

void PortLockButton::checkStateSet()
{
    updateAccessibility();
}

void PortLockButton::paintEvent(QPaintEvent *event)
{
    // The widget is left blank rather than hidden, so it keeps its space in a layout.
    if (!isMarkShown())
        return;
    FlatImageButton::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        QPen pen(Palette::Orange);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        // drawRect with a one-pixel pen reaches one pixel past the width and height, so the
        // rectangle is shrunk by 1 to keep the right and bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PortLockButton::updateAccessibility()
{
    // Keyboard users reach the mark only while there is something to click.
    const bool shown = isMarkShown();
    setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
    // A changed focus policy does not take away focus the widget already holds, so it is given up
    // here.
    if (!shown && hasFocus())
        clearFocus();
    setAccessibleName(shown ? tr("View %1 is locked").arg(m_portNumber)
                            : tr("View %1 is not locked").arg(m_portNumber));
    setAccessibleDescription(shown ? tr("Press to release the lock when the settings are saved") : QString());
    setToolTip(shown ? tr("Locked. Click to release the lock when you save.") : QString());
    update();
}
