#pragma once
// For tests of screens in other languages: which labels and buttons of a
// widget cannot show their whole text in the room they have.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>
#include <QtMath>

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
        QRect used;
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich) {
            // Laid out as the label lays it out: tags take no room, <br/> breaks.
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            if (label->wordWrap())
                document.setTextWidth(room.width());
            used = QRect(0, 0, qCeil(document.idealWidth()), qCeil(document.size().height()));
        } else {
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            used = label->fontMetrics().boundingRect(room, flags, label->text());
        }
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
