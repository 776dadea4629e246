/*
 * Accepts text of at least one character, white space included, and offers one lazily created
 * instance for sharing.
 */
#include "nonemptyvalidator.h"

#include <QCoreApplication>

NonEmptyValidator::NonEmptyValidator(QObject *parent) : QValidator(parent) {}

QValidator::State NonEmptyValidator::validate(QString &input, int &) const
{
    return input.isEmpty() ? Intermediate : Acceptable;
}

NonEmptyValidator *NonEmptyValidator::shared()
{
    // Created on the first call and owned by the application object if one exists by then.
    static NonEmptyValidator *instance = new NonEmptyValidator(QCoreApplication::instance());
    return instance;
}
