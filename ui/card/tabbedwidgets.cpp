/*
 * Builds the tab row above the page stack and keeps the checked button and the shown page in step.
 * A page's stack index doubles as its button's group id, so pages have to be added through addPage
 * for a click to find them.
 */
#include "tabbedwidgets.h"

#include "cardseparatordark.h"
#include "tabbutton.h"
#include "tighthboxlayout.h"
#include "tightvboxlayout.h"

#include <QButtonGroup>
#include <QStackedWidget>

TabbedWidgets::TabbedWidgets(const QColor &accent, QWidget *parent)
    : QWidget(parent)
    , m_accent(accent)
    , m_tabRow(new TightHBoxLayout)
    , m_buttons(new QButtonGroup(this))
    , m_stack(new QStackedWidget(this))
{
    m_buttons->setExclusive(true);
    auto *layout = new TightVBoxLayout(this);
    m_tabRow->addStrut(26);
    m_tabRow->addSpacing(30);
    m_tabRow->addStretch();
    layout->addLayout(m_tabRow);
    layout->addWidget(new CardSeparatorDark(this));
    layout->addWidget(m_stack, 1);
    connect(m_buttons, &QButtonGroup::idClicked, this, &TabbedWidgets::onButtonClicked);
}

int TabbedWidgets::addPage(QWidget *page, const QString &title)
{
    const int index = m_stack->addWidget(page);
    auto *button = new TabButton(title, this);
    m_buttons->addButton(button, index);
    // Before the final stretch, each button followed by 15 pixels.
    const int at = m_tabRow->count() - 1;
    // The row starts with the strut, the 30-pixel gap and the stretch, so the first button goes in
    // at 2 and its gap at 3; the second button then goes in at 4, and the stretch stays last.
    m_tabRow->insertWidget(at, button);
    m_tabRow->insertSpacing(at + 1, 15);
    if (index == m_currentIndex) {
        button->setChecked(true);
        m_stack->setCurrentIndex(index);
    }
    return index;
}

int TabbedWidgets::count() const
{
    return m_stack->count();
}

QWidget *TabbedWidgets::page(int index) const
{
    return m_stack->widget(index);
}

TabButton *TabbedWidgets::tabButton(int index) const
{
    return qobject_cast<TabButton *>(m_buttons->button(index));
}

void TabbedWidgets::setCurrentTab(int index)
{
    if (index < 0 || index >= count())
        return;
    // Checking a button in code does not emit idClicked, so the page has to be switched by the
    // call below.
    if (QAbstractButton *button = m_buttons->button(index))
        button->setChecked(true);
    showPage(index);
}

void TabbedWidgets::showPage(int index)
{
    m_currentIndex = index;
    m_stack->setCurrentIndex(index);
}

void TabbedWidgets::onButtonClicked(int index)
{
    showPage(index);
}
