#include "mainwindowmenucontroller.h"

#include "mainwindowdialog.h"
#include "mainwindowdialogwidget.h"
#include "mainwindowmenu.h"

MainWindowMenuController::MainWindowMenuController(QWidget *window) : QObject(window), m_window(window) {}

MainWindowMenuController::~MainWindowMenuController()
{
    // A content framed by the dialog belongs to its owner, not to the dialog.
    if (m_dialogContent && m_dialog && m_dialogContent->parent() != nullptr)
        m_dialogContent->setParent(nullptr);
}

void MainWindowMenuController::addMenuItem(QString title, MainWindowDialogWidget *content)
{
    m_entries.push_back({title, content});
    connect(content, &MainWindowDialogWidget::closePressed, this, &MainWindowMenuController::closeDialog,
            Qt::UniqueConnection);
}

void MainWindowMenuController::clearMenu()
{
    m_entries.clear();
    delete m_menu.data();
}

void MainWindowMenuController::showMenu(QWidget *anchor)
{
    m_anchor = anchor;
    if (m_entries.empty())
        return;
    if (m_entries.size() == 1) {
        showDialog(0);
        return;
    }
    QStringList titles;
    for (const Entry &entry : m_entries)
        titles << entry.title;
    m_menu = new MainWindowMenu(titles, m_window);
    connect(m_menu, &MainWindowMenu::menuOptionPressed, this, &MainWindowMenuController::showDialog);
    // The style sheet sets the final size, so polish before measuring.
    m_menu->ensurePolished();
    const QSize size = m_menu->sizeHint();
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, 0)) : m_window->mapToGlobal(QPoint(0, 0));
    m_menu->popup(at + QPoint(0, -10 - size.height()));
}

void MainWindowMenuController::showDialog(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    // One dialog at a time: a dialog still framing a content gives it up first.
    if (m_dialog && m_dialogContent)
        closeDialog();
    const Entry &entry = m_entries[size_t(index)];
    m_dialogContent = entry.content;
    entry.content->prepareToShow();
    m_dialog = new MainWindowDialog(entry.title, entry.content, m_window);
}

void MainWindowMenuController::closeDialog()
{
    if (m_dialogContent) {
        m_dialogContent->hide();
        m_dialogContent->setParent(nullptr);
    }
    if (m_dialog) {
        m_dialog->hide();
        // Hidden dialogs are of no further use; the next showDialog makes a new one.
        m_dialog->deleteLater();
    }
    m_dialog = nullptr;
}

bool MainWindowMenuController::isDialogShown() const
{
    return m_dialog && m_dialog->isVisible();
}

MainWindowMenu *MainWindowMenuController::menu() const
{
    return m_menu;
}

MainWindowDialog *MainWindowMenuController::dialog() const
{
    return m_dialog;
}
