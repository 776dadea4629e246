/*
 * Makes one action per title and reports the chosen one by its position in titles, which the
 * signal mapper keeps for each action.
 */
#include "mainwindowmenu.h"

#include "fontstyle.h"
#include "menustyle.h"
#include "palette.h"

#include <QSignalMapper>

MainWindowMenu::MainWindowMenu(const QStringList &titles, QWidget *parent)
    : QMenu(parent)
    , m_mapper(new QSignalMapper(this))
{
    setStyleSheet(MenuStyle::mainWindowMenuStyleSheet(Palette::Grey71, Palette::Grey208));
    setFont(fontForStyle(Regular15));
    for (int i = 0; i < titles.size(); ++i) {
        QAction *action = addAction(titles.at(i));
        // qOverload<>() picks the map() without arguments, which finds the action by its sender.
        connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
        m_mapper->setMapping(action, i);
    }
    connect(m_mapper, &QSignalMapper::mappedInt, this, &MainWindowMenu::menuOptionPressed);
}
