#pragma once

#include <QPushButton>

// The dark push button of the main window, 114 x 28.
class LauncherPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit LauncherPushButton(const QString &text, QWidget *parent = nullptr);
};
