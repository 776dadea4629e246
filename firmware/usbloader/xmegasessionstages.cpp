/*
 * Opens and closes the unit's eeprom session as the outer steps of a programming run. A failed
 * request becomes an error text on the status and a false result, which stops the run.
 */
#include "deviceloaderstatus.h"
#include "xmegabegineepromstage.h"
#include "xmegaendeepromstage.h"
#include "xmegausbdevice.h"

bool XmegaBeginEepromStage::Execute(XmegaUSBDevice &unit, DeviceLoaderStatus &status)
{
    if (unit.StartEepromSession())
        return true;
    // A session flag that never clears is told apart from a failed request.
    EepromStatus state;
    if (unit.GetEepromStatus(&state) && state.sessionOpen)
        status.ReportError("ERROR: Eeprom session left open did not close within "
                           + QByteArray::number(XmegaUSBDevice::DefaultSessionCloseWaitMs / 1000) + " seconds");
    else
        status.ReportError("ERROR: Unable to start Eeprom session");
    return false;
}

// In a staged run this is reached only after every stage before it has succeeded.
bool XmegaEndEepromStage::Execute(XmegaUSBDevice &unit, DeviceLoaderStatus &status)
{
    if (unit.EndEepromSession())
        return true;
    status.ReportError("ERROR: Unable to finish Eeprom session");
    return false;
}
