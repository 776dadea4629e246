/*
 * Stacks the tabbed pages, a separator and the footer, and turns footer presses and keys into
 * saving, cancelling and closing. Status reports from the tabs pass through the tabbed pages to
 * the footer, where they decide whether Save is enabled. Enter and Escape work by clicking
 * buttons, so keys and mouse share one path and a disabled button blocks both. Closing itself is
 * left to whoever listens to closePage.
 */
#include "settingspage.h"

#include "cardfooter.h"
#include "cardpopupmenu.h"
#include "cardpushbutton.h"
#include "cardseparatordark.h"
#include "cardtabbedpages.h"
#include "flatimagebutton.h"
#include "palette.h"
#include "settingstab.h"
#include "tabbutton.h"
#include "tightvboxlayout.h"

#include <QKeyEvent>
#include <QPushButton>

SettingsPage::SettingsPage(QWidget *parent)
    : StatusPage(parent)
    , m_pages(new CardTabbedPages(Palette::Orange, this))
    , m_footer(new CardFooter(this))
{
    auto *layout = new TightVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(new CardSeparatorDark(this));
    layout->addWidget(m_footer);
    // The page's own slots are virtual, so a subclass that overrides one receives the signal
    // without connecting again.
    connect(m_pages, &CardTabbedPages::settingsStatusChanged, this, &SettingsPage::onTabSettingsStatusChange);
    connect(m_footer, &CardFooter::cancelPressed, this, &SettingsPage::onCancelPressed);
    connect(m_footer, &CardFooter::savePressed, this, &SettingsPage::onSavePressed);
    connect(m_footer, &CardFooter::menuOptionPressed, this, &SettingsPage::menuOptionPressed);
}

int SettingsPage::addTab(QWidget *tab, const QString &title)
{
    if (auto *settingsTab = qobject_cast<SettingsTab *>(tab))
        connect(settingsTab, &SettingsTab::settingsStatusChanged, m_pages, &CardTabbedPages::onPageStatusChange);
    const int index = m_pages->addPage(tab, title);
    // A new tab may start out invalid, so the pages are told at once instead of waiting for its
    // first change.
    m_pages->onPageStatusChange();
    updateTabOrder();
    return index;
}

namespace {
// The controls under `widget` that Tab stops at, in the order they were made,
// which is the reading order of the forms.
void collectTabStops(QWidget *widget, QList<QWidget *> &out)
{
    for (QObject *child : widget->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // A child window, such as a dialog or popup, has a focus chain of its own.
        if (!w || w->isWindow())
            continue;
        // A control is listed before its children. Hidden and disabled ones are taken too, since
        // either state can change later.
        if (w->focusPolicy() & Qt::TabFocus)
            out << w;
        collectTabStops(w, out);
    }
}
} // namespace

void SettingsPage::updateTabOrder()
{
    // Reading order: the tab row, the fields of the pages, then the footer.
    QList<QWidget *> order;
    for (int i = 0; i < m_pages->count(); ++i)
        order << m_pages->tabButton(i);
    for (int i = 0; i < m_pages->count(); ++i)
        collectTabStops(m_pages->page(i), order);
    order << m_footer->settingsButton() << m_footer->cancelButton() << m_footer->saveButton();
    // Linking neighbours from front to back builds one chain: for a, b, c it sets a to b, then b
    // to c.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void SettingsPage::addMenuOption(const QString &text, int tag)
{
    m_footer->menu()->addTaggedAction(text, tag);
}

int SettingsPage::currentTab() const
{
    return m_pages->currentIndex();
}

void SettingsPage::setCurrentTab(int index)
{
    m_pages->setCurrentTab(index);
}

void SettingsPage::onTabSettingsStatusChange()
{
    // Invalid is the one status that blocks Save; Cancel is enabled after every report, valid or
    // not.
    m_footer->setSaveEnabled(m_pages->status() != SettingsTab::Invalid);
    m_footer->cancelButton()->setEnabled(true);
}

void SettingsPage::onCancelPressed()
{
    cancelSettings();
    emit closePage();
}

void SettingsPage::onSavePressed()
{
    // A line edit being edited finishes its edit before the values are read.
    m_footer->setFocus(Qt::OtherFocusReason);
    // Saving comes before closePage, because a listener may close the card and the page with it.
    saveSettings();
    emit closePage();
}

void SettingsPage::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a focused push button presses that button; anywhere else it saves.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled()) {
            button->click();
        } else if (m_footer->saveButton()->isEnabled())
            m_footer->saveButton()->click();
        // Accepted even when Save is disabled, so the key does not travel on to the parent
        // widgets.
        event->accept();
        return;
    case Qt::Key_Escape:
        if (m_footer->cancelButton()->isEnabled())
            m_footer->cancelButton()->click();
        event->accept();
        return;
    default:
        StatusPage::keyPressEvent(event);
    }
}
