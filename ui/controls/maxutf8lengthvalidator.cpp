/*
 * Judges text by emptiness, then UTF-8 byte length, then white space at its ends.
 */
#include "maxutf8lengthvalidator.h"

MaxUtf8LengthValidator::MaxUtf8LengthValidator(int size, int flags, QObject *parent)
    : QValidator(parent)
    , m_limit(size - 1)
    , m_flags(flags)
{
}

QValidator::State MaxUtf8LengthValidator::validate(QString &input, int &) const
{
    if (input.isEmpty() && !(m_flags & AllowEmpty))
        return Intermediate;
    if (input.toUtf8().size() > m_limit)
        return Invalid;
    if (input.isEmpty())
        return Acceptable;
    if (!(m_flags & AllowLeadingSpace) && input.front().isSpace())
        return Invalid;
    // Intermediate rather than Invalid, because a space between two words is the last character
    // while it is being typed.
    if (!(m_flags & AllowTrailingSpace) && input.back().isSpace())
        return Intermediate;
    return Acceptable;
}
