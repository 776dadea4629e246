#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QVariant>

// A frameless button drawn from pictures: normal, disabled, hover, a hover
// underlay, pressed and checked. It is exactly as large as its normal picture.
class FlatImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FlatImageButton(QWidget *parent = nullptr);
    FlatImageButton(const QPixmap &normal, QWidget *parent = nullptr);
    FlatImageButton(const QString &normalPath, QWidget *parent = nullptr);

    void setNormalPixmap(const QPixmap &pixmap);
    void setNormalPixmap(const QString &path);
    void setDisabledPixmap(const QPixmap &pixmap);
    void setDisabledPixmap(const QString &path);
    void setHoverPixmap(const QPixmap &pixmap);
    void setHoverPixmap(const QString &path);
    void setHoverUnderlayPixmap(const QPixmap &pixmap);
    void setHoverUnderlayPixmap(const QString &path);
    void setPressedPixmap(const QPixmap &pixmap);
    void setPressedPixmap(const QString &path);
    void setCheckedPixmap(const QPixmap &pixmap);
    void setCheckedPixmap(const QString &path);

    QPixmap normalPixmap() const { return m_normal; }

    void setUserValue(const QVariant &value) { m_userValue = value; }
    QVariant userValue() const { return m_userValue; }

    // Hovered: the pointer is over the button and the hover look is not suppressed.
    bool isHovered() const;
    // Shows the hover look without the pointer: the button is what Return
    // presses in the widget that has the keyboard focus.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The picture for the button's state, with or without the hover look.
    const QPixmap &pictureFor(bool hovered) const;

    QPixmap m_normal;
    QPixmap m_disabled;
    QPixmap m_hover;
    QPixmap m_hoverUnderlay;
    QPixmap m_pressed;
    QPixmap m_checked;
    bool m_hoverSuppressed = false;
    bool m_keyboardFocus = false;
    bool m_highlighted = false;
    QVariant m_userValue;
};
