/*
 * Fixes the colour to Grey208 and leaves the drawing to CardSeparator.
 */
#include "cardseparatordark.h"

#include "palette.h"

CardSeparatorDark::CardSeparatorDark(QWidget *parent) : CardSeparator(Palette::Grey208, parent) {}
