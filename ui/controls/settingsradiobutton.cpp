/*
 * Takes its look from the shared toggle style, using the Radio pictures and no extra indicator
 * rules.
 */
#include "settingsradiobutton.h"

#include "settingstogglestyle.h"

SettingsRadioButton::SettingsRadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent)
{
    SettingsToggleStyle::apply(this, QStringLiteral("QRadioButton"), QStringLiteral("Radio"));
}
