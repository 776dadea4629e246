#include "deviceloaderstatus.h"
#include "xmegabegineepromstage.h"
#include "xmegaendeepromstage.h"
#include "xmegausbdevice.h"

bool XmegaBeginEepromStage::Execute(XmegaUSBDevice &unit, DeviceLoaderStatus &status)
{
    if (unit.StartEepromSession())
        return true;
    status.ReportError(DeviceLoaderError::StartEepromSession);
    return false;
}

bool XmegaEndEepromStage::Execute(XmegaUSBDevice &unit, DeviceLoaderStatus &status)
{
    if (unit.EndEepromSession())
        return true;
    status.ReportError(DeviceLoaderError::FinishEepromSession);
    return false;
}
