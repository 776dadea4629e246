/*
 * Builds one style sheet for normal, focused and disabled line edits and sets it together with the
 * widget settings that suppress native drawing.
 */
#include "lineeditstyle.h"

#include "palette.h"

#include <QLineEdit>

namespace LineEditStyle {

QString styleSheet(int paddingBottom)
{
    using namespace Palette;
    // The six-string arg call fills %1 to %6 in one pass. The later calls each take the lowest
    // marker left, so 6 becomes the left padding (%7) and paddingBottom the bottom one (%8),
    // although %8 stands first in the text.
    return QStringLiteral("QLineEdit { border: 1px solid white; border-radius: 4px; color: %1; background-color: "
                          "%2; padding-bottom: %8px; padding-left: %7px; margin-left: 0px; }QLineEdit:focus { "
                          "border: 1px solid %3; background-color: %4; margin-left: 0px; }QLineEdit:disabled { "
                          "color: %5; background-color: %6; margin-left: 1px; }")
        .arg(hexString(Grey71), rgbaString(Grey241, 150), hexString(Orange), rgbaString(Orange, 30),
             rgbaString(Grey94, 100), rgbaString(Grey241, 100))
        .arg(6)
        .arg(paddingBottom);
}

void apply(QLineEdit *edit, int paddingBottom)
{
    edit->setStyleSheet(styleSheet(paddingBottom));
    edit->setFrame(false);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
}

} // namespace LineEditStyle
