#pragma once
// Closes the memory session.

#include "xmeganormalloaderstage.h"

class XmegaEndEepromStage : public XmegaNormalLoaderStage {
public:
    QByteArray Name() const override { return "End Eeprom"; }
    bool Execute(XmegaUSBDevice &unit, DeviceLoaderStatus &status) override;
};
