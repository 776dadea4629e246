#pragma once

#include <QColor>
#include <QWidget>

// A one-pixel line across a card in one colour.
class CardSeparator : public QWidget {
    Q_OBJECT
public:
    explicit CardSeparator(const QColor &colour, QWidget *parent = nullptr);
};
