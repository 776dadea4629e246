#pragma once

#include <QCheckBox>

// The check box of settings rows.
class SettingsCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit SettingsCheckBox(const QString &text, QWidget *parent = nullptr);
};
