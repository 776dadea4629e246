/*
 * Turns a style number into a QFont by looking up family, pixel size and weight, then converting
 * the size to points. The family names are aliases that registerFaces() in embeddedfonts.cpp maps
 * to real faces; before that has run, substitute() returns the alias unchanged.
 */
#include "fontstyle.h"

#include "embeddedfonts.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

struct StyleEntry {
    int style;
    const char *family;
    int size;
    int weight;
};

// Rows are found by their style field, not by position: Light21 has the value 11 but is the tenth
// row.
const StyleEntry kStyles[] = {
    {Light30, EmbeddedFonts::LightFamily, 30, QFont::Light},
    {Regular15, EmbeddedFonts::RegularFamily, 15, QFont::Normal},
    {Semibold15, EmbeddedFonts::SemiboldFamily, 15, QFont::DemiBold},
    {Regular13, EmbeddedFonts::RegularFamily, 13, QFont::Normal},
    {Semibold13, EmbeddedFonts::SemiboldFamily, 13, QFont::DemiBold},
    {Regular11, EmbeddedFonts::RegularFamily, 11, QFont::Normal},
    {Semibold11, EmbeddedFonts::SemiboldFamily, 11, QFont::DemiBold},
    {Regular12, EmbeddedFonts::RegularFamily, 12, QFont::Normal},
    {Semibold12, EmbeddedFonts::SemiboldFamily, 12, QFont::DemiBold},
    {Light21, EmbeddedFonts::LightFamily, 21, QFont::Light},
};

} // namespace

qreal pointSizeForPixels(qreal pixels)
{
    // Used when there is no screen or it reports no density. At 96 dpi 12 pixels give 9 points, at
    // 144 dpi 6 points.
    qreal dpi = 96.0;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        if (screen->logicalDotsPerInchY() > 0)
            dpi = screen->logicalDotsPerInchY();
    }
    return pixels * 72.0 / dpi;
}

QFont fontForStyle(int style)
{
    // These values remain when no row matches.
    QString family = QStringLiteral("Times");
    int size = 24;
    int weight = QFont::Bold;
    for (const StyleEntry &entry : kStyles) {
        if (entry.style == style) {
            family = QLatin1String(entry.family);
            size = entry.size;
            weight = entry.weight;
            break;
        }
    }
    // Straight to the face the style's name stands for (the embedded one,
    // once registered): asking by the style's own name made the font
    // database resolve that name, and its fallbacks, as well.
    QFont font(QFont::substitute(family));
    font.setPointSizeF(pointSizeForPixels(size));
    font.setWeight(weight);
    font.setItalic(false);
    return font;
}
