#include "ipaddressvalidator.h"

#include <QCoreApplication>

namespace {
const QString kOctet = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])");
// While typing, a number of up to three digits stays as typed (also one above
// 255, which leaves the text unacceptable) instead of losing its last digit.
const QString kTypedNumber = QStringLiteral("[0-9]{0,3}");
} // namespace

IpAddressValidator::IpAddressValidator(QObject *parent)
    : QRegularExpressionValidator(QRegularExpression(QStringLiteral("%1\\.%1\\.%1\\.%1").arg(kOctet)), parent)
    , m_partial(QRegularExpression::anchoredPattern(QStringLiteral("%1(\\.%1){0,3}").arg(kTypedNumber)))
{
}

QValidator::State IpAddressValidator::validate(QString &input, int &pos) const
{
    const int cursor = pos;
    const State state = QRegularExpressionValidator::validate(input, pos);
    if (state != Invalid)
        return state;
    if (m_partial.match(input).hasMatch()) {
        pos = cursor;
        return Intermediate;
    }
    return Invalid;
}

IpAddressValidator *IpAddressValidator::shared()
{
    static IpAddressValidator *instance = new IpAddressValidator(QCoreApplication::instance());
    return instance;
}
