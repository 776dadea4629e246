/*
 * Builds the pop-up menu's style sheet from a text colour and a selection colour.
 */
#include "menustyle.h"

#include "embeddedfonts.h"
#include "palette.h"

namespace MenuStyle {

QString mainWindowMenuStyleSheet(const QColor &text, const QColor &selection)
{
    // The sheet refers to the picture :/Tick, so the resources are initialised before the text is
    // handed out.
    EmbeddedFonts::initResources();
    // The arg call binds to the first literal alone, which holds both markers; the indicator rule
    // is appended unchanged.
    return QStringLiteral("QMenu {\tbackground-color: white;\tborder: 0px transparent; border-radius: "
                          "8px;\tpadding-top: 6px; padding-bottom: 6px;\tmargin-top, margin-bottom: 0px; "
                          "margin-left, margin-right: 0px;}QMenu:item {\tbackground-color: white;\tcolor: "
                          "%1;\tpadding-left: 15px; padding-right: 15px; padding-top: 3px; padding-bottom: "
                          "2px;}QMenu:item:selected {\tbackground-color: %2;}")
               .arg(Palette::hexString(text), Palette::hexString(selection))
           + QStringLiteral("QMenu::indicator:checked {\timage: url(\":/Tick\");}");
}

} // namespace MenuStyle
