/*
 * Turns a double-click with Shift held into secretClick(); other double-clicks are ignored and so
 * go to the parent.
 */
#include "secretbutton.h"

#include <QMouseEvent>

SecretButton::SecretButton(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(20, 20);
    setFocusPolicy(Qt::NoFocus);
}

void SecretButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->modifiers() & Qt::ShiftModifier) {
        event->accept();
        emit secretClick();
        return;
    }
    event->ignore();
}
