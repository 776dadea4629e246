/*
 * Gives Qt's meta-type system the names that queued signals use.
 */
#include "bonjourdevice.h"

void registerBonjourMetaTypes()
{
    qRegisterMetaType<BonjourDevice>("BonjourDevice");
    qRegisterMetaType<quint16>("uint16_t");
    qRegisterMetaType<qint32>("DNSServiceErrorType");
}
