#pragma once

#include "imainwindowmenu.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class MainWindowDialog;
class MainWindowDialogWidget;
class MainWindowMenu;
class QWidget;

// The entries of the main window's menu and the one dialog shown from it. A
// single entry opens its dialog at once, without a menu.
class MainWindowMenuController : public QObject, public IMainWindowMenu {
    Q_OBJECT
public:
    explicit MainWindowMenuController(QWidget *window);
    ~MainWindowMenuController() override;

    void addMenuItem(QString title, MainWindowDialogWidget *content) override;
    void clearMenu();
    void showMenu(QWidget *anchor);

    int entryCount() const { return int(m_entries.size()); }
    MainWindowMenu *menu() const;
    MainWindowDialog *dialog() const;
    // True while a dialog of this menu is on screen.
    bool isDialogShown() const;

public slots:
    void showDialog(int index);
    void closeDialog();

private:
    struct Entry {
        QString title;
        MainWindowDialogWidget *content;
    };

    std::vector<Entry> m_entries;
    QWidget *m_window;
    QWidget *m_anchor = nullptr;
    QPointer<MainWindowMenu> m_menu;
    QPointer<MainWindowDialog> m_dialog;
    QPointer<MainWindowDialogWidget> m_dialogContent;
};
