/*
 * Refuses control characters first, then leaves length, emptiness and leading white space to the
 * base class.
 */
#include "labelvalidator.h"

#include "tessarymodel.h"

// The base class subtracts one from its size, so the resulting limit is exactly MaxLabelBytes.
LabelValidator::LabelValidator(QObject *parent)
    : MaxUtf8LengthValidator(TessaryModel::MaxLabelBytes + 1, AllowTrailingSpace, parent)
{
}

QValidator::State LabelValidator::validate(QString &input, int &pos) const
{
    for (QChar c : qAsConst(input)) {
        if (c.category() == QChar::Other_Control)
            return Invalid;
    }
    return MaxUtf8LengthValidator::validate(input, pos);
}
