/*
 * Turns the USB part of the command line into UsbUnitOptions values and reports the first mistake
 * as a sentence for the user. takeUsbArguments walks the argument list and hands each
 * specification to parseUsbSpec, which starts from the defaults and overwrites fields key by key,
 * with parseRequest and parseNumber checking the values. argumentsWantUsb scans the raw argv on
 * its own and stops at "--run" just as takeUsbArguments does, so the two must keep agreeing on
 * what counts as a USB argument.
 */
#include "usbunitoptions.h"

#include "functionaldescription.h"
#include "unitoptions.h"

#include <QRegularExpression>

namespace Sim {

namespace {

// A request code in decimal or 0x-hexadecimal, or "bulk".
bool parseRequest(const QString &value, int &out)
{
    // BulkOut is 256, just past the 0 to 255 accepted below, so the word cannot be confused with a
    // numeric request code.
    if (value.compare(QLatin1String("bulk"), Qt::CaseInsensitive) == 0) {
        out = UsbFaults::BulkOut;
        return true;
    }
    bool ok = false;
    // Base 0 lets the prefix choose the radix: "0x53" and "83" both give 83.
    const int v = value.toInt(&ok, 0);
    if (!ok || v < 0 || v > 255)
        return false;
    out = v;
    return true;
}

// Both bounds are inclusive. out is written only on success, so a caller can pass an option field
// directly and it keeps its earlier value when the text is no number or out of range.
bool parseNumber(const QString &value, int minimum, int maximum, int &out)
{
    bool ok = false;
    const int v = value.toInt(&ok, 0);
    if (!ok || v < minimum || v > maximum)
        return false;
    out = v;
    return true;
}

} // namespace

uint16_t UsbUnitOptions::product() const
{
    // Zero stands for the model's own identifier, which is why parseUsbSpec takes no "product=0".
    if (productId)
        return uint16_t(productId);
    return uint16_t(inputs == 4 ? UsbProductTessary4 : UsbProductTessary16);
}

// error must not be null; it is written only on failure. By then out may already hold the keys
// read before the bad one, so a caller must not use it. When a key is repeated, the later value
// replaces the earlier one.
bool parseUsbSpec(const QString &spec, UsbUnitOptions &out, QString *error)
{
    out = UsbUnitOptions();
    for (const QString &part : spec.split(',', Qt::SkipEmptyParts)) {
        // Only the first '=' separates key and value, so "name=A=B" gives the name "A=B". A comma
        // ends the pair and cannot be part of a value. A key without '=' counts as true:
        // "bootloader" equals "bootloader=true".
        const int eq = part.indexOf('=');
        const QString key = (eq < 0 ? part : part.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QStringLiteral("true") : part.mid(eq + 1).trimmed();
        const auto bad = [&](const QString &what) {
            *error = QString("In \"--usb %1\": \"%2\" %3.").arg(spec, key, what);
            return false;
        };
        bool flag = false;
        if (key == "model") {
            if (value != "16" && value != "4")
                return bad("must be 16 or 4 (the number of inputs)");
            out.inputs = value.toInt();
        } else if (key == "serial") {
            if (value.isEmpty() || value.size() > 31 || value.contains(QRegularExpression("[^A-Za-z0-9_-]")))
                return bad("must be 1 to 31 letters, digits, '-' or '_'");
            out.serial = value;
        } else if (key == "name") {
            // The limit counts UTF-8 bytes, not characters: "ä" takes two. It is one byte less
            // than UsbUnitModel::NameBytes.
            if (value.isEmpty() || value.toUtf8().size() > 63)
                return bad("must be 1 to 63 bytes");
            out.name = value;
        } else if (key == "id") {
            if (!QRegularExpression("^[0-9a-fA-F]{12}$").match(value).hasMatch())
                return bad("must be 12 hexadecimal digits");
            out.uniqueId = value.toLower();
        } else if (key == "vendor" || key == "product") {
            int v = 0;
            if (!parseNumber(value, 1, 0xFFFF, v))
                return bad("must be a 16-bit identifier such as 0x1edb");
            (key == "vendor" ? out.vendorId : out.productId) = v;
        } else if (key == "bootloader" || key == "bulk" || key == "extra-endpoints") {
            if (!parseBool(value, flag))
                return bad("must be true or false");
            (key == "bootloader" ? out.bootloader : key == "bulk" ? out.bulkEndpoints : out.extraEndpoints) = flag;
        } else if (key == "ready-after") {
            if (!parseNumber(value, 0, 1000000, out.readyAfterReads))
                return bad("needs a number of reads");
        } else if (key == "unit") {
            if (!parseNumber(value, 1, 1000, out.networkUnit))
                return bad("needs the number of a --unit (1 for the first)");
        } else if (key == "stall" || key == "no-answer" || key == "unplug-at" || key == "corrupt") {
            int request = -1;
            if (!parseRequest(value, request))
                return bad("needs a request code (0 to 255, e.g. 0x53) or \"bulk\"");
            // Each of the four keys fills its own field, so one unit can stall 0x53 and unplug at
            // bulk, but each kind of fault names a single request.
            UsbFaults &f = out.faults;
            (key == "stall"       ? f.stallRequest
             : key == "no-answer" ? f.noAnswerRequest
             : key == "unplug-at" ? f.unplugAtRequest
                                  : f.corruptRequest) = request;
        } else if (key == "fault-after") {
            if (!parseNumber(value, 0, 1000000, out.faults.faultAfter))
                return bad("needs a number of requests");
        } else if (key == "busy") {
            // Forever is -1, which parseNumber would refuse here, so an endless busy state can be
            // asked for only by the word.
            if (value == "forever")
                out.faults.busyPolls = UsbFaults::Forever;
            else if (!parseNumber(value, 0, 1000000, out.faults.busyPolls))
                return bad("needs a number of status reads or \"forever\"");
        } else if (key == "busy-at") {
            if (value != "erase" && value != "write")
                return bad("must be erase or write");
            // Both flags start as true, so naming one operation has to clear the other:
            // "busy-at=erase" leaves erase true and write false.
            out.faults.busyAfterErase = value == "erase";
            out.faults.busyAfterWrite = value == "write";
        } else if (key == "stuck-session") {
            if (!parseBool(value, out.faults.stuckSession))
                return bad("must be true or false");
        } else if (key == "mailbox-lag") {
            if (!parseNumber(value, 0, 1000000, out.faults.mailboxLagReads))
                return bad("needs a number of reads");
        } else {
            return bad("is not a known key");
        }
    }
    // This waits until all keys are read because they may come in any order.
    if (out.serial.isEmpty()) {
        *error = QString("\"--usb %1\" needs a serial number (serial=...).").arg(spec);
        return false;
    }
    return true;
}

// args is replaced only on success, so a failed call leaves it whole. units may by then have
// gained the specifications read before the mistake.
bool takeUsbArguments(QStringList &args, QVector<UsbUnitOptions> &units, QStringList &runCommand, QString *error)
{
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        if (arg == "--run") {
            // Everything after "--run" belongs to the command, even another "--usb", so the scan
            // ends here.
            runCommand = args.mid(i + 1);
            if (runCommand.isEmpty()) {
                *error = QStringLiteral("\"--run\" needs a command.");
                return false;
            }
            break;
        }
        QString value;
        if (arg.startsWith("--usb=")) {
            value = arg.mid(6);
        } else if (arg == "--usb") {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("\"--usb\" needs a unit description such as model=16,serial=T16A.");
                return false;
            }
            value = args.at(++i);
        } else {
            rest << arg;
            continue;
        }
        UsbUnitOptions unit;
        if (!parseUsbSpec(value, unit, error))
            return false;
        // The comparison is case-sensitive and covers units that were in the list before the call
        // as well as those just added.
        for (const UsbUnitOptions &other : units)
            if (other.serial == unit.serial) {
                *error = QString("Two USB units have the serial number \"%1\".").arg(unit.serial);
                return false;
            }
        units << unit;
    }
    if (!runCommand.isEmpty() && units.isEmpty()) {
        *error = QStringLiteral("\"--run\" needs at least one \"--usb\" unit.");
        return false;
    }
    args = rest;
    return true;
}

bool argumentsWantUsb(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // A "--usb" after this point is an argument of the command: "--run tool --usb x" answers
        // false.
        if (arg == "--run")
            return false;
        if (arg == "--usb" || arg.startsWith("--usb="))
            return true;
    }
    return false;
}

// Expects the list that takeUsbArguments leaves behind. On the full line, a "--unit" meant for the
// command after "--run" would count too.
bool argumentsNameNetworkUnits(const QStringList &args)
{
    for (const QString &arg : args)
        if (arg == QLatin1String("--unit") || arg.startsWith(QLatin1String("--unit=")))
            return true;
    return false;
}

QString usbUsageText()
{
    // The keys are listed by hand, so a key added to parseUsbSpec must be added here too.
    return QStringLiteral("\n"
                          "USB units (--usb KEY=VALUE,..., any number; emulated with umockdev):\n"
                          "  model=16|4  serial=WORD   the model and its serial number (needed)\n"
                          "  name=TEXT  id=12HEX       name and unique id in its registers\n"
                          "  unit=N                    share its state with the Nth --unit (both ways)\n"
                          "  bootloader=true           runs its bootloader   bulk=false  no bulk endpoints\n"
                          "  extra-endpoints=true      an interrupt IN endpoint first, a second bulk OUT last\n"
                          "  ready-after=N             its ready flag reads 0 N times first\n"
                          "  vendor=0xV product=0xP    present another maker's identifiers\n"
                          "  stall=REQ no-answer=REQ unplug-at=REQ corrupt=REQ   faults of one request\n"
                          "                            (REQ a code such as 0x53, or bulk for memory data)\n"
                          "  busy=N|forever            memory engine busy for N polls after erase and write\n"
                          "  busy-at=erase|write       busy= only after erases, or only after writes\n"
                          "  stuck-session=true        closing a memory session leaves its flag set\n"
                          "  mailbox-lag=N             the firmware-information mailbox answers after N reads\n"
                          "  --run COMMAND ARGS...     run COMMAND beside the units, exit with its status\n");
}

} // namespace Sim
