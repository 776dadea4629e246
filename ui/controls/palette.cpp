/*
 * Turns colours into style-sheet text and makes translucent copies; hexString drops a colour's
 * alpha, while rgbaString uses its argument instead.
 */
#include "palette.h"

namespace Palette {

QString hexString(const QColor &colour)
{
    // Width 2 with zero fill keeps the result at six digits: Orange (251, 136, 39) gives #fb8827,
    // and a component of 5 gives 05.
    return QStringLiteral("#%1%2%3")
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'));
}

QString rgbaString(const QColor &colour, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

QColor withAlpha(const QColor &colour, int alpha)
{
    QColor result(colour);
    result.setAlpha(alpha);
    return result;
}

} // namespace Palette
