/*
 * Composes one QPushButton style sheet from a sequence of rules. Each rule fills its own markers
 * before it is appended, so the numbering starts again at %1 and colours cannot slip into another
 * rule.
 */
#include "pushbuttonstyle.h"

#include "palette.h"

namespace PushButtonStyle {

QString styleSheet(const Colours &normal, const QColor &pressed, Toggled toggledKind, const QColor &toggledTop,
                   const QColor &toggledBottom)
{
    using Palette::hexString;
    using Palette::rgbaString;
    QString sheet =
        QStringLiteral("QPushButton {\tbackground-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                       "stop:1 %2);\tborder: 1px solid %3; border-radius: 4px;\tcolor: %4;}")
            .arg(hexString(normal.top), hexString(normal.bottom), hexString(normal.border), hexString(normal.text));
    sheet += QStringLiteral("QPushButton:pressed {\tbackground-color: %1;}").arg(hexString(pressed));
    // Light puts a literal white above toggledTop and ignores toggledBottom; Dark uses both
    // colours.
    if (toggledKind == Toggled::Light) {
        sheet += QStringLiteral("QPushButton:toggled {\tbackground-color: qlineargradient(x1:0, y1:0, x2:0, "
                                "y2:1, stop:0 white, stop:1 %1);}")
                     .arg(hexString(toggledTop));
    } else {
        sheet += QStringLiteral("QPushButton:toggled {\tbackground-color: qlineargradient(x1:0, y1:0, x2:0, "
                                "y2:1, stop:0 %1, stop:1 %2);}")
                     .arg(hexString(toggledTop), hexString(toggledBottom));
    }
    // The disabled rule repeats the four normal colours at alpha 100 of 255, about 39 percent
    // opaque, so callers supply no separate disabled set.
    sheet += QStringLiteral("QPushButton:disabled {\tbackground-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                            "stop:0 %1, stop:1 %2);\tborder: 1px solid %3; border-radius: 4px;\tcolor: %4;}")
                 .arg(rgbaString(normal.top, 100), rgbaString(normal.bottom, 100), rgbaString(normal.border, 100),
                      rgbaString(normal.text, 100));
    // Between rules of equal weight the later one wins, so this border must stay last: a disabled
    // default button then keeps the faded background and text but takes the orange border.
    sheet += QStringLiteral("QPushButton:default {\tborder: 1px solid %1;}").arg(rgbaString(Palette::Orange, 180));
    return sheet;
}

} // namespace PushButtonStyle
