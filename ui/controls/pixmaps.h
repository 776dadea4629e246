#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// Loading resource pictures sharply: every picture ":/Name" has a companion
// ":/Name@2x" drawn at twice the size, used when the screen is denser.
namespace Pixmaps {

// The picture for the application's device pixel ratio: the 2x drawing
// (device pixel ratio 2) on dense screens, else the 1x one. Null if missing.
QPixmap load(const QString &path);

// The size a picture covers on the screen, in device-independent pixels.
QSize logicalSize(const QPixmap &pixmap);

// The path of a picture's double-resolution companion (":/Name" -> ":/Name@2x").
QString companionPath(const QString &path);

} // namespace Pixmaps
