/*
 * Holds a 560 by 1 line between two equal stretches, so it stays centred as the form widens.
 */
#include "cardseparatordarkmiddle.h"

#include "cardseparatordark.h"
#include "tighthboxlayout.h"

CardSeparatorDarkMiddle::CardSeparatorDarkMiddle(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    auto *line = new CardSeparatorDark(this);
    line->setFixedSize(560, 1);
    auto *layout = new TightHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(line);
    layout->addStretch();
}
