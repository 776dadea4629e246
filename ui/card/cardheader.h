#pragma once

#include <QWidget>

class ElidedLabel;
class QLabel;
class SecretButton;
class VisibleDevice;

// The top of a product card: the unit's name in orange, its model, the
// connection badge and its picture; Shift and a double-click on the top-right
// corner asks for the card's hidden details.
class CardHeader : public QWidget {
    Q_OBJECT
public:
    explicit CardHeader(VisibleDevice *device, QWidget *parent = nullptr);

    void setDevice(VisibleDevice *device);

    ElidedLabel *nameLabel() const { return m_name; }
    ElidedLabel *modelLabel() const { return m_model; }
    QLabel *badgeLabel() const { return m_badge; }
    QLabel *pictureLabel() const { return m_picture; }
    SecretButton *secretButton() const { return m_secret; }

signals:
    void showEasterEgg();

private:
    ElidedLabel *m_name;
    ElidedLabel *m_model;
    QLabel *m_badge;
    QLabel *m_picture;
    SecretButton *m_secret;
};
