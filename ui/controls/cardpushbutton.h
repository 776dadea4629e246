#pragma once

#include <QPushButton>

// The light push button of cards and dialogs, 114 x 25.
class CardPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit CardPushButton(const QString &text, QWidget *parent = nullptr);
};
