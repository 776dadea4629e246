#pragma once

#include <QLineEdit>

class QLabel;

// The line edit of settings rows, with a status icon at its right end: an
// alert while the text is not acceptable, a tick while it is and the edit has focus.
class SettingsLineEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class StatusMode { None, Ok, Alert };

    explicit SettingsLineEdit(QWidget *parent = nullptr);

    void setStatusIconEnabled(bool enabled);
    bool isStatusIconEnabled() const { return m_statusIconEnabled; }
    // With the status icon off, still mark text that cannot be saved (an
    // emptied name or label), without the tick.
    void setAlertWhenUnacceptable(bool alert);
    StatusMode statusMode() const { return m_mode; }

public slots:
    void updateStatusIcon();
    void onReturnPressed();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMode(StatusMode mode);

    QLabel *m_icon;
    bool m_statusIconEnabled = true;
    bool m_alertWhenUnacceptable = false;
    StatusMode m_mode = StatusMode::None;
};
