#pragma once

#include "fontstyle.h"

#include <QColor>
#include <QLabel>

// A plain label in one text style and colour; disabled, the colour shows at alpha 100.
class StyledLabel : public QLabel {
    Q_OBJECT
public:
    StyledLabel(const QString &text, int fontStyle, const QColor &colour, QWidget *parent = nullptr);
    explicit StyledLabel(int fontStyle, const QColor &colour, QWidget *parent = nullptr);

    // Gives any widget the styled-label palette and font.
    static void applyStyle(QWidget *widget, int fontStyle, const QColor &colour);
    // Sets the window-text colour in every group, and the disabled group's own colour.
    static void setTextColours(QWidget *widget, const QColor &colour, const QColor &disabledColour);
};
