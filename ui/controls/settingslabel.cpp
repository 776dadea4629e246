/*
 * Fixes a StyledLabel to the Regular12 font style in Grey71.
 */
#include "settingslabel.h"

#include "palette.h"

SettingsLabel::SettingsLabel(const QString &text, QWidget *parent)
    : StyledLabel(text, Regular12, Palette::Grey71, parent)
{
}
