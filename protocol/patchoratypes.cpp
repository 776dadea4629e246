/*
 * Checks dotted addresses in one pass over the text and registers the shared types with Qt once
 * per process.
 */
#include "patchoratypes.h"

#include "textscan.h"

namespace Patchora {

QByteArray sanitizedIpv4Address(const QByteArray &text)
{
    static const QByteArray zero = QByteArrayLiteral("0.0.0.0");
    int groups = 0;
    int digits = 0;
    int value = 0;
    for (int i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text.at(i) : '.';
        if (TextScan::isDigit(c)) {
            if (++digits > 3)
                return zero;
            value = value * 10 + (c - '0');
        } else if (c == '.') {
            if (digits == 0 || value > 255 || ++groups > 4)
                return zero;
            digits = 0;
            value = 0;
        } else {
            return zero;
        }
    }
    return groups == 4 ? text : zero;
}

void registerMetaTypes()
{
    // The static initialiser runs on the first call only.
    static const bool registered = [] {
        qRegisterMetaType<Patchora::PortGroup>("Patchora::PortGroup");
        qRegisterMetaType<Patchora::ChangeSet>("Patchora::ChangeSet");
        qRegisterMetaType<Patchora::LayoutId>("Patchora::LayoutId");
        qRegisterMetaType<Patchora::OutputFormat>("Patchora::OutputFormat");
        qRegisterMetaType<Patchora::SerialProtocol>("Patchora::SerialProtocol");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace Patchora
