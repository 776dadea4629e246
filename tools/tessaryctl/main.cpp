// tessaryctl: every Tessary unit and every setting, from the command line,
// through the same classes as the Tessary Setup window.

#include "ctlcommands.h"
#include "ctlupdate.h"
#include "tessarymodel.h"
#include "unicastaddress.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

using namespace Patchora;

namespace {

const char *const ExitStatusText = "Exit status:\n"
                                   "  0  done: every change was acknowledged by the unit\n"
                                   "  1  wrong command line\n"
                                   "  2  no unit answered at the address in time\n"
                                   "  3  a value the unit does not take; nothing was sent\n"
                                   "  4  the unit refused a change (NAK)\n"
                                   "  5  the link dropped or went quiet before every change was acknowledged;\n"
                                   "     the changes may not have been applied\n"
                                   "  6  a label-set file could not be read, written or understood; nothing was sent\n"
                                   "  7  the unit needs a firmware update first\n";

const char *const CommandsText =
    "Commands:\n"
    "  discover [--timeout SECONDS] [--json]   list the units found by DNS-SD\n"
    "  discover --usb [--json]                 list the units attached by USB\n"
    "  find ADDRESS [--json]                   ask one address directly for its unit\n"
    "  show ADDRESS [--json]                   print every setting of a unit\n"
    "  set ADDRESS OPTIONS...                  change settings and wait for the unit's acknowledgement\n"
    "  labels export ADDRESS FILE              save the unit's labels as a label set\n"
    "  labels import ADDRESS FILE              write a label set's labels to the unit\n"
    "  update ADDRESS [--package FILE] [--force] [--json]   update the unit's firmware\n"
    "Run \"tessaryctl COMMAND --help\" for the options of one command.\n"
    "ADDRESS is a unit's IPv4 address, or usb:SERIAL for a unit attached by USB\n"
    "(its USB serial number, as discover --usb lists it).\n"
    "Input and view numbers count from 1, as on the unit.\n";

QTextStream &err()
{
    static QTextStream stream(stderr);
    stream.setCodec("UTF-8");
    return stream;
}

int fail(int status, const QString &sentence)
{
    err() << "tessaryctl: " << sentence << "\n";
    err().flush();
    return status;
}

int finish(const CtlResult &result)
{
    return result.failed() ? fail(result.status, result.error) : CtlOk;
}

int help(const QCommandLineParser &parser)
{
    QTextStream out(stdout);
    out << parser.helpText() << "\n" << ExitStatusText;
    return CtlOk;
}

// A count of seconds given on the command line, as milliseconds; 0 when it is not one.
int secondsOption(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !(seconds > 0) || seconds > 3600)
        return 0;
    return qMax(1, int(seconds * 1000));
}

bool positiveNumber(const QString &text, int *number)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    *number = n;
    return ok;
}

struct Parsed {
    int status = -1; // -1: go on
    QString error;
};

Parsed usageError(const QString &sentence)
{
    return {CtlUsage, sentence};
}

// An option whose value cannot be read at all: a wrong command line, whatever
// the unit would take.
Parsed unreadableValue(const QString &sentence)
{
    return {CtlUsage, sentence + QStringLiteral("; nothing was sent.")};
}

Parsed unitAddress(const QCommandLineParser &parser, const QString &text, bool takesPort, UnitAddress *unit)
{
    if (takesPort && text.startsWith(QLatin1String("usb:"))) {
        unit->usbSerial = text.mid(4);
        if (unit->usbSerial.isEmpty())
            return usageError(QStringLiteral("usb: needs the unit's serial number, as in usb:T16A."));
        // optionNames(): "update" defines no --port, and isSet() would complain of it.
        if (parser.optionNames().contains(QStringLiteral("port")))
            return usageError(QStringLiteral("--port is for units on the network, not usb:%1.").arg(unit->usbSerial));
        if (parser.isSet(QStringLiteral("wait"))) {
            unit->waitMs = secondsOption(parser.value(QStringLiteral("wait")));
            if (!unit->waitMs)
                return usageError(QStringLiteral("--wait takes a number of seconds above 0 and up to 3600."));
        }
        return {};
    }
    QHostAddress host;
    QString refusal;
    if (!UnicastAddress::parse(text, &host, &refusal))
        return usageError(refusal);
    unit->address = host.toString();
    if (takesPort && parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return usageError(
                QStringLiteral("\"%1\" is not a TCP port number.").arg(parser.value(QStringLiteral("port"))));
        unit->port = uint16_t(port);
    }
    if (parser.isSet(QStringLiteral("wait"))) {
        unit->waitMs = secondsOption(parser.value(QStringLiteral("wait")));
        if (!unit->waitMs)
            return usageError(QStringLiteral("--wait takes a number of seconds above 0 and up to 3600."));
    }
    return {};
}

Parsed onOffOption(const QCommandLineParser &parser, const QString &name, std::optional<bool> *value)
{
    if (!parser.isSet(name))
        return {};
    const QString text = parser.value(name);
    if (text == QLatin1String("on"))
        *value = true;
    else if (text == QLatin1String("off"))
        *value = false;
    else
        return unreadableValue(QStringLiteral("--%1 takes on or off, not \"%2\"").arg(name, text));
    return {};
}

Parsed numberOption(const QString &option, const QString &text, const QString &what, int *number)
{
    if (!positiveNumber(text, number))
        return unreadableValue(QStringLiteral("--%1 takes %2, not \"%3\"").arg(option, what, text));
    return {};
}

Parsed labelOptions(const QCommandLineParser &parser, const QString &option, const QString &what,
                    QList<QPair<int, QString>> *labels)
{
    for (const QString &value : parser.values(option)) {
        const int equals = value.indexOf(QLatin1Char('='));
        int number = 0;
        if (equals < 0 || !positiveNumber(value.left(equals), &number))
            return unreadableValue(
                QStringLiteral("--%1 takes %2 number, an equals sign and the label, as in 3=Camera 3, "
                               "not \"%3\"")
                    .arg(option, what, value));
        labels->append({number, value.mid(equals + 1)});
    }
    return {};
}

Parsed setRequest(const QCommandLineParser &parser, SetRequest *r)
{
    if (parser.isSet(QStringLiteral("name")))
        r->name = parser.value(QStringLiteral("name"));
    if (parser.isSet(QStringLiteral("layout"))) {
        LayoutId layout;
        if (!TessaryModel::layoutForWord(parser.value(QStringLiteral("layout")), &layout))
            return unreadableValue(QStringLiteral("\"%1\" is not a layout: use solo, 2x2, 3x3 or 4x4")
                                       .arg(parser.value(QStringLiteral("layout"))));
        r->layout = layout;
    }
    if (parser.isSet(QStringLiteral("format"))) {
        OutputFormat format;
        if (!TessaryModel::outputFormatForWord(parser.value(QStringLiteral("format")), &format)) {
            QStringList words;
            for (int i = 0; i < OutputFormatCount; ++i)
                words << TessaryModel::outputFormatWord(OutputFormat(i));
            return unreadableValue(QStringLiteral("\"%1\" is not an output format: the words are %2")
                                       .arg(parser.value(QStringLiteral("format")), words.join(QStringLiteral(", "))));
        }
        r->outputFormat = format;
    }
    for (const auto &flag : {qMakePair(QStringLiteral("widescreen-sd"), &r->widescreenSD),
                             qMakePair(QStringLiteral("border"), &r->displayBorder),
                             qMakePair(QStringLiteral("labels"), &r->displayLabels),
                             qMakePair(QStringLiteral("audio-meters"), &r->displayAudioMeters),
                             qMakePair(QStringLiteral("tally"), &r->displaySdiTally)}) {
        const Parsed p = onOffOption(parser, flag.first, flag.second);
        if (p.status >= 0)
            return p;
    }
    for (const auto &source : {qMakePair(QStringLiteral("audio-source"), &r->audioSource),
                               qMakePair(QStringLiteral("solo-source"), &r->soloSource)}) {
        if (!parser.isSet(source.first))
            continue;
        int number = 0;
        const Parsed p =
            numberOption(source.first, parser.value(source.first), QStringLiteral("an input number"), &number);
        if (p.status >= 0)
            return p;
        *source.second = number;
    }
    Parsed p = labelOptions(parser, QStringLiteral("input-label"), QStringLiteral("an input"), &r->inputLabels);
    if (p.status >= 0)
        return p;
    p = labelOptions(parser, QStringLiteral("view-label"), QStringLiteral("a view"), &r->viewLabels);
    if (p.status >= 0)
        return p;
    if (parser.isSet(QStringLiteral("serial-protocol"))) {
        const QString word = parser.value(QStringLiteral("serial-protocol"));
        if (word == QLatin1String("client"))
            r->serialProtocol = LeitchClient;
        else if (word == QLatin1String("server"))
            r->serialProtocol = LeitchServer;
        else
            return unreadableValue(QStringLiteral("--serial-protocol takes client or server, not \"%1\"").arg(word));
    }
    const Parsed dhcp = onOffOption(parser, QStringLiteral("dhcp"), &r->dhcp);
    if (dhcp.status >= 0)
        return dhcp;
    for (const auto &field : {qMakePair(QStringLiteral("ip-address"), &r->ipAddress),
                              qMakePair(QStringLiteral("subnet-mask"), &r->subnetMask),
                              qMakePair(QStringLiteral("gateway"), &r->gateway)}) {
        if (parser.isSet(field.first))
            *field.second = parser.value(field.first).trimmed();
    }
    for (const QString &value : parser.values(QStringLiteral("unlock-view"))) {
        int number = 0;
        p = numberOption(QStringLiteral("unlock-view"), value, QStringLiteral("a view number"), &number);
        if (p.status >= 0)
            return p;
        r->unlockViews.append(number);
    }
    if (r->isEmpty())
        return usageError(QStringLiteral("set needs at least one change, such as --border on."));
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaryctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Finds Tessary units on the network, shows their settings and changes them.\n\n%1")
            .arg(QString::fromLatin1(CommandsText)));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("discover, find, show, set, labels or update."));
    parser.parse(QCoreApplication::arguments());
    const QStringList first = parser.positionalArguments();
    const QString command = first.value(0);
    if (command.isEmpty()) {
        if (parser.isSet(versionOption))
            parser.showVersion();
        if (parser.isSet(helpOption))
            return help(parser);
        if (!parser.unknownOptionNames().isEmpty())
            return fail(CtlUsage, parser.errorText());
        return fail(CtlUsage, QStringLiteral("a command is needed: discover, find, show, set or labels "
                                             "(tessaryctl --help lists them)."));
    }

    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Print one JSON document."));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("The unit's control port (default 9990)."), QStringLiteral("N"));
    const QCommandLineOption waitOption(
        QStringLiteral("wait"),
        QStringLiteral("How long to wait for the unit to answer, and again for its acknowledgements (default 10)."),
        QStringLiteral("SECONDS"));
    parser.clearPositionalArguments();

    QString subcommand;
    int addressAt = 1;
    if (command == QLatin1String("discover")) {
        parser.addPositionalArgument(QStringLiteral("discover"), QStringLiteral("List the units found by DNS-SD."));
        parser.addOption(
            {QStringLiteral("timeout"), QStringLiteral("How long to browse (default 3)."), QStringLiteral("SECONDS")});
        parser.addOption({QStringLiteral("usb"), QStringLiteral("List the units attached by USB instead.")});
        parser.addOption(jsonOption);
    } else if (command == QLatin1String("find")) {
        parser.addPositionalArgument(QStringLiteral("find"),
                                     QStringLiteral("Ask one address directly (DNS on UDP port 5353) for its unit."));
        parser.addPositionalArgument(QStringLiteral("ADDRESS"), QStringLiteral("The unit's IPv4 address."));
        parser.addOptions({waitOption, jsonOption});
    } else if (command == QLatin1String("show")) {
        parser.addPositionalArgument(QStringLiteral("show"), QStringLiteral("Print every setting of a unit."));
        parser.addPositionalArgument(QStringLiteral("ADDRESS"),
                                     QStringLiteral("The unit's IPv4 address, or usb:SERIAL."));
        parser.addOptions({portOption, waitOption, jsonOption});
    } else if (command == QLatin1String("set")) {
        parser.addPositionalArgument(QStringLiteral("set"),
                                     QStringLiteral("Change settings; exits 0 once the unit has acknowledged them."));
        parser.addPositionalArgument(QStringLiteral("ADDRESS"), QStringLiteral("The unit's IPv4 address."));
        parser.addOptions({portOption, waitOption});
        parser.addOptions({
            {QStringLiteral("name"), QStringLiteral("The unit's name (at most 63 bytes of UTF-8)."),
             QStringLiteral("TEXT")},
            {QStringLiteral("layout"),
             QStringLiteral("View layout: solo, 2x2, 3x3 or 4x4 (the Tessary 4 has solo and 2x2)."),
             QStringLiteral("LAYOUT")},
            {QStringLiteral("format"),
             QStringLiteral("Output format, a protocol word of the unit's model: 50i, 60i, 50p, 60p (Tessary 16); "
                            "1080i50, 1080i5994, 2160p25, 2160p2997 (Tessary 4)."),
             QStringLiteral("WORD")},
            {QStringLiteral("widescreen-sd"), QStringLiteral("SD output as 16:9 (on) or 4:3 (off)."),
             QStringLiteral("on|off")},
            {QStringLiteral("border"), QStringLiteral("View borders."), QStringLiteral("on|off")},
            {QStringLiteral("labels"), QStringLiteral("View labels on the picture."), QStringLiteral("on|off")},
            {QStringLiteral("audio-meters"), QStringLiteral("Audio meters."), QStringLiteral("on|off")},
            {QStringLiteral("tally"), QStringLiteral("SDI tally."), QStringLiteral("on|off")},
            {QStringLiteral("audio-source"), QStringLiteral("The input whose audio is output (Tessary 4)."),
             QStringLiteral("N")},
            {QStringLiteral("solo-source"), QStringLiteral("The input shown solo (Tessary 4)."), QStringLiteral("N")},
            {QStringLiteral("input-label"), QStringLiteral("Label of input N (at most 39 bytes of UTF-8); repeatable."),
             QStringLiteral("N=TEXT")},
            {QStringLiteral("view-label"),
             QStringLiteral("Label of view N (Tessary 16; at most 39 bytes of UTF-8); repeatable."),
             QStringLiteral("N=TEXT")},
            {QStringLiteral("unlock-view"), QStringLiteral("Release the lock on view N (Tessary 16); repeatable."),
             QStringLiteral("N")},
            {QStringLiteral("dhcp"), QStringLiteral("Address by DHCP (on) or the static one (off); over USB."),
             QStringLiteral("on|off")},
            {QStringLiteral("ip-address"), QStringLiteral("The static IPv4 address (with --dhcp off); over USB."),
             QStringLiteral("ADDRESS")},
            {QStringLiteral("subnet-mask"), QStringLiteral("The static subnet mask; over USB."),
             QStringLiteral("MASK")},
            {QStringLiteral("gateway"), QStringLiteral("The static default gateway; over USB."),
             QStringLiteral("ADDRESS")},
            {QStringLiteral("serial-protocol"),
             QStringLiteral("The Leitch serial protocol: client or server (Tessary 16; over USB)."),
             QStringLiteral("client|server")},
        });
    } else if (command == QLatin1String("labels")) {
        parser.addPositionalArgument(QStringLiteral("labels"), QStringLiteral("Label-set files."));
        parser.addPositionalArgument(
            QStringLiteral("export|import"),
            QStringLiteral("export saves the unit's labels; import writes a file's labels to the unit."));
        parser.addPositionalArgument(QStringLiteral("ADDRESS"), QStringLiteral("The unit's IPv4 address."));
        parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The label-set file."));
        parser.addOptions({portOption, waitOption});
        addressAt = 2;
    } else if (command == QLatin1String("update")) {
        parser.addPositionalArgument(QStringLiteral("update"),
                                     QStringLiteral("Update the unit's firmware over the network (TCP 9994) when it "
                                                    "differs from the package, then wait for the unit to restart."));
        parser.addPositionalArgument(QStringLiteral("ADDRESS"), QStringLiteral("The unit's IPv4 address."));
        parser.addOptions({waitOption, jsonOption});
        parser.addOptions({
            {QStringLiteral("package"),
             QStringLiteral("The firmware package (default: the model's package beside tessaryctl)."),
             QStringLiteral("FILE")},
            {QStringLiteral("force"), QStringLiteral("Upload every image even when the unit is current.")},
        });
    } else {
        return fail(CtlUsage,
                    QStringLiteral("unknown command \"%1\" (tessaryctl --help lists the commands).").arg(command));
    }

    if (!parser.parse(QCoreApplication::arguments()))
        return fail(CtlUsage, parser.errorText() + QStringLiteral("."));
    if (parser.isSet(helpOption))
        return help(parser);
    if (parser.isSet(versionOption))
        parser.showVersion();
    const QStringList args = parser.positionalArguments();
    if (command == QLatin1String("labels"))
        subcommand = args.value(1);
    const bool json = command != QLatin1String("set") && command != QLatin1String("labels") && parser.isSet(jsonOption);

    if (command == QLatin1String("discover")) {
        if (args.size() != 1)
            return fail(CtlUsage, QStringLiteral("discover takes no address."));
        int timeoutMs = 3000;
        if (parser.isSet(QStringLiteral("timeout"))) {
            timeoutMs = secondsOption(parser.value(QStringLiteral("timeout")));
            if (!timeoutMs)
                return fail(CtlUsage, QStringLiteral("--timeout takes a number of seconds above 0 and up to 3600."));
        }
        if (parser.isSet(QStringLiteral("usb")))
            return finish(runDiscoverUsb(timeoutMs, json));
        return finish(runDiscover(timeoutMs, json));
    }

    const int expected = command == QLatin1String("labels") ? 4 : 2;
    if (command == QLatin1String("labels") && subcommand != QLatin1String("export")
        && subcommand != QLatin1String("import"))
        return fail(CtlUsage, QStringLiteral("labels takes export or import, then the address and the file."));
    if (args.size() != expected) {
        return fail(CtlUsage, expected == 4 ? QStringLiteral("labels %1 takes an address and a file.").arg(subcommand)
                                            : QStringLiteral("%1 takes one address.").arg(command));
    }
    if (command == QLatin1String("update") && args.at(addressAt).startsWith(QLatin1String("usb:"))) {
        UnitAddress usb;
        const Parsed parsed = unitAddress(parser, args.at(addressAt), true, &usb);
        if (parsed.status >= 0)
            return fail(parsed.status, parsed.error);
        UpdateRequest update;
        update.packageFile = parser.value(QStringLiteral("package"));
        update.force = parser.isSet(QStringLiteral("force"));
        update.json = json;
        update.answerWaitMs = usb.waitMs;
        return finish(runUsbUpdate(usb.usbSerial, update));
    }
    UnitAddress unit;
    Parsed p = unitAddress(parser, args.at(addressAt),
                           command != QLatin1String("find") && command != QLatin1String("update"), &unit);
    if (p.status >= 0)
        return fail(p.status, p.error);

    if (command == QLatin1String("find"))
        return finish(runFind(unit.address, unit.waitMs, json));
    if (command == QLatin1String("update")) {
        UpdateRequest update;
        update.address = unit.address;
        update.packageFile = parser.value(QStringLiteral("package"));
        update.force = parser.isSet(QStringLiteral("force"));
        update.json = json;
        update.answerWaitMs = unit.waitMs;
        if (parser.isSet(waitOption))
            update.restartWaitMs = unit.waitMs;
        return finish(runUpdate(update));
    }
    if (command == QLatin1String("show"))
        return finish(runShow(unit, json));
    if (command == QLatin1String("set")) {
        SetRequest request;
        request.unit = unit;
        p = setRequest(parser, &request);
        if (p.status >= 0)
            return fail(p.status, p.error);
        return finish(runSet(request));
    }
    if (subcommand == QLatin1String("export"))
        return finish(runLabelsExport(unit, args.at(3)));
    return finish(runLabelsImport(unit, args.at(3)));
}
