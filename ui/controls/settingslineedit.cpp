/*
 * Shows the validation state of a line edit through an icon laid over its right end. Text changes
 * and the two setters run updateStatusIcon, which picks a mode from the flags, the acceptability
 * of the text and the focus; showMode then stores that mode and draws it. The slot is public, so
 * it can also be run after changes not watched here, such as a new validator.
 */
#include "settingslineedit.h"

#include "fontstyle.h"
#include "lineeditstyle.h"
#include "pixmaps.h"

#include <QLabel>

SettingsLineEdit::SettingsLineEdit(QWidget *parent) : QLineEdit(parent), m_icon(new QLabel(this))
{
    LineEditStyle::apply(this, 3);
    setFont(fontForStyle(Regular12));
    setFixedHeight(27);
    m_icon->setFixedSize(17, 17);
    m_icon->setStyleSheet(QStringLiteral("QLabel { background: none; }"));
    m_icon->hide();
    connect(this, &QLineEdit::returnPressed, this, &SettingsLineEdit::onReturnPressed);
    // textChanged also fires for text set by the program, so the icon follows that as well as
    // typing.
    connect(this, &QLineEdit::textChanged, this, &SettingsLineEdit::updateStatusIcon);
}

void SettingsLineEdit::setStatusIconEnabled(bool enabled)
{
    m_statusIconEnabled = enabled;
    updateStatusIcon();
}

void SettingsLineEdit::setAlertWhenUnacceptable(bool alert)
{
    m_alertWhenUnacceptable = alert;
    updateStatusIcon();
}

void SettingsLineEdit::updateStatusIcon()
{
    StatusMode mode = StatusMode::None;
    // With the icon off, an alert needs the extra flag and an enabled edit. With it on, the
    // enabled state plays no part.
    if (!m_statusIconEnabled) {
        if (m_alertWhenUnacceptable && isEnabled() && !hasAcceptableInput())
            mode = StatusMode::Alert;
    } else {
        if (!hasAcceptableInput())
            mode = StatusMode::Alert;
        else if (hasFocus())
            mode = StatusMode::Ok;
    }
    showMode(mode);
}

void SettingsLineEdit::showMode(StatusMode mode)
{
    m_mode = mode;
    if (mode == StatusMode::None) {
        m_icon->hide();
        return;
    }
    m_icon->setPixmap(Pixmaps::load(mode == StatusMode::Ok ? QStringLiteral(":/Field_Icon_OK")
                                                           : QStringLiteral(":/Field_Icon_Alert")));
    // The 24 pixels hold the 17-pixel icon and a gap of 7: in an edit 200 wide without a right
    // text margin, the icon spans 176 to 193. resizeEvent repeats this sum, so change both
    // together.
    m_icon->move(width() - 24 - textMargins().right(), 7);
    m_icon->show();
}

void SettingsLineEdit::onReturnPressed()
{
    focusNextChild();
}

void SettingsLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the edit removes the tick from acceptable text, while an alert on unacceptable text
    // stays in view.
    if (hasAcceptableInput()) {
        m_mode = StatusMode::None;
        m_icon->hide();
    }
}

void SettingsLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    m_icon->move(width() - 24 - textMargins().right(), 7);
}
