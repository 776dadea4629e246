#pragma once

#include "statuspage.h"

class CardFooter;
class CardTabbedPages;

// The page of a card that holds the settings tabs and the footer. Save is
// enabled unless a tab holds invalid input; Enter saves and Escape cancels.
class SettingsPage : public StatusPage {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    virtual int addTab(QWidget *tab, const QString &title);

    void addMenuOption(const QString &text, int tag);
    int currentTab() const;
    void setCurrentTab(int index);

    CardTabbedPages *tabbedPages() const { return m_pages; }
    CardFooter *footer() const { return m_footer; }

signals:
    void closePage();
    void menuOptionPressed(int tag);

public slots:
    virtual void onTabSettingsStatusChange();
    virtual void onCancelPressed();
    virtual void onSavePressed();

protected:
    virtual void saveSettings() {}
    virtual void cancelSettings() {}
    virtual void settingsPageReserved() {}

    void keyPressEvent(QKeyEvent *event) override;
    // Puts Tab in reading order: tab row, fields, footer.
    void updateTabOrder();

private:
    CardTabbedPages *m_pages;
    CardFooter *m_footer;
};
