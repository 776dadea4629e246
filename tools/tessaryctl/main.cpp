// tessaryctl: every Tessary unit and every setting, from the command line,
// through the same classes as the Tessary Setup window.

#include "ctlcommands.h"
#include "ctlfind.h"
#include "ctlfleet.h"
#include "ctlupdate.h"
#include "ctlwatch.h"
#include "tessarymodel.h"
#include "unicastaddress.h"
#include "unitsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

using namespace Patchora;

namespace {

// The numbers here are plain text and do not follow the Ctl status constants the code returns, so
// a status that is added or renumbered has to be changed in both places. help() prints this block
// after the parser's own text.
const char *const ExitStatusText = "Exit status:\n"
                                   "  0  done: every change was acknowledged by the unit\n"
                                   "  1  wrong command line\n"
                                   "  2  no unit answered at the address in time\n"
                                   "  3  a value the unit does not take; nothing was sent\n"
                                   "  4  the unit refused a change (NAK)\n"
                                   "  5  the link dropped or went quiet before every change was acknowledged;\n"
                                   "     the changes may not have been applied\n"
                                   "  6  a label-set file could not be read, written or understood; nothing was sent\n"
                                   "  7  the unit needs a firmware update first\n"
                                   "  8  apply: some units failed or were not found; the others were done\n";

// Goes into the parser's application description, so it appears in the general help and in the
// help of each single command. It is read as Latin-1, so a character outside that set would come
// out garbled.
const char *const CommandsText =
    "Commands:\n"
    "  discover [--timeout SECONDS] [--json]   list the units found by DNS-SD\n"
    "  discover --usb [--json]                 list the units attached by USB\n"
    "  find ADDRESS [--json]                   ask one address directly for its unit\n"
    "  find RANGE [--rate N] [--force] [--json]   ask every address of a range such as 10.1.2.0/24\n"
    "  show ADDRESS [--json]                   print every setting of a unit\n"
    "  set ADDRESS OPTIONS...                  change settings and wait for the unit's acknowledgement\n"
    "  labels export ADDRESS FILE              save the unit's labels as a label set\n"
    "  labels import ADDRESS FILE              write a label set's labels to the unit\n"
    "  update ADDRESS [--package FILE] [--force] [--json]   update the unit's firmware\n"
    "  backup ADDRESS FILE                     save every setting of a unit as a settings document (- for stdout)\n"
    "  restore ADDRESS FILE [--dry-run]        send what differs from a settings document\n"
    "  apply FLEET [--dry-run] [--jobs N] [--json]   bring every unit of a fleet file to its settings\n"
    "  watch ADDRESS... [--json]               print each change the units report until interrupted\n"
    "Run \"tessaryctl COMMAND --help\" for the options of one command.\n"
    "ADDRESS is a unit's IPv4 address, usb:SERIAL for a unit attached by USB\n"
    "(its USB serial number, as discover --usb lists it), or name:TEXT or id:HEX\n"
    "for a unit found by DNS-SD by the name it reports or its unique id.\n"
    "Input and view numbers count from 1, as on the unit.\n";

// One stream for the life of the process. UTF-8 is set explicitly so that unit names and labels
// quoted in a message do not depend on the locale. The stream buffers, so whoever writes to it has
// to flush it, as fail() does.
QTextStream &err()
{
    static QTextStream stream(stderr);
    stream.setCodec("UTF-8");
    return stream;
}

// Writes the sentence to stderr and hands the status back, so a caller can report and leave main()
// in one return statement. Keeping errors off stdout leaves the output there, JSON for instance,
// free of them.
int fail(int status, const QString &sentence)
{
    err() << "tessaryctl: " << sentence << "\n";
    err().flush();
    return status;
}

// Turns the result of a run function into the exit status of the process: a failed result is
// printed and its own status kept, and anything else becomes CtlOk.
int finish(const CtlResult &result)
{
    return result.failed() ? fail(result.status, result.error) : CtlOk;
}

// Used in place of the parser's showHelp(), which would end the process before the exit statuses
// could be added. The local stream is flushed when it goes out of scope on return.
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
    // Written as !(seconds > 0) so that "nan", which compares false with everything, is refused
    // along with 0 and negative numbers. The upper limit refuses "inf" and keeps the product
    // within an int: 3600 gives 3600000.
    if (!ok || !(seconds > 0) || seconds > 3600)
        return 0;
    // The conversion cuts off fractions, so 0.0004 seconds would become 0, which callers read as a
    // bad value; the lower bound of 1 keeps it a valid wait. "0.5" gives 500.
    return qMax(1, int(seconds * 1000));
}

// Tells whether the text reads as a whole number, with spaces around it allowed: " 3 " gives 3.
// *number is written either way and is 0 when the text cannot be read, so callers must look at the
// return value first.
bool positiveNumber(const QString &text, int *number)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    *number = n;
    return ok;
}

// The outcome of one parsing step. A default-made value, as in "return {};", has status -1 and
// means there is nothing to report; callers test for status >= 0 and then leave with that status
// and error.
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

// Fills *unit from an address in one of its forms and from --port and --wait. Fields without an
// option keep the defaults of UnitAddress. takesPort is false for commands that define no --port;
// it also switches off the usb:, name: and id: forms, so such text goes on to the plain address
// parser. After a failure *unit may be partly filled and should not be used.
Parsed unitAddress(const QCommandLineParser &parser, const QString &text, bool takesPort, UnitAddress *unit)
{
    // The serial number is everything after the four characters of the prefix, so "usb:T16A" gives
    // "T16A". Only usbSerial and the wait are set here; address and port stay as they were.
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
    // Tested on the text from the first colon on, so a name may itself contain colons: "name:Rack
    // A:2" has the value "Rack A:2".
    if (takesPort && (text.startsWith(QLatin1String("name:")) || text.startsWith(QLatin1String("id:")))) {
        if (text.section(QLatin1Char(':'), 1).isEmpty())
            return usageError(
                QStringLiteral("%1 needs the unit's name or id, as in name:Rack A or id:7C2E0D112233.").arg(text));
        // isSet() can be asked directly here, unlike in the usb: branch: update comes with
        // takesPort true only for a usb: address, and the other commands that reach this line all
        // define --port.
        if (parser.isSet(QStringLiteral("port")))
            return usageError(QStringLiteral("--port is for addresses: %1 finds the unit's port through DNS-SD.")
                                  .arg(text.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':')));
        if (parser.isSet(QStringLiteral("wait"))) {
            unit->waitMs = secondsOption(parser.value(QStringLiteral("wait")));
            if (!unit->waitMs)
                return usageError(QStringLiteral("--wait takes a number of seconds above 0 and up to 3600."));
        }
        // Done last, after the options have been checked, so that a mistyped --wait is reported
        // without a search first. A failed search keeps its own status instead of becoming a usage
        // error.
        const CtlResult found = resolveByDiscovery(text, unit);
        if (found.failed())
            return {found.status, found.error};
        return {};
    }
    // What is left has to be a unicast address. The parser supplies the sentence for a refusal,
    // and the address is stored as QHostAddress writes it, not as it was typed.
    QHostAddress host;
    QString refusal;
    if (!UnicastAddress::parse(text, &host, &refusal))
        return usageError(refusal);
    unit->address = host.toString();
    if (takesPort && parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
        // The range is checked on the wider type before the cast to 16 bits; otherwise 70000 would
        // wrap to port 4464.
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

// Reads a whole number for an option, with `what` as the words for the expected value in the
// error. The three texts go into one arg() call, so a "%1" typed by the user is printed as it
// stands and not replaced.
Parsed numberOption(const QString &option, const QString &text, const QString &what, int *number)
{
    if (!positiveNumber(text, number))
        return unreadableValue(QStringLiteral("--%1 takes %2, not \"%3\"").arg(option, what, text));
    return {};
}

// The options of set: one for each setting of the table, then the locks.
QList<QCommandLineOption> setOptions()
{
    // Built from the same table that setRequest() walks, so the options the parser knows and the
    // ones that are read cannot drift apart. unlock-view is not in the table and is handled by
    // name in both functions.
    QList<QCommandLineOption> options;
    for (const UnitSetting &s : UnitSettings::all())
        options.append({QString::fromLatin1(s.option), QString::fromLatin1(s.help), QString::fromLatin1(s.valueName)});
    options.append({QStringLiteral("unlock-view"),
                    QStringLiteral("Release the lock on view N (Tessary 16); repeatable."), QStringLiteral("N")});
    return options;
}

// Collects the edits in the order of the settings table, not in the order of the command line;
// repeated labels of one option keep their typed order. It stops at the first value that cannot be
// read, leaving *r partly filled, so the caller must not send it after an error.
Parsed setRequest(const QCommandLineParser &parser, SetRequest *r)
{
    for (const UnitSetting &s : UnitSettings::all()) {
        const QString option = QString::fromLatin1(s.option);
        if (!parser.isSet(option))
            continue;
        if (s.kind == UnitSetting::PortLabels) {
            const QString what = s.group == Input ? QStringLiteral("an input") : QStringLiteral("a view");
            for (const QString &value : parser.values(option)) {
                // The first equals sign divides number and label, so "3=A=B" labels port 3 "A=B",
                // and "3=" gives an empty label.
                const int equals = value.indexOf(QLatin1Char('='));
                int number = 0;
                // The missing sign has to be tested first: left(-1) returns the whole string, so a
                // bare "3" would otherwise pass as port 3 with the label "3".
                if (equals < 0 || !positiveNumber(value.left(equals), &number))
                    return unreadableValue(
                        QStringLiteral("--%1 takes %2 number, an equals sign and the label, as in 3=Camera 3, "
                                       "not \"%3\"")
                            .arg(option, what, value));
                r->edits.append({&s, number, value.mid(equals + 1)});
            }
            continue;
        }
        // A repeated option: the last one counts.
        QString value = parser.values(option).constLast();
        // Spaces around an address carry no meaning and are dropped. Other kinds of value are
        // passed on as typed, because a space may belong to them.
        if (s.kind == UnitSetting::NetworkAddress)
            value = value.trimmed();
        // An empty string means the value can be read.
        const QString problem = UnitSettings::readProblem(s, value);
        if (!problem.isEmpty())
            return unreadableValue(QStringLiteral("--%1 %2").arg(option, problem));
        // The 0 stands where a label edit has its port number; these settings belong to the unit
        // as a whole.
        r->edits.append({&s, 0, value});
    }
    for (const QString &value : parser.values(QStringLiteral("unlock-view"))) {
        int number = 0;
        const Parsed p = numberOption(QStringLiteral("unlock-view"), value, QStringLiteral("a view number"), &number);
        if (p.status >= 0)
            return p;
        r->unlockViews.append(number);
    }
    // Checked after both loops, since an unlock alone is also a change.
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
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("discover, find, show, set, labels, update, backup, restore or apply."));
    // A first pass, only to learn the command. Its result is ignored because the options of the
    // command are not defined yet and count as unknown. The value of an unknown option is taken
    // for a positional argument, so "--timeout 5 discover" would yield the command "5"; the
    // command has to come before such options, or the value be joined with an equals sign.
    parser.parse(QCoreApplication::arguments());
    const QStringList first = parser.positionalArguments();
    const QString command = first.value(0);
    // Only without a command are --version, --help and unknown options dealt with here.
    // "tessaryctl --help show" has a command, so it goes on to the help of show.
    if (command.isEmpty()) {
        // showVersion() prints and ends the process, so nothing after it runs.
        if (parser.isSet(versionOption))
            parser.showVersion();
        if (parser.isSet(helpOption))
            return help(parser);
        if (!parser.unknownOptionNames().isEmpty())
            return fail(CtlUsage, parser.errorText());
        return fail(CtlUsage, QStringLiteral("a command is needed: discover, find, show, set or labels "
                                             "(tessaryctl --help lists them)."));
    }

    // Shared by the branches below, each of which adds only the options its command takes. An
    // option that is not added is refused by the second parse.
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Print one JSON document."));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("The unit's control port (default 9990)."), QStringLiteral("N"));
    const QCommandLineOption waitOption(
        QStringLiteral("wait"),
        QStringLiteral("How long to wait for the unit to answer, and again for its acknowledgements (default 10)."),
        QStringLiteral("SECONDS"));
    // Removes the general "command" entry so that the help of a command shows only its own
    // arguments. These entries serve the help text alone; the number of arguments is checked by
    // hand further down.
    parser.clearPositionalArguments();

    QString subcommand;
    // Index of the address among the positional arguments, where 0 is the command itself. labels
    // moves it to 2 because export or import stands in between.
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
        parser.addPositionalArgument(QStringLiteral("ADDRESS"),
                                     QStringLiteral("The unit's IPv4 address, or a range such as 10.1.2.0/24."));
        parser.addOptions({waitOption, jsonOption});
        parser.addOptions({
            {QStringLiteral("rate"), QStringLiteral("In a range: addresses asked a second (default 50)."),
             QStringLiteral("N")},
            {QStringLiteral("force"), QStringLiteral("Ask a range larger than /16.")},
        });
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
        parser.addOptions(setOptions());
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
    } else if (command == QLatin1String("backup") || command == QLatin1String("restore")) {
        const bool backup = command == QLatin1String("backup");
        parser.addPositionalArgument(command, backup ? QStringLiteral("Save every setting of a unit as a settings "
                                                                      "document (YAML).")
                                                     : QStringLiteral("Send the settings of a document that differ "
                                                                      "from the unit's."));
        parser.addPositionalArgument(QStringLiteral("ADDRESS"),
                                     QStringLiteral("The unit's IPv4 address, or usb:SERIAL."));
        parser.addPositionalArgument(QStringLiteral("FILE"), backup ? QStringLiteral("The document to write, or -.")
                                                                    : QStringLiteral("The settings document."));
        parser.addOptions({portOption, waitOption});
        if (!backup)
            parser.addOption(
                {QStringLiteral("dry-run"), QStringLiteral("Read the unit and list the changes; send none.")});
    } else if (command == QLatin1String("watch")) {
        parser.addPositionalArgument(QStringLiteral("watch"),
                                     QStringLiteral("Print each change the units report, as it happens, until "
                                                    "interrupted."));
        parser.addPositionalArgument(QStringLiteral("ADDRESS..."),
                                     QStringLiteral("Units' IPv4 addresses, name:TEXT or id:HEX."));
        parser.addOptions({portOption, waitOption});
        parser.addOption({QStringLiteral("json"), QStringLiteral("Print one JSON object a line.")});
    } else if (command == QLatin1String("apply")) {
        parser.addPositionalArgument(QStringLiteral("apply"),
                                     QStringLiteral("Bring every unit of a fleet file to the settings it gives."));
        parser.addPositionalArgument(QStringLiteral("FLEET"), QStringLiteral("The fleet file (YAML)."));
        parser.addOptions({waitOption, jsonOption});
        parser.addOptions({
            {QStringLiteral("dry-run"), QStringLiteral("Connect, read and list the changes; send none.")},
            {QStringLiteral("jobs"), QStringLiteral("Units worked on at once (default 8)."), QStringLiteral("N")},
        });
    } else {
        return fail(CtlUsage,
                    QStringLiteral("unknown command \"%1\" (tessaryctl --help lists the commands).").arg(command));
    }

    // The second pass starts afresh with the options of the command defined, and this time an
    // unknown option or a missing value is an error. It comes before the test for --help, so a
    // wrong option next to --help is still reported as an error.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(CtlUsage, parser.errorText() + QStringLiteral("."));
    if (parser.isSet(helpOption))
        return help(parser);
    if (parser.isSet(versionOption))
        parser.showVersion();
    const QStringList args = parser.positionalArguments();
    // value() gives an empty string when the argument is missing, which the check of export and
    // import below then refuses.
    if (command == QLatin1String("labels"))
        subcommand = args.value(1);
    // The commands are ruled out before isSet() is asked, because set, labels, backup and restore
    // define no --json and Qt warns about an undefined option. watch has a --json of its own
    // meaning, one object a line, and reads it in its own branch.
    const bool json = command != QLatin1String("set") && command != QLatin1String("labels")
                      && command != QLatin1String("watch") && command != QLatin1String("backup")
                      && command != QLatin1String("restore") && parser.isSet(jsonOption);

    if (command == QLatin1String("watch")) {
        if (args.size() < 2)
            return fail(CtlUsage, QStringLiteral("watch takes one or more addresses."));
        QList<UnitAddress> units;
        // Every address is read, and names are looked up, before watching begins, so one bad
        // address ends the command with nothing watched. --port and --wait hold for the whole
        // list, and --port together with a name: or id: entry is refused.
        for (const QString &text : args.mid(1)) {
            // Has to be tested here, since unitAddress() is called with takesPort true and would
            // accept the usb: form.
            if (text.startsWith(QLatin1String("usb:")))
                return fail(CtlUsage, QStringLiteral("watch follows units on the network, not %1.").arg(text));
            UnitAddress unit;
            const Parsed p = unitAddress(parser, text, true, &unit);
            if (p.status >= 0)
                return fail(p.status, p.error);
            units << unit;
        }
        return finish(runWatch(units, parser.isSet(QStringLiteral("json"))));
    }
    if (command == QLatin1String("apply")) {
        if (args.size() != 2)
            return fail(CtlUsage, QStringLiteral("apply takes one fleet file."));
        ApplyRequest apply;
        apply.file = args.at(1);
        apply.dryRun = parser.isSet(QStringLiteral("dry-run"));
        apply.json = json;
        if (parser.isSet(QStringLiteral("jobs"))) {
            bool ok = false;
            apply.jobs = parser.value(QStringLiteral("jobs")).toInt(&ok);
            // toInt() gives 0 for text it cannot read, and ok tells that apart, though 0 is out of
            // range as well. Without --jobs the default of ApplyRequest stays.
            if (!ok || apply.jobs < 1 || apply.jobs > 256)
                return fail(CtlUsage, QStringLiteral("--jobs takes a number from 1 to 256."));
        }
        if (parser.isSet(waitOption)) {
            apply.waitMs = secondsOption(parser.value(waitOption));
            if (!apply.waitMs)
                return fail(CtlUsage, QStringLiteral("--wait takes a number of seconds above 0 and up to 3600."));
        }
        return finish(runApply(apply));
    }
    if (command == QLatin1String("discover")) {
        if (args.size() != 1)
            return fail(CtlUsage, QStringLiteral("discover takes no address."));
        // Milliseconds, matching the 3 seconds named in the help. The same limit is handed to the
        // USB listing.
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

    const bool documentCommand = command == QLatin1String("backup") || command == QLatin1String("restore");
    // Counts the command itself: "labels export ADDRESS FILE" is 4, "backup ADDRESS FILE" is 3,
    // "show ADDRESS" is 2. Once the count matches, the args.at() calls below stay within the list.
    const int expected = command == QLatin1String("labels") ? 4 : documentCommand ? 3 : 2;
    // Comes before the count so that a missing or misspelt word is named as such, and so that the
    // next message can quote a valid subcommand.
    if (command == QLatin1String("labels") && subcommand != QLatin1String("export")
        && subcommand != QLatin1String("import"))
        return fail(CtlUsage, QStringLiteral("labels takes export or import, then the address and the file."));
    if (args.size() != expected) {
        return fail(CtlUsage, expected == 4   ? QStringLiteral("labels %1 takes an address and a file.").arg(subcommand)
                              : expected == 3 ? QStringLiteral("%1 takes an address and a file.").arg(command)
                                              : QStringLiteral("%1 takes one address.").arg(command));
    }
    // A range has to be taken out before unitAddress(), which reads a single address.
    if (command == QLatin1String("find") && isAddressRange(args.at(addressAt))) {
        FindRangeRequest find;
        find.range = args.at(addressAt);
        find.json = json;
        find.force = parser.isSet(QStringLiteral("force"));
        if (parser.isSet(QStringLiteral("rate"))) {
            bool ok = false;
            find.rate = parser.value(QStringLiteral("rate")).toInt(&ok);
            if (!ok || find.rate < 1 || find.rate > 1000)
                return fail(CtlUsage, QStringLiteral("--rate takes a number of queries a second from 1 to 1000."));
        }
        if (parser.isSet(waitOption)) {
            find.waitMs = secondsOption(parser.value(waitOption));
            if (!find.waitMs)
                return fail(CtlUsage, QStringLiteral("--wait takes a number of seconds above 0 and up to 3600."));
        }
        return finish(runFindRange(find));
    }
    // Reached only when the argument is not a range, so these options would have no effect; they
    // are refused instead of ignored. The test of the command comes first because the other
    // commands define no --rate.
    if (command == QLatin1String("find")
        && (parser.isSet(QStringLiteral("rate")) || parser.isSet(QStringLiteral("force"))))
        return fail(CtlUsage, QStringLiteral("--rate and --force are for a range of addresses, such as 10.1.2.0/24."));
    // Handled apart from the network update: here unitAddress() gets takesPort true so that it
    // knows the usb: form, while the call below passes false for update.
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
    // For a name: or id: address this already searches the network, so with set the lookup happens
    // before the values of the settings are read.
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
        // The wait for the restart is replaced only when the user gave --wait. Otherwise
        // UpdateRequest keeps its own value instead of taking over the default meant for a unit's
        // answer.
        if (parser.isSet(waitOption))
            update.restartWaitMs = unit.waitMs;
        return finish(runUpdate(update));
    }
    if (command == QLatin1String("show"))
        return finish(runShow(unit, json));
    if (command == QLatin1String("backup"))
        return finish(runBackup(unit, args.at(2)));
    if (command == QLatin1String("restore"))
        return finish(runRestore(unit, args.at(2), parser.isSet(QStringLiteral("dry-run"))));
    if (command == QLatin1String("set")) {
        SetRequest request;
        request.unit = unit;
        // The address is already in the request; this adds the edits and unlocks. A value that
        // cannot be read ends the command here, before runSet() is called.
        p = setRequest(parser, &request);
        if (p.status >= 0)
            return fail(p.status, p.error);
        return finish(runSet(request));
    }
    // Only labels gets this far, and its subcommand was checked above, so whatever is not export
    // is import.
    if (subcommand == QLatin1String("export"))
        return finish(runLabelsExport(unit, args.at(3)));
    return finish(runLabelsImport(unit, args.at(3)));
}
