#pragma once

#include "styledlabel.h"

// The value text of a settings row.
class SettingsLabel : public StyledLabel {
    Q_OBJECT
public:
    explicit SettingsLabel(const QString &text, QWidget *parent = nullptr);
};
