#pragma once

#include <QString>

class QAbstractButton;

// The look shared by the check boxes and radio buttons of settings rows: the
// regular text style and an 18-pixel indicator drawn from embedded pictures.
namespace SettingsToggleStyle {

// `selector` is the control's style-sheet class ("QCheckBox"); `picture` is
// the stem of its indicator pictures ("Checkbox" for Checkbox, Checkbox_Active,
// Checkbox_Disabled, ...); `indicatorExtra` adds to the indicator's rule.
void apply(QAbstractButton *button, const QString &selector, const QString &picture,
           const QString &indicatorExtra = QString());

} // namespace SettingsToggleStyle
