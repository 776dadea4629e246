#pragma once

#include <QFrame>

// A dialog shown inside a window: a dark translucent veil over the whole
// window with a white rounded panel centred on it, following the window's size.
class AdminUtilityDialog : public QFrame {
    Q_OBJECT
public:
    explicit AdminUtilityDialog(QWidget *parent);

    // The panel that dialog builders fill before running layoutOverlay().
    QFrame *frame() const { return m_frame; }

    // Veil to the window's size, panel centred.
    void layoutOverlay();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *m_frame;
};
