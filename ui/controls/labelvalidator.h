#pragma once

#include "maxutf8lengthvalidator.h"

// The input and view labels a unit keeps: at most 39 bytes of UTF-8, never
// empty (a unit's label cannot be cleared), no white space in front and no line
// breaks or other control characters, which the unit's line protocol cannot carry.
class LabelValidator : public MaxUtf8LengthValidator {
    Q_OBJECT
public:
    explicit LabelValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};
