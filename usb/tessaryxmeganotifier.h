#pragma once
// The notifier of our products: the maker's vendor id with each USB product
// id of the product table, each opened as an XmegaUSBDevice.

#include "xmegausbdevice.h"
#include "xmegausbnotifiertemplate.h"

class TessaryXmegaNotifier : public XmegaUSBNotifierTemplate<XmegaUSBDevice> {
public:
    TessaryXmegaNotifier();
};
