/*
 * Lays out a settings page's bottom row at fixed positions and passes its clicks on as signals.
 * Cancel, Save and a chosen menu entry go straight out to whoever listens; the settings button is
 * handled here and opens the menu.
 */
#include "cardfooter.h"

#include "cardpopupmenu.h"
#include "cardpushbutton.h"
#include "flatimagebutton.h"
#include "palette.h"

using namespace Palette;

CardFooter::CardFooter(QWidget *parent)
    : QFrame(parent)
    , m_settings(new FlatImageButton(QStringLiteral(":/Settings"), this))
    , m_menu(new CardPopupMenu(this))
    , m_cancel(new CardPushButton(tr("Cancel"), this))
    , m_save(new CardPushButton(tr("Save"), this))
{
    setObjectName(QStringLiteral("cardFooter"));
    setFixedHeight(66);
    // The id selector keeps the gradient off the child buttons.
    setStyleSheet(QStringLiteral("#cardFooter {\tbackground: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                                 "stop:1 %2);\tborder-width: 10; border-bottom-left-radius: 10; "
                                 "border-bottom-right-radius: 10;}")
                      .arg(hexString(Grey241), hexString(Grey208)));

    m_settings->setPressedPixmap(QStringLiteral(":/Settings_Push"));
    m_settings->move(36, (66 - m_settings->height()) / 2);
    m_settings->setFocusPolicy(Qt::StrongFocus);
    m_settings->setAccessibleName(tr("Settings menu"));
    connect(m_settings, &QAbstractButton::clicked, this, &CardFooter::onSettingsPressed);
    connect(m_menu, &CardPopupMenu::menuOptionPressed, this, &CardFooter::menuOptionPressed);

    m_cancel->setFixedSize(114, 25);
    // The right edge lies at 460, so x is 460 - 114 = 346, and 18 pixels remain before Save at
    // 478.
    m_cancel->move(460 - m_cancel->width(), 20);
    connect(m_cancel, &QAbstractButton::clicked, this, &CardFooter::cancelPressed);

    m_save->setFixedSize(114, 25);
    m_save->move(478, 20);
    // The default look tells keyboard users that Enter saves.
    m_save->setDefault(true);
    connect(m_save, &QAbstractButton::clicked, this, &CardFooter::savePressed);
}

void CardFooter::setSaveEnabled(bool enabled)
{
    m_save->setEnabled(enabled);
}

void CardFooter::setMenuButtonVisible(bool visible)
{
    m_settings->setVisible(visible);
}

void CardFooter::onSettingsPressed()
{
    // Sizes the menu to its present entries before it is placed.
    m_menu->adjustSize();
    const QPoint at = m_settings->mapToGlobal(QPoint(0, 0));
    // The menu opens upwards: with a height of 100 its top is 105 pixels above the button's,
    // leaving a gap of 5. popup() returns at once, and the choice arrives later through
    // menuOptionPressed.
    m_menu->popup(at + QPoint(0, -5 - m_menu->sizeHint().height()));
}
