#pragma once

#include <QString>

class MainWindowDialogWidget;

// Where a product family puts its own entries of the main window's menu.
class IMainWindowMenu {
public:
    virtual void addMenuItem(QString title, MainWindowDialogWidget *content) = 0;

protected:
    ~IMainWindowMenu() = default;
};
