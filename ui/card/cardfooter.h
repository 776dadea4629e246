#pragma once

#include <QFrame>

class CardPopupMenu;
class CardPushButton;
class FlatImageButton;

// The bottom of a settings page: the settings (menu) button at the left,
// Cancel and Save at the right.
class CardFooter : public QFrame {
    Q_OBJECT
public:
    explicit CardFooter(QWidget *parent = nullptr);

    void setSaveEnabled(bool enabled);
    void setMenuButtonVisible(bool visible);

    FlatImageButton *settingsButton() const { return m_settings; }
    CardPopupMenu *menu() const { return m_menu; }
    CardPushButton *cancelButton() const { return m_cancel; }
    CardPushButton *saveButton() const { return m_save; }

signals:
    void menuOptionPressed(int tag);
    void cancelPressed();
    void savePressed();

public slots:
    void onSettingsPressed();

private:
    FlatImageButton *m_settings;
    CardPopupMenu *m_menu;
    CardPushButton *m_cancel;
    CardPushButton *m_save;
};
