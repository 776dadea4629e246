#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

// The title band at the top of the window: "Tessary Setup" over a dark
// gradient, the logo at the right.
class WindowHeader : public QWidget {
    Q_OBJECT
public:
    explicit WindowHeader(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QRect textRect() const { return m_textRect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QPixmap m_logo;
    QRect m_textRect;
};
