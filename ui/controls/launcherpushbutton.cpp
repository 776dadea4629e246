#include "launcherpushbutton.h"

#include "fontstyle.h"
#include "palette.h"
#include "pushbuttonstyle.h"

using namespace Palette;

LauncherPushButton::LauncherPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setStyleSheet(PushButtonStyle::styleSheet({Grey58, Grey40, Grey23, Grey208}, Grey40, PushButtonStyle::Toggled::Dark,
                                              Grey45, Grey26));
    setFont(fontForStyle(Regular13));
    // Wider than the usual 114 px only when a translated text needs it.
    setFixedSize(qMax(114, fontMetrics().horizontalAdvance(text) + 20), 28);
}
