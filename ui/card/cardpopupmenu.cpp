/*
 * Builds a styled menu whose entries report an integer tag. addTaggedAction stores the tag in the
 * action's data, for lookup by actionForTag, and in the signal mapper, which turns a click into
 * menuOptionPressed. Checkable entries share one exclusive group, so checking one unchecks the one
 * before.
 */
#include "cardpopupmenu.h"

#include "embeddedfonts.h"
#include "fontstyle.h"
#include "palette.h"

#include <QActionGroup>
#include <QSignalMapper>

using namespace Palette;

CardPopupMenu::CardPopupMenu(QWidget *parent)
    : QMenu(parent)
    , m_mapper(new QSignalMapper(this))
    , m_group(new QActionGroup(this))
{
    EmbeddedFonts::initResources(); // the style sheet names the tick picture
    setFont(fontForStyle(Regular13));
    setStyleSheet(QStringLiteral("QMenu {\tbackground-color: white;\tborder: 0px transparent; border-radius: "
                                 "8px;\tmargin-top, margin-bottom: 11px; margin-left, margin-right: 0px;}"
                                 "QMenu:item {\tbackground-color: white;\tcolor: %1;\tpadding-left: 25px; "
                                 "padding-right: 25px; padding-top: 1px; padding-bottom: 1px;}"
                                 "QMenu:item:selected {\tbackground-color: %2;}"
                                 "QMenu::indicator:checked {\timage: url(\":/Tick\");}")
                      .arg(hexString(Grey71), hexString(Grey208)));
    m_group->setExclusive(true);
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CardPopupMenu::menuOptionPressed);
}

QAction *CardPopupMenu::addTaggedAction(const QString &text, int tag, bool checkable)
{
    QAction *action = addAction(text);
    action->setData(tag);
    action->setCheckable(checkable);
    if (checkable)
        m_group->addAction(action);
    m_mapper->setMapping(action, tag);
    // The overload without arguments finds the mapping by the sending action.
    connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
    return action;
}

void CardPopupMenu::checkAction(int tag)
{
    // A tag that no entry has changes nothing.
    if (QAction *action = actionForTag(tag)) {
        // An action that is not checkable ignores setChecked, so this comes first. Joining the
        // group before the check lets the group uncheck the former choice.
        action->setCheckable(true);
        if (!m_group->actions().contains(action))
            m_group->addAction(action);
        // This emits toggled, not triggered, so menuOptionPressed is not sent for a check made by
        // code.
        action->setChecked(true);
    }
}

QAction *CardPopupMenu::actionForTag(int tag) const
{
    for (QAction *action : actions()) {
        if (action->data().toInt() == tag)
            return action;
    }
    return nullptr;
}
