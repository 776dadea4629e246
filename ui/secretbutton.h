#pragma once

#include <QWidget>

// An invisible corner that reports a double-click made while Shift is held,
// and ignores every other input: the hidden way to the build details.
class SecretButton : public QWidget
{
    Q_OBJECT
public:
    explicit SecretButton(QWidget *parent = nullptr);

signals:
    void secretClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
