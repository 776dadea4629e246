/*
 * Assembles the style sheet of a check box or radio button from text colours, an indicator size
 * and a picture rule per state, then sets it on the button in one step.
 */
#include "settingstogglestyle.h"

#include "embeddedfonts.h"
#include "fontstyle.h"
#include "palette.h"

#include <QAbstractButton>

using namespace Palette;

void SettingsToggleStyle::apply(QAbstractButton *button, const QString &selector, const QString &picture,
                                const QString &indicatorExtra)
{
    EmbeddedFonts::initResources(); // the style sheet names embedded pictures
    button->setFont(fontForStyle(Regular12));
    // The keyboard focus shows as orange text, as the card's other controls show it in orange.
    QString sheet = QStringLiteral("%1 { spacing: 8px; color: %2 }%1::disabled { color: %3 }%1:focus { color: %4 }")
                        .arg(selector, hexString(Grey71), rgbaString(Grey71, 100), hexString(Orange));
    sheet += QStringLiteral("%1::indicator { width: 18px; height: 18px; %2}").arg(selector, indicatorExtra);
    // Pairs a style-sheet state with the suffix of its picture: for the stem Checkbox,
    // "checked::disabled" leads to :/Checkbox_Active_Disabled, and the empty suffix of "unchecked"
    // to plain :/Checkbox. A new row needs a matching picture for both kinds of control.
    const struct {
        const char *state;
        const char *suffix;
    } pictures[] = {
        {"unchecked", ""},
        {"checked", "_Active"},
        {"checked::disabled", "_Active_Disabled"},
        {"unchecked::disabled", "_Disabled"},
        {"unchecked::hover", "_Hover"},
    };
    for (const auto &state : pictures) {
        sheet += QStringLiteral("%1::indicator::%2 { image: url(:/%3%4); }")
                     .arg(selector, QLatin1String(state.state), picture, QLatin1String(state.suffix));
    }
    // Replaces whatever style sheet the button had, so additions of a caller's own must come
    // afterwards.
    button->setStyleSheet(sheet);
}
