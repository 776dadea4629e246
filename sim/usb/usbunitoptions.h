#pragma once
// What the command line says about each emulated USB unit: model, serial
// number and descriptor strings, its starting mode, and the faults it injects.

#include "tessaryproducts.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Sim {

// A request code, or BulkOut for the data of a memory write; -1 for none.
struct UsbFaults {
    static constexpr int BulkOut = 256;
    int stallRequest = -1;    // answer this request with a stall
    int noAnswerRequest = -1; // never answer this request
    int unplugAtRequest = -1; // unplug while this request is in flight
    int corruptRequest = -1;  // flip the bits of the first byte this request reads
    static constexpr int Forever = -1;
    int busyPolls = 0;          // the memory engine reports busy for this many status reads after each erase and write
                                // (Forever: it never ends)
    bool busyAfterErase = true; // busy= applies to erases
    bool busyAfterWrite = true; // busy= applies to the commit of a write
    bool stuckSession = false;  // closing a session leaves its flag set
    int faultAfter = 0;         // the first this many requests a fault names are answered normally
    int mailboxLagReads = 0;    // the firmware-information mailbox answers an index only after this many reads
};

struct UsbUnitOptions {
    int inputs = 16; // 16 or 4: which model
    QString serial;
    QString name;                       // the unit's name in its registers; empty for "Tessary 16 (SERIAL)"
    QString uniqueId;                   // 12 hexadecimal digits; empty for one made from the serial number
    int vendorId = UsbVendorCorvantide; // other values emulate another maker's device
    int productId = 0;                  // 0 for the model's own
    bool bootloader = false;            // the unit runs its bootloader instead of its application
    bool bulkEndpoints = true;
    // Further endpoints around the two bulk ones: interrupt IN 0x81 first,
    // a second bulk OUT 0x03 last.
    bool extraEndpoints = false;
    int readyAfterReads = 0; // the ready flag reads 0 this many times first
    int networkUnit = 0;     // 1-based --unit whose state this unit shares; 0 for none
    UsbFaults faults;

    uint16_t product() const;
};

// Parses one "--usb" value (comma-separated key=value pairs).
bool parseUsbSpec(const QString &spec, UsbUnitOptions &out, QString *error);

// Takes "--usb SPEC" (any number) and "--run COMMAND ARGS..." (the rest of
// the line) out of the arguments; the others stay for the network options.
bool takeUsbArguments(QStringList &args, QVector<UsbUnitOptions> &units, QStringList &runCommand, QString *error);

// Whether the raw command line asks for USB units (before Qt sees it).
bool argumentsWantUsb(int argc, char **argv);
// Whether the (remaining) arguments ask for network units.
bool argumentsNameNetworkUnits(const QStringList &args);

QString usbUsageText();

} // namespace Sim
