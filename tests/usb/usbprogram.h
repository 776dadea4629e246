#pragma once
// The card tests' program with its family's USB side started, and the unit
// attached by USB as the family shows it.

#include "cardfixture.h"
#include "usbfixture.h"
#include "visibleusbtessary.h"

namespace UsbTest {

struct UsbProgram : CardTest::Program {
    // Starts the family's USB side; the unit once it is identified.
    VisibleUSBTessary *waitForUnit(int timeoutMs = 3000)
    {
        family.start();
        waitFor([this] { return usbDevice() && usbDevice()->isIdentified(); }, timeoutMs);
        return usbDevice();
    }
    VisibleUSBTessary *usbDevice() const
    {
        for (VisibleTessary *d : family.devices())
            if (auto *usb = dynamic_cast<VisibleUSBTessary *>(d))
                return usb;
        return nullptr;
    }
};

} // namespace UsbTest
