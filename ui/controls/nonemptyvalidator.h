#pragma once

#include <QValidator>

// Any text but the empty one; empty text is intermediate, so it can be typed over.
class NonEmptyValidator : public QValidator {
    Q_OBJECT
public:
    explicit NonEmptyValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

    // The one instance the forms share.
    static NonEmptyValidator *shared();
};
