/*
 * Builds a fixed-size push button with its own light style sheet and lays a child label over it to
 * carry the arrow picture.
 */
#include "settingsbookmarkbutton.h"

#include "fontstyle.h"
#include "palette.h"
#include "pixmaps.h"

#include <QLabel>

using namespace Palette;

SettingsBookmarkButton::SettingsBookmarkButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_arrow(new QLabel(this))
{
    setStyleSheet(QStringLiteral("QPushButton {\tbackground-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 #FFFFFF, stop:1 %1);\tborder: 1px solid %2; border-radius: "
                                 "4px;\tcolor: %3;}")
                      .arg(hexString(Grey241), hexString(Grey181), hexString(Grey71))
                  + QStringLiteral("QPushButton:pressed {\tbackground-color: %1;}").arg(hexString(Grey241)));
    setFont(fontForStyle(Regular12));
    setFlat(true);
    setFixedSize(145, 24);
    m_arrow->setPixmap(Pixmaps::load(QStringLiteral(":/Dropdown_Arrow")));
    // Lets the button's gradient show behind the picture.
    m_arrow->setStyleSheet(QStringLiteral("QLabel { background-color: transparent; }"));
    m_arrow->adjustSize();
    // No layout manages the arrow, so it is placed by hand: x 129 in a width of 145 leaves 16
    // pixels for the picture and the space to its right. A new button size needs a new position.
    m_arrow->move(129, 8);
}
