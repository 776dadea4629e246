#pragma once
// Opens the memory session (closing one left open first).

#include "xmeganormalloaderstage.h"

class XmegaBeginEepromStage : public XmegaNormalLoaderStage {
public:
    QByteArray Name() const override { return "Begin Eeprom"; }
    bool Execute(XmegaUSBDevice &unit, DeviceLoaderStatus &status) override;
    bool OpensSession() const override { return true; }
};
