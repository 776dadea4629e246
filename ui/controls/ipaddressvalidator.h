#pragma once

#include <QRegularExpression>
#include <QRegularExpressionValidator>

// Dotted IPv4 addresses; a text that can still grow into one stays editable.
class IpAddressValidator : public QRegularExpressionValidator {
    Q_OBJECT
public:
    explicit IpAddressValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

    // The one instance the forms share.
    static IpAddressValidator *shared();

private:
    QRegularExpression m_partial;
};
