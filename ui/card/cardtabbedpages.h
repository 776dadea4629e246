#pragma once

#include "tabbedwidgets.h"

class SettingsTab;

// The tabbed pages of a settings page; each page is a settings form, and the
// pages' combined status is the highest of theirs (0 unchanged, 1 changed,
// 2 invalid). A tab left while it holds invalid input shows an alert.
class CardTabbedPages : public TabbedWidgets {
    Q_OBJECT
public:
    explicit CardTabbedPages(const QColor &accent, QWidget *parent = nullptr);

    int status() const { return m_status; }
    SettingsTab *settingsTab(int index) const;

signals:
    void settingsStatusChanged();

public slots:
    void onButtonClicked(int index) override;
    void onPageStatusChange();

private:
    int m_status = 0;
};
