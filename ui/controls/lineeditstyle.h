#pragma once

#include <QString>

class QLineEdit;

// The shared look of the two line edits; they differ only in the bottom padding.
namespace LineEditStyle {

QString styleSheet(int paddingBottom);
// Style sheet, no native frame, no platform focus rectangle.
void apply(QLineEdit *edit, int paddingBottom);

} // namespace LineEditStyle
