#pragma once

#include "cardseparator.h"

// The separator between a card's tab row, its pages and its footer.
class CardSeparatorDark : public CardSeparator {
    Q_OBJECT
public:
    explicit CardSeparatorDark(QWidget *parent = nullptr);
};
