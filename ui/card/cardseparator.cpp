/*
 * Paints its line as a style sheet background, which a QWidget subclass shows only with
 * WA_StyledBackground set.
 */
#include "cardseparator.h"

#include "palette.h"

CardSeparator::CardSeparator(const QColor &colour, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget { background: %1; }").arg(Palette::hexString(colour)));
}
