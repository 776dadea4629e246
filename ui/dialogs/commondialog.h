#pragma once

#include "adminutilitydialog.h"

class BusyButton;
class CardPushButton;
class QLabel;
class QProgressBar;

// The overlay for questions, notices, progress and waiting. The owner picks
// the texts and a mode, then shows (and later deletes) the dialog.
class CommonDialog : public AdminUtilityDialog {
    Q_OBJECT
public:
    explicit CommonDialog(QWidget *parent);

    void setTitleAndMessage(const QString &title, const QString &message);
    void setSingleMessage(const QString &text);
    void showYesNo(const QString &noText, const QString &yesText);
    void showClose(const QString &text);
    void showProgress();
    void showBusy();

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *singleLineLabel() const { return m_singleLine; }
    QLabel *percentLabel() const { return m_percent; }
    CardPushButton *noButton() const { return m_no; }
    CardPushButton *yesButton() const { return m_yes; }
    CardPushButton *closeButton() const { return m_close; }
    QProgressBar *progressBar() const { return m_progress; }
    BusyButton *busyButton() const { return m_busy; }
    bool isIndeterminate() const { return m_indeterminate; }

public slots:
    // Percent done, or below 0 when it is not known (a running indicator).
    void setProgress(int percent);

signals:
    void yesClicked();
    void noClicked();
    void closeClicked();

private:
    // Places the buttons and progress `extra` pixels lower, in a panel as much taller.
    void placeBelowMessage(int extra);

    QLabel *m_title;
    QLabel *m_message;
    QLabel *m_singleLine;
    QLabel *m_percent;
    CardPushButton *m_no;
    CardPushButton *m_yes;
    CardPushButton *m_close;
    QProgressBar *m_progress;
    BusyButton *m_busy;
    bool m_indeterminate = false;
};
