#pragma once

#include <QWidget>

// An invisible patch of the footer: a double-click with Shift held is the only
// way to the build details; every other input passes through unnoticed.
class SecretButton : public QWidget {
    Q_OBJECT
public:
    explicit SecretButton(QWidget *parent = nullptr);

signals:
    void secretClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
