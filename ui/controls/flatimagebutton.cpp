#include "flatimagebutton.h"

#include "pixmaps.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

FlatImageButton::FlatImageButton(QWidget *parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover, false);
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
    return QAbstractButton::event(event);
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
    const bool hovered = isHovered() || m_highlighted || (m_keyboardFocus && hasFocus());
    if (hovered && !m_hoverUnderlay.isNull())
        painter.drawPixmap(0, 0, m_hoverUnderlay);
    if (!m_pressed.isNull() && isDown())
        painter.drawPixmap(0, 0, m_pressed);
    else if (!m_hover.isNull() && hovered)
        painter.drawPixmap(0, 0, m_hover);
    else if (!m_checked.isNull() && isChecked())
        painter.drawPixmap(0, 0, m_checked);
    else if (!m_normal.isNull())
        painter.drawPixmap(0, 0, m_normal);
}
