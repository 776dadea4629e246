#pragma once

#include <QWidget>

// A dark separator 560 pixels long, centred: it parts sections inside a form.
class CardSeparatorDarkMiddle : public QWidget {
    Q_OBJECT
public:
    explicit CardSeparatorDarkMiddle(QWidget *parent = nullptr);
};
