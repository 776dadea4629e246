#include "cardpushbutton.h"

#include "fontstyle.h"
#include "palette.h"
#include "pushbuttonstyle.h"

using namespace Palette;

CardPushButton::CardPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setStyleSheet(PushButtonStyle::styleSheet({Grey241, Grey208, Grey181, Grey71}, Grey208,
                                              PushButtonStyle::Toggled::Light, Grey241, QColor()));
    setFont(fontForStyle(Regular12));
    setFixedSize(114, 25);
    // The overlays are no dialog windows: Return presses the focused button
    // ("Done", "Close") as it would in one.
    setAutoDefault(true);
}
