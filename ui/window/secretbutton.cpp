/*
 * Turns a double-click with Shift held into a signal and leaves the others to the parent widget.
 */
#include "secretbutton.h"

#include <QMouseEvent>

SecretButton::SecretButton(QWidget *parent) : QWidget(parent)
{
    setFixedSize(20, 20);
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
