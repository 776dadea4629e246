/*
 * Colours text through the widget's palette instead of a style sheet. The helpers act on the
 * widget passed in, not on the label itself.
 */
#include "styledlabel.h"

#include "palette.h"

#include <QPalette>

StyledLabel::StyledLabel(const QString &text, int fontStyle, const QColor &colour, QWidget *parent)
    : QLabel(text, parent)
{
    applyStyle(this, fontStyle, colour);
}

StyledLabel::StyledLabel(int fontStyle, const QColor &colour, QWidget *parent)
    : StyledLabel(QString(), fontStyle, colour, parent)
{
}

void StyledLabel::applyStyle(QWidget *widget, int fontStyle, const QColor &colour)
{
    // Disabled text keeps the same colour at alpha 100 of 255.
    setTextColours(widget, colour, Palette::withAlpha(colour, 100));
    widget->setFont(fontForStyle(fontStyle));
}

void StyledLabel::setTextColours(QWidget *widget, const QColor &colour, const QColor &disabledColour)
{
    QPalette palette = widget->palette();
    // This call sets the colour for every state group, so the disabled shade must follow it or it
    // would be overwritten.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledColour);
    widget->setPalette(palette);
}
