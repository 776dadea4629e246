#pragma once
// The staged loader that programs a unit lives with the firmware packages,
// above this library; a device API object is given it when it is made
// (CreateTessaryAPI), and loading fails without a request to the unit when
// it was given none.

#include "itessary.h"

class TessaryAPIXmegaFirmware;
class XmegaUSBDevice;

using XmegaFirmwareLoadFunction = bool (*)(XmegaUSBDevice *unit, TessaryAPIXmegaFirmware &package,
                                           CVT::TessaryAPI::ITessary::XmegaLoadingDelegate *delegate);
