/*
 * Sets up a check box with the shared font, a grey label and an embedded indicator picture for
 * each state, all in the constructor, so callers use it like a plain QCheckBox.
 */
#include "settingscheckbox.h"

#include "embeddedfonts.h"
#include "fontstyle.h"
#include "palette.h"

using namespace Palette;

SettingsCheckBox::SettingsCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    EmbeddedFonts::initResources(); // the style sheet names embedded pictures
    setFont(fontForStyle(Regular12));
    // Each chained arg() fills the lowest-numbered marker left, wherever it stands in the text.
    // The calls must therefore follow the numbers: %1 text colour, %2 and %3 the 18 px sides, %4
    // the disabled colour, though %4 appears before %2.
    setStyleSheet(QStringLiteral("QCheckBox { spacing: 8px; color: %1 }QCheckBox::disabled { color: %4 "
                                 "}QCheckBox::indicator { width: %2px; height: %3px; margin-top: 2px; "
                                 "margin-left: 1px; }QCheckBox::indicator::unchecked { image: url(:/Checkbox); "
                                 "}QCheckBox::indicator::checked { image: url(:/Checkbox_Active); "
                                 "}QCheckBox::indicator::checked::disabled { image: "
                                 "url(:/Checkbox_Active_Disabled); }QCheckBox::indicator::unchecked::disabled { "
                                 "image: url(:/Checkbox_Disabled); }QCheckBox::indicator::unchecked::hover { "
                                 "image: url(:/Checkbox_Hover); }")
                      .arg(hexString(Grey71))
                      .arg(18)
                      .arg(18)
                      .arg(rgbaString(Grey71, 100)));
}
