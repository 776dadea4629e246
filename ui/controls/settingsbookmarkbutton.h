#pragma once

#include <QPushButton>

class QLabel;

// The "Jump to" button: a light button with a drop-down arrow.
class SettingsBookmarkButton : public QPushButton {
    Q_OBJECT
public:
    explicit SettingsBookmarkButton(const QString &text, QWidget *parent = nullptr);

private:
    QLabel *m_arrow;
};
