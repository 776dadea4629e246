#pragma once

#include <QRadioButton>

// The radio button of settings rows.
class SettingsRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit SettingsRadioButton(const QString &text, QWidget *parent = nullptr);
};
