/*
 * Draws a button from up to six pictures, choosing one at each repaint from the enabled, pressed,
 * hovered, focused and checked state. event() keeps the hover and focus flags up to date and asks
 * for repaints; paintEvent() combines them with setHighlighted() and lets pictureFor() pick.
 * Pictures that were not set are null and are passed over. The normal picture is the last resort
 * and also fixes the button's size.
 */
#include "flatimagebutton.h"

#include "palette.h"
#include "pixmaps.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

FlatImageButton::FlatImageButton(QWidget *parent) : QAbstractButton(parent)
{
    // Qt then does no hover repainting of its own; event() requests it, and only when a hover
    // picture or underlay is set.
    setAttribute(Qt::WA_Hover, false);
    // Neither Tab nor a click focuses the button until its owner sets another policy, so the
    // keyboard look stays unused by default.
    setFocusPolicy(Qt::NoFocus);
}

FlatImageButton::FlatImageButton(const QPixmap &normal, QWidget *parent) : FlatImageButton(parent)
{
    setNormalPixmap(normal);
}

FlatImageButton::FlatImageButton(const QString &normalPath, QWidget *parent)
    : FlatImageButton(Pixmaps::load(normalPath), parent)
{
}

void FlatImageButton::setNormalPixmap(const QPixmap &pixmap)
{
    m_normal = pixmap;
    // Each change of the normal picture also resizes the button, so pictures swapped in turn
    // should share one logical size to keep the layout still.
    setFixedSize(Pixmaps::logicalSize(pixmap));
    update();
}

void FlatImageButton::setNormalPixmap(const QString &path)
{
    setNormalPixmap(Pixmaps::load(path));
}

void FlatImageButton::setDisabledPixmap(const QPixmap &pixmap)
{
    m_disabled = pixmap;
    update();
}

void FlatImageButton::setDisabledPixmap(const QString &path)
{
    setDisabledPixmap(Pixmaps::load(path));
}
void FlatImageButton::setHoverPixmap(const QPixmap &pixmap)
{
    m_hover = pixmap;
}
void FlatImageButton::setHoverPixmap(const QString &path)
{
    m_hover = Pixmaps::load(path);
}
void FlatImageButton::setHoverUnderlayPixmap(const QPixmap &pixmap)
{
    m_hoverUnderlay = pixmap;
}
void FlatImageButton::setHoverUnderlayPixmap(const QString &path)
{
    m_hoverUnderlay = Pixmaps::load(path);
}
void FlatImageButton::setPressedPixmap(const QPixmap &pixmap)
{
    m_pressed = pixmap;
}
void FlatImageButton::setPressedPixmap(const QString &path)
{
    m_pressed = Pixmaps::load(path);
}
void FlatImageButton::setCheckedPixmap(const QPixmap &pixmap)
{
    m_checked = pixmap;
}
void FlatImageButton::setCheckedPixmap(const QString &path)
{
    m_checked = Pixmaps::load(path);
}

bool FlatImageButton::isHovered() const
{
    // underMouse() can stay true across a window switch, hence the separate flag that the next
    // Enter or Leave clears.
    return underMouse() && !m_hoverSuppressed;
}

QSize FlatImageButton::sizeHint() const
{
    return Pixmaps::logicalSize(m_normal);
}

void FlatImageButton::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

bool FlatImageButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        m_hoverSuppressed = false;
        if (!m_hover.isNull() || !m_hoverUnderlay.isNull())
            update();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // After a window switch the hover look waits for the pointer to leave and come back.
        m_hoverSuppressed = true;
        break;
    case QEvent::FocusIn: {
        // Focus reached from the keyboard shows like the pointer over the button.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus gained by a click or from code leaves the flag false, so the button then shows no
        // focus look.
        m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        update();
        break;
    }
    case QEvent::FocusOut:
        m_keyboardFocus = false;
        update();
        break;
    default:
        break;
    }
    // The cases above only take notes; the base class must still receive every event, or painting,
    // clicks and keys would stop working.
    return QAbstractButton::event(event);
}

void FlatImageButton::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter press the focused button, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The keypad's Enter carries KeypadModifier, which the test masks out; Return with Ctrl,
        // Shift or Alt goes on to the base class.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FlatImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!isEnabled()) {
        const QPixmap &picture = m_disabled.isNull() ? m_normal : m_disabled;
        if (!picture.isNull())
            painter.drawPixmap(0, 0, picture);
        return;
    }
    // A highlight set by the owner counts even while the pointer's hover look is suppressed.
    const bool pointed = isHovered() || m_highlighted;
    const bool keyboardFocus = m_keyboardFocus && hasFocus();
    const bool hovered = pointed || keyboardFocus;
    if (hovered && !m_hoverUnderlay.isNull())
        painter.drawPixmap(0, 0, m_hoverUnderlay);
    const QPixmap &picture = pictureFor(hovered);
    if (picture.isNull())
        return;
    // Where the focus changes nothing (a chosen button whose picture is
    // already the bright one), the picture turns orange to show where the
    // keyboard is.
    if (keyboardFocus && !pointed && m_hoverUnderlay.isNull() && picture.cacheKey() == pictureFor(false).cacheKey()) {
        // The cache keys match when the same pixmap was set for both looks, as a plain
        // ImageGroupButton does for normal, hover and checked. The tint goes onto a copy, so the
        // stored picture keeps its colours.
        QPixmap tinted(picture.size());
        tinted.setDevicePixelRatio(picture.devicePixelRatio());
        tinted.fill(Qt::transparent);
        QPainter tint(&tinted);
        tint.drawPixmap(0, 0, picture);
        // SourceIn keeps the alpha already painted and replaces the colour, so only the picture's
        // shape turns orange and its transparent parts stay clear.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), Palette::Orange);
        // The painter has to let go of the copy before the copy itself is drawn.
        tint.end();
        painter.drawPixmap(0, 0, tinted);
        return;
    }
    painter.drawPixmap(0, 0, picture);
}

// The order of the tests is the priority: pressed, hover, checked, normal. A checked button under
// the pointer therefore shows its hover picture if it has one. The result refers to a member, so
// it is valid only until that picture is replaced.
const QPixmap &FlatImageButton::pictureFor(bool hovered) const
{
    if (!m_pressed.isNull() && isDown())
        return m_pressed;
    if (!m_hover.isNull() && hovered)
        return m_hover;
    if (!m_checked.isNull() && isChecked())
        return m_checked;
    return m_normal;
}
