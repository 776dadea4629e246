#pragma once

#include "flatimagebutton.h"

// The lock mark of a view row: drawn only while the port is locked and the
// mark still answers clicks. A click asks for the lock's release (on Save);
// after that the mark is gone until the unit reports the lock again.
class PortLockButton : public FlatImageButton {
    Q_OBJECT
public:
    explicit PortLockButton(QWidget *parent = nullptr);

    bool isClickable() const { return m_clickable; }
    void setClickable(bool clickable);
    // The 1-based view number, for the names screen readers announce.
    void setPortNumber(int number);
    bool isReleaseRequested() const { return m_releaseRequested; }
    void setReleaseRequested(bool requested) { m_releaseRequested = requested; }

    // Checked and clickable: the mark is visible and can be clicked.
    bool isMarkShown() const { return isChecked() && m_clickable; }

signals:
    void enabledClick();

public slots:
    void onClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    void updateAccessibility();

    int m_portNumber = 0;
    bool m_clickable = false;
    bool m_releaseRequested = false;
};
