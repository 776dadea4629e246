#pragma once

#include "flatimagebutton.h"

#include <QTimer>

// The busy animation: twelve frames every 1.2 s while busy and visible; under
// the pointer it shows a close picture, and a press is the owner's cancel.
class BusyButton : public FlatImageButton {
    Q_OBJECT
public:
    explicit BusyButton(QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    bool isAnimating() const { return m_timer.isActive(); }
    int frame() const { return m_frame; }

public slots:
    void updatePixmap();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
    bool m_busy = false;
};
