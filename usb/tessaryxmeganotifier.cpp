/*
 * Registers XmegaUSBDevice::Create as the opener for each USB product in the table.
 */
#include "tessaryxmeganotifier.h"

#include "tessaryproducts.h"

TessaryXmegaNotifier::TessaryXmegaNotifier()
{
    for (const TessaryProduct &product : TessaryProducts::Products)
        Register(UsbVendorCorvantide, product.usbProductId, &XmegaUSBDevice::Create);
}
