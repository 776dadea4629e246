#pragma once
// For tests of screens in other languages: which labels and buttons of a
// widget cannot show their whole text in the room they have.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

// Every label and button of `widget` shows its whole text in its own area.
inline QStringList clippedTexts(QWidget *widget)
{
    QStringList clipped;
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(widget) || button->text().isEmpty())
            continue;
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 8;
        if (needed > button->width())
            clipped << QStringLiteral("button \"%1\" needs %2 px, has %3")
                           .arg(button->text())
                           .arg(needed)
                           .arg(button->width());
    }
    for (QLabel *label : widget->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(widget) || label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect used = label->fontMetrics().boundingRect(room, flags, label->text());
        if (used.width() > room.width() || used.height() > room.height())
            clipped << QStringLiteral("label \"%1\" needs %2x%3 px, has %4x%5")
                           .arg(label->text())
                           .arg(used.width())
                           .arg(used.height())
                           .arg(room.width())
                           .arg(room.height());
    }
    return clipped;
}
