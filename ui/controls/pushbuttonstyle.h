#pragma once

#include <QColor>
#include <QString>

// The style sheet of the two push-button kinds, built from five templates.
namespace PushButtonStyle {

struct Colours {
    QColor top, bottom, border, text;
};

enum class Toggled { Light, Dark };

QString styleSheet(const Colours &normal, const QColor &pressed, Toggled toggledKind, const QColor &toggledTop,
                   const QColor &toggledBottom);

} // namespace PushButtonStyle
