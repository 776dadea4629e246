#pragma once

#include <QFrame>

class FlatImageButton;
class SecretButton;

// The footer's left corner: the menu button and the hidden build-details patch.
class FooterLeftRegion : public QFrame {
    Q_OBJECT
public:
    explicit FooterLeftRegion(QWidget *parent = nullptr);

    FlatImageButton *menuButton() const { return m_menuButton; }
    SecretButton *secretButton() const { return m_secretButton; }

signals:
    void menuButtonClicked();
    void easterEggClicked();

private:
    FlatImageButton *m_menuButton;
    SecretButton *m_secretButton;
};
