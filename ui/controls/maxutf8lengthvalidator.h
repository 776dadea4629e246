#pragma once

#include <QValidator>

// Text whose UTF-8 form fits a unit's fixed-size field of `size` bytes
// (size - 1 bytes of text), with rules for empty text and white space at either end.
class MaxUtf8LengthValidator : public QValidator {
    Q_OBJECT
public:
    enum Flag {
        AllowEmpty = 0x1,
        AllowLeadingSpace = 0x2,
        AllowTrailingSpace = 0x4,
    };

    MaxUtf8LengthValidator(int size, int flags, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

    int byteLimit() const { return m_limit; }

private:
    int m_limit;
    int m_flags;
};
