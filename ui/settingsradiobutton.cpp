/*
 * Sets up a radio button with the shared font, a grey label and an embedded indicator picture for
 * each state, all in the constructor, leaving the behaviour to QRadioButton.
 */
#include "settingsradiobutton.h"

#include "embeddedfonts.h"
#include "fontstyle.h"
#include "palette.h"

using namespace Palette;

SettingsRadioButton::SettingsRadioButton(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
    EmbeddedFonts::initResources(); // the style sheet names embedded pictures
    setFont(fontForStyle(Regular12));
    // The two-argument arg() fills %1 and %2 in one pass, so the first colour string is not
    // searched for markers. The hover rule names the unchecked state, so a selected button keeps
    // its active picture under the mouse.
    setStyleSheet(QStringLiteral("QRadioButton { spacing: 8px; color: %1 }QRadioButton::disabled { color: %2 "
                                 "}QRadioButton::indicator { width: 18px; height: 18px; "
                                 "}QRadioButton::indicator::unchecked { image: url(:/Radio); "
                                 "}QRadioButton::indicator::checked { image: url(:/Radio_Active); "
                                 "}QRadioButton::indicator::checked::disabled { image: url(:/Radio_Active_Disabled); "
                                 "}QRadioButton::indicator::unchecked::disabled { image: url(:/Radio_Disabled); "
                                 "}QRadioButton::indicator::unchecked::hover { image: url(:/Radio_Hover); }")
                      .arg(hexString(Grey71), rgbaString(Grey71, 100)));
}
