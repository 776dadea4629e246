#pragma once

#include "adminutilitydialog.h"

class MainWindowDialogWidget;
class StyledLabel;

// One dialog of the main window's menu, an overlay over the whole window:
// a title band, a rule and the entry's content.
class MainWindowDialog : public AdminUtilityDialog {
    Q_OBJECT
public:
    MainWindowDialog(const QString &title, MainWindowDialogWidget *content, QWidget *window);

    StyledLabel *titleLabel() const { return m_title; }
    MainWindowDialogWidget *content() const { return m_content; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Shift+Tab go round the dialog's controls, never behind the veil.
    bool focusNextPrevChild(bool next) override;

private:
    StyledLabel *m_title;
    MainWindowDialogWidget *m_content;
};
