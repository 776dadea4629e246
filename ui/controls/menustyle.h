#pragma once

#include <QColor>
#include <QString>

namespace MenuStyle {

// The main window's pop-up menu: white, rounded, with the tick for checked entries.
QString mainWindowMenuStyleSheet(const QColor &text, const QColor &selection);

} // namespace MenuStyle
