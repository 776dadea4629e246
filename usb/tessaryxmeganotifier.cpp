#include "tessaryxmeganotifier.h"

TessaryXmegaNotifier::TessaryXmegaNotifier()
{
    Register(TessaryUsbIds::Vendor, TessaryUsbIds::Product16, &XmegaUSBDevice::Create);
    Register(TessaryUsbIds::Vendor, TessaryUsbIds::Product4, &XmegaUSBDevice::Create);
}
