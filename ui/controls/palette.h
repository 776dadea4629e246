#pragma once

#include <QColor>
#include <QString>

// The colours of the whole interface and the two textual forms style sheets take.
namespace Palette {

inline const QColor Orange{251, 136, 39};
inline const QColor Grey23{23, 23, 23};
inline const QColor Grey26{26, 26, 26};
inline const QColor Grey31{31, 31, 31};
inline const QColor Grey40{40, 40, 40};
inline const QColor Grey45{45, 45, 45};
inline const QColor Grey58{58, 58, 58};
inline const QColor Grey71{71, 71, 71};
inline const QColor Grey94{94, 94, 94};
inline const QColor Grey146{146, 146, 146};
inline const QColor Grey181{181, 181, 181};
inline const QColor Grey208{208, 208, 208};
inline const QColor Grey241{241, 241, 241};

// "#rrggbb" in lower-case hexadecimal, each component two digits.
QString hexString(const QColor &colour);
// "rgba(r, g, b, a)" in decimal with the given alpha (0 to 255).
QString rgbaString(const QColor &colour, int alpha);
// The colour with the given alpha, for palettes.
QColor withAlpha(const QColor &colour, int alpha);

} // namespace Palette
