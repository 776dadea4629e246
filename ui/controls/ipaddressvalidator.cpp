#include "ipaddressvalidator.h"

#include <QCoreApplication>

namespace {
const QString kOctet = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])");
}

IpAddressValidator::IpAddressValidator(QObject *parent)
    : QRegularExpressionValidator(QRegularExpression(QStringLiteral("%1\\.%1\\.%1\\.%1").arg(kOctet)), parent)
    , m_partial(QRegularExpression::anchoredPattern(QStringLiteral("%1?(\\.%1?){0,3}").arg(kOctet)))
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
