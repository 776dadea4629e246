#pragma once

#include <QComboBox>

// The combo box of settings rows. It never takes keyboard focus from the
// form, and a wheel turned over it scrolls the form unless it has focus.
class SettingsComboBox : public QComboBox {
    Q_OBJECT
public:
    SettingsComboBox(QWidget *parent, int width);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
