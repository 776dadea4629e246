#pragma once

#include <QFont>

// The text styles of the interface. The sizes act as pixel sizes on every screen.
enum FontStyle {
    Light30 = 0,
    Regular15 = 1,
    Semibold15 = 2,
    Regular13 = 3,
    Semibold13 = 4,
    Regular11 = 5,
    Semibold11 = 6,
    Regular12 = 7,
    Semibold12 = 8,
    Light21 = 11,
};

// The font of a style; any value outside the table gives the fallback ("Times", 24, bold).
QFont fontForStyle(int style);

// Point size that shows as `pixels` pixels on the primary screen.
qreal pointSizeForPixels(qreal pixels);
