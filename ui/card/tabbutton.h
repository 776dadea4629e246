#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A tab of a card's tab row: its title, underlined in orange when it is the
// current tab, with an alert picture when the user left it holding invalid input.
class TabButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabButton(const QString &title, QWidget *parent = nullptr);

    QRect textRect() const { return m_textRect; }
    bool isAlert() const { return m_alert; }
    void setAlert(bool alert);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Left and Right choose the neighbouring tab (the row is one Tab stop).
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect m_textRect;
    QPixmap m_alertPicture;
    bool m_alert = false;
};
