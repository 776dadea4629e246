/*
 * Takes its look from the shared toggle style and adds indicator margins of 2 pixels above and 1
 * at the left.
 */
#include "settingscheckbox.h"

#include "settingstogglestyle.h"

SettingsCheckBox::SettingsCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    SettingsToggleStyle::apply(this, QStringLiteral("QCheckBox"), QStringLiteral("Checkbox"),
                               QStringLiteral("margin-top: 2px; margin-left: 1px; "));
}
