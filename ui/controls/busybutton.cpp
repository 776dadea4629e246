/*
 * Swaps the button's normal picture on a timer that runs only while the button is both busy and
 * visible; setBusy() and the show and hide events each start or stop it.
 */
#include "busybutton.h"

namespace {
const int kFrameCount = 12;
const int kFrameIntervalMs = 100;

QString framePath(int frame)
{
    return QStringLiteral(":/Busy_Frame_%1").arg(frame);
}
} // namespace

BusyButton::BusyButton(QWidget *parent) : FlatImageButton(framePath(1), parent)
{
    setHoverPixmap(QStringLiteral(":/Busy_Close"));
    m_timer.setInterval(kFrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &BusyButton::updatePixmap);
}

void BusyButton::updatePixmap()
{
    ++m_frame;
    setNormalPixmap(framePath(m_frame));
    // The first tick shows frame 1, the twelfth shows frame 12 and resets to 0, so the thirteenth
    // shows frame 1 again.
    if (m_frame >= kFrameCount)
        m_frame = 0;
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    if (busy && isVisible())
        m_timer.start();
    else
        m_timer.stop();
}

void BusyButton::showEvent(QShowEvent *event)
{
    FlatImageButton::showEvent(event);
    if (m_busy)
        m_timer.start();
}

void BusyButton::hideEvent(QHideEvent *event)
{
    FlatImageButton::hideEvent(event);
    m_timer.stop();
}
