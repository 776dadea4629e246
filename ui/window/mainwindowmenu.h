#pragma once

#include <QMenu>
#include <QStringList>

class QSignalMapper;

// The pop-up menu of the footer's menu button: one entry per dialog.
class MainWindowMenu : public QMenu {
    Q_OBJECT
public:
    MainWindowMenu(const QStringList &titles, QWidget *parent = nullptr);

signals:
    void menuOptionPressed(int index);

private:
    QSignalMapper *m_mapper;
};
