#pragma once
// The staged loader that programs a unit lives with the firmware packages,
// above this library; a device API object reaches it through this hook,
// which the firmware update sets before it loads anything.

#include "itessary.h"

class TessaryAPIXmegaFirmware;
class XmegaUSBDevice;

using XmegaFirmwareLoadFunction = bool (*)(XmegaUSBDevice *unit, TessaryAPIXmegaFirmware &package,
                                           CVT::TessaryAPI::ITessary::XmegaLoadingDelegate *delegate);

void setXmegaFirmwareLoader(XmegaFirmwareLoadFunction load);
// Null until set: loading then fails without a request to the unit.
XmegaFirmwareLoadFunction xmegaFirmwareLoader();
