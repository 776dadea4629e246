/*
 * Switches between settings pages and combines their status. A tab's alert is raised in
 * onButtonClicked and cleared in onPageStatusChange, so input that turns invalid is not flagged
 * until a tab is clicked.
 */
#include "cardtabbedpages.h"

#include "settingstab.h"
#include "tabbutton.h"

CardTabbedPages::CardTabbedPages(const QColor &accent, QWidget *parent) : TabbedWidgets(accent, parent) {}

SettingsTab *CardTabbedPages::settingsTab(int index) const
{
    return qobject_cast<SettingsTab *>(page(index));
}

void CardTabbedPages::onButtonClicked(int index)
{
    const int previous = m_currentIndex;
    SettingsTab *leaving = settingsTab(previous);
    // Tested before the same-tab return, so clicking the current tab also flags its invalid input.
    if (leaving && leaving->status() == SettingsTab::Invalid) {
        if (TabButton *button = tabButton(previous))
            button->setAlert(true);
    }
    if (index == previous)
        return;
    if (leaving)
        leaving->tabLeft();
    showPage(index);
    if (SettingsTab *entered = settingsTab(index))
        entered->tabEntered();
}

void CardTabbedPages::onPageStatusChange()
{
    int combined = 0;
    for (int i = 0; i < count(); ++i) {
        SettingsTab *tab = settingsTab(i);
        const int status = tab ? tab->status() : 0;
        if (status != SettingsTab::Invalid) {
            if (TabButton *button = tabButton(i))
                button->setAlert(false);
        }
        // Pages with status 0, 2 and 1 give 2; a page that is no SettingsTab counts as 0.
        combined = qMax(combined, status);
    }
    if (combined != m_status) {
        m_status = combined;
        emit settingsStatusChanged();
    }
}
