/*
 * Turns the command line, and the comma-separated description of each unit, into checked option
 * records. parseCommandLine first collects the global options into one set of defaults, then runs
 * parseUnitSpec once per unit on top of them and fills in the address, name, id and state file
 * that are still empty. Fault keys go through one shared table, so they work the same as global
 * options and as unit keys. Service keys sit in a process-wide map that registerServiceKey must
 * fill before parsing, because unregistered keys are refused. Failures return false with a
 * sentence in the error string.
 */
#include "unitoptions.h"

#include "functionaldescription.h"
#include "keywordtable.h"

#include <QRegularExpression>

namespace Sim {

namespace {

// Service keys, each with whether it takes a value.
QMap<QString, bool> &serviceKeySet()
{
    // Built on the first call, so a key can be registered at any time, even while other static
    // objects are being constructed.
    static QMap<QString, bool> keys;
    return keys;
}

// The protocol's own words, in any case; -1 for none of them.
int wordIndex(const QString &value, const BlockProtocol::KeywordEntry *words, int count)
{
    // Returns the value stored in the table entry, not its position, since the callers cast the
    // result to an enum. They take a negative result as not found.
    for (int i = 0; i < count; ++i)
        if (value.compare(QLatin1String(words[i].text), Qt::CaseInsensitive) == 0)
            return words[i].value;
    return -1;
}

QString wordList(const BlockProtocol::KeywordEntry *words, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QLatin1String(words[i].text);
    return list.join(QStringLiteral(", "));
}

// Writes the result only on success, so a refused value leaves the old setting in place. Empty
// text and numbers too large for an int fail through the ok flag.
bool parseInt(const QString &text, int minimum, int maximum, int &out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < minimum || v > maximum)
        return false;
    out = v;
    return true;
}

// Returns false with an error for a bad value; sets `known` when the key is a fault key.
bool applyFaultKey(const QString &key, const QString &value, UnitFaults &f, bool &known, QString *error)
{
    struct Row {
        const char *key;
        int UnitFaults::*field;
        int minimum;
    };
    // The last column is the smallest value a user may type. For keys whose minimum lies above the
    // off value, such as nak-every with 1 against 0, a unit key can change a fault set for every
    // unit but not switch it off; delay-ms=0 can.
    static const Row rows[] = {
        {"close-after-prelude-bytes", &UnitFaults::closeAfterPreludeBytes, 0},
        {"no-ack-after", &UnitFaults::noAckAfterBlocks, 0},
        {"nak-every", &UnitFaults::nakEvery, 1},
        {"delay-ms", &UnitFaults::answerDelayMs, 0},
        {"prelude-pieces", &UnitFaults::preludePieceBytes, 1},
        {"protocol-major", &UnitFaults::protocolMajor, 0},
        {"long-line", &UnitFaults::longLineBytes, 1},
        {"drop-at-block", &UnitFaults::dropAtBlock, 1},
        {"double-answer", &UnitFaults::doubleAnswers, 0},
        {"faulty-connections", &UnitFaults::faultyConnections, 0},
    };
    // Three outcomes: false is a bad value, true with known set is a stored fault, and true with
    // known clear means the key belongs to someone else. Callers test the return value before
    // looking at known.
    known = false;
    for (const Row &row : rows) {
        if (key != QLatin1String(row.key))
            continue;
        known = true;
        // The member pointer picks the field, so a new integer fault needs only a row above. With
        // nak-every=0 the minimum of 1 makes this fail and the field keeps its value.
        if (!parseInt(value, row.minimum, 100000000, f.*row.field)) {
            *error =
                QString("\"%1\" needs a whole number of at least %2, not \"%3\".").arg(key).arg(row.minimum).arg(value);
            return false;
        }
        return true;
    }
    return true;
}

QVector<QByteArray> splitLabels(const QString &value)
{
    QVector<QByteArray> out;
    // Empty parts are kept because the position is the port index: "A||C" gives three entries, and
    // the empty middle one leaves the label at index 1 at its default.
    for (const QString &part : value.split('|'))
        out << part.trimmed().toUtf8();
    return out;
}

// Splits at commas outside double quotes and removes the quotes.
bool splitSpec(const QString &spec, QStringList &parts, QString *error)
{
    // A quote toggles the state wherever it stands and is dropped, so name="A,B",port=0 gives the
    // parts name=A,B and port=0. There is no escape, so a value cannot contain a double quote.
    QString current;
    bool quoted = false;
    for (const QChar c : spec) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted) {
            parts << current;
            current.clear();
        } else
            current += c;
    }
    if (quoted) {
        *error = QString("The unit description \"%1\" has an unclosed quote.").arg(spec);
        return false;
    }
    // The last part has no comma after it and is added here. An empty description therefore gives
    // one empty part, which parseUnitSpec skips.
    parts << current;
    return true;
}

} // namespace

int32_t UnitOptions::modelId() const
{
    return inputs == 4 ? Patchora::ModelTessary4 : Patchora::ModelTessary16;
}

void registerServiceKey(const QString &key, bool takesValue)
{
    // Registering a key again replaces its flag. Register keys in lower case: parseUnitSpec lowers
    // a key before looking it up, while parseCommandLine looks it up as typed.
    serviceKeySet().insert(key, takesValue);
}

bool parseUnitSpec(const QString &spec, const UnitOptions &defaults, UnitOptions &out, QString *error)
{
    // Starts from the defaults and overwrites key by key, so a repeated key takes its last value.
    // On failure out may hold some of the new values.
    out = defaults;
    // These remember that the user chose a layout or format, which the value alone cannot show
    // when it equals the default.
    bool layoutGiven = false;
    bool formatGiven = false;
    QStringList parts;
    if (!splitSpec(spec, parts, error))
        return false;
    for (const QString &part : parts) {
        if (part.trimmed().isEmpty())
            continue;
        // Only the first equals sign separates, so a value may contain more of them. The key is
        // trimmed and lowered, the value is kept exactly as written.
        const int eq = part.indexOf('=');
        const QString key = (eq < 0 ? part : part.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        // Returns false itself so that each check below can report and leave in one statement.
        const auto bad = [&](const QString &what) {
            *error = QString("In \"--unit %1\": \"%2\" %3.").arg(spec, key, what);
            return false;
        };
        bool isFault = false;
        if (!applyFaultKey(key, value, out.faults, isFault, error))
            return false;
        if (isFault)
            continue;
        if (key == "model") {
            if (value != "16" && value != "4")
                return bad("must be 16 or 4 (the number of inputs)");
            out.inputs = value.toInt();
        } else if (key == "address") {
            QHostAddress a;
            // IPv4 is required because parseCommandLine derives the default id from the IPv4
            // number of the address.
            if (!a.setAddress(value) || a.protocol() != QAbstractSocket::IPv4Protocol || !a.isLoopback())
                return bad("must be a loopback address such as 127.0.0.2");
            out.address = a;
        } else if (key == "port") {
            int p = 0;
            if (!parseInt(value, 0, 65535, p))
                return bad("must be a port number from 0 to 65535");
            out.port = quint16(p);
        } else if (key == "name") {
            if (value.isEmpty())
                return bad("must not be empty");
            out.name = value.toUtf8();
        } else if (key == "id") {
            if (value.isEmpty() || value.contains(QRegularExpression("\\s")))
                return bad("must be a word without blanks");
            out.uniqueId = value.toUtf8();
        } else if (key == "input-labels") {
            out.inputLabels = splitLabels(value);
        } else if (key == "output-labels") {
            out.outputLabels = splitLabels(value);
        } else if (key == "layout") {
            using namespace Patchora::Protocol;
            const int found = wordIndex(value, layoutWords, LayoutWordCount);
            if (found < 0)
                return bad("must be one of " + wordList(layoutWords, LayoutWordCount));
            out.config.layout = Patchora::LayoutId(found);
            layoutGiven = true;
        } else if (key == "format") {
            using namespace Patchora::Protocol;
            const int found = wordIndex(value, outputFormatWords, OutputFormatWordCount);
            if (found < 0)
                return bad("must be one of " + wordList(outputFormatWords, OutputFormatWordCount));
            out.config.outputFormat = Patchora::OutputFormat(found);
            formatGiven = true;
        } else if (key == "solo" || key == "widescreen" || key == "border" || key == "display-labels"
                   || key == "audio-meters" || key == "sdi-tally") {
            bool v = false;
            if (!parseBool(value, v))
                return bad("must be true or false");
            Patchora::Configuration &c = out.config;
            // The last branch takes whatever is left, here sdi-tally. A new switch needs its own
            // branch here as well as in the condition above, or it would set the SDI tally field.
            bool &field = key == "solo"             ? c.soloEnabled
                          : key == "widescreen"     ? c.widescreenSD
                          : key == "border"         ? c.displayBorder
                          : key == "display-labels" ? c.displayLabels
                          : key == "audio-meters"   ? c.displayAudioMeters
                                                    : c.displaySdiTally;
            field = v;
        } else if (key == "state") {
            if (value.isEmpty())
                return bad("needs a file name");
            out.stateFile = value;
        } else if (serviceKeySet().contains(key)) {
            // A bare key is stored as "true" only if it was registered without a value; a bare key
            // that takes one is stored with an empty value. This branch comes last, so a built-in
            // key wins over a service key of the same name.
            out.serviceKeys.insert(key, eq < 0 && !serviceKeySet().value(key) ? QStringLiteral("true") : value);
        } else {
            return bad("is not a known key");
        }
    }
    // Done after the loop so that the order of keys does not matter: the model may come before or
    // after layout and format.
    if (!layoutGiven && out.inputs == 4)
        out.config.layout = Patchora::Layout2x2; // a 4-input unit starts with its four views
    if (!formatGiven && out.inputs == 4)
        out.config.outputFormat = Patchora::Format1080i50; // the 4-input model has no SD formats
    return true;
}

bool parseCommandLine(const QStringList &args, SimOptions &out, QString *error)
{
    out = SimOptions();
    UnitOptions defaults;
    QStringList specs;
    QString globalState;
    for (int i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        QString value;
        bool hasValue = false;
        if (arg.startsWith("--") && arg.contains('=')) {
            // The value must be cut out before arg is shortened. "--unit=model=4,port=0" splits at
            // the first equals sign into "--unit" and "model=4,port=0".
            value = arg.mid(arg.indexOf('=') + 1);
            arg = arg.left(arg.indexOf('='));
            hasValue = true;
        }
        const auto takeValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                *error = QString("\"%1\" needs a value.").arg(arg);
                return false;
            }
            // Moves the outer loop's index, so the next argument is consumed whatever it looks
            // like, even if it starts with dashes.
            value = args.at(++i);
            return true;
        };
        // Help and version end parsing at once: later arguments are not checked and no units are
        // filled in.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return true;
        }
        if (arg == "--version") {
            out.version = true;
            return true;
        }
        if (arg == "--quiet") {
            out.quiet = true;
            continue;
        }
        if (!arg.startsWith("--")) {
            *error = QString("Unexpected argument \"%1\".").arg(arg);
            return false;
        }
        // Must come before takeValue, which would otherwise swallow the next argument as the value
        // of a key that has none.
        if (serviceKeySet().contains(arg.mid(2)) && !serviceKeySet().value(arg.mid(2))) {
            defaults.serviceKeys.insert(arg.mid(2), hasValue ? value : QStringLiteral("true"));
            continue;
        }
        if (!takeValue())
            return false;
        const QString key = arg.mid(2);
        if (key == "unit") {
            // Descriptions are only collected here and parsed after the loop, so a global option
            // also applies to units named before it.
            specs << value;
        } else if (key == "state") {
            globalState = value;
        } else if (key == "port") {
            // Runs the unit parser on a scratch record to reuse its range check and message; only
            // the port is copied back.
            UnitOptions probe;
            if (!parseUnitSpec("port=" + value, defaults, probe, error))
                return false;
            defaults.port = probe.port;
        } else if (serviceKeySet().contains(key)) {
            defaults.serviceKeys.insert(key, value);
        } else {
            bool isFault = false;
            if (!applyFaultKey(key, value, defaults.faults, isFault, error))
                return false;
            if (!isFault) {
                *error = QString("Unknown option \"%1\"; try --help.").arg(arg);
                return false;
            }
        }
    }
    // Without any --unit there is still one unit, made from the defaults alone.
    if (specs.isEmpty())
        specs << QString();
    for (int n = 0; n < specs.size(); ++n) {
        UnitOptions unitDefaults = defaults;
        unitDefaults.address = QHostAddress(quint32(QHostAddress(QHostAddress::LocalHost).toIPv4Address() + 1 + n));
        UnitOptions unit;
        if (!parseUnitSpec(specs.at(n), unitDefaults, unit, error))
            return false;
        // A unit's own state key wins over the global one. With two units and "--state s" the
        // files are s.127.0.0.2-9990 and s.127.0.0.3-9990, so the units do not overwrite each
        // other; a single unit uses the name unchanged.
        if (unit.stateFile.isEmpty() && !globalState.isEmpty())
            unit.stateFile = specs.size() == 1
                                 ? globalState
                                 : QString("%1.%2-%3").arg(globalState, unit.address.toString()).arg(unit.port);
        // Name and id are filled in only now because they depend on the final model, address and
        // port.
        if (unit.name.isEmpty())
            unit.name = QString("Tessary %1 (%2)").arg(unit.inputs).arg(unit.address.toString()).toUtf8();
        if (unit.uniqueId.isEmpty())
            unit.uniqueId = QString("7c2e0d%1%2")
                                .arg(unit.address.toIPv4Address() & 0xffffff, 6, 16, QChar('0'))
                                .arg(unit.port, 4, 16, QChar('0'))
                                .toUtf8();
        // Port 0 is exempt because each such unit gets a free port of its own when it listens.
        for (const UnitOptions &other : out.units)
            if (other.address == unit.address && other.port == unit.port && unit.port != 0) {
                *error = QString("Two units would listen on %1 port %2.").arg(unit.address.toString()).arg(unit.port);
                return false;
            }
        out.units << unit;
    }
    return true;
}

QString usageText()
{
    // Fixed text: a new key, fault or default has to be entered here by hand.
    return QStringLiteral("Usage: tessary-unit-sim [options] [--unit KEY=VALUE,...]...\n"
                          "Emulates Tessary units on loopback addresses, one control port each.\n"
                          "\n"
                          "Unit keys (in --unit, comma separated; quote values with commas):\n"
                          "  model=16|4            the 16-input or the 4-input model (default 16)\n"
                          "  address=127.0.0.N     loopback address (default 127.0.0.2, .3, ... by order)\n"
                          "  port=N                control port (default 9990; 0 picks a free one)\n"
                          "  name=TEXT  id=WORD    friendly name and unique id\n"
                          "  input-labels=A|B|...  output-labels=A|B|...   starting labels\n"
                          "  layout=4x4 format=50p solo= widescreen= border= display-labels=\n"
                          "  audio-meters= sdi-tally=   starting configuration (true/false)\n"
                          "  state=FILE            keep this unit's state in FILE across runs\n"
                          "\n"
                          "Options:\n"
                          "  --port N              default control port for every unit\n"
                          "  --state FILE          state file (with several units, one per unit: FILE.ADDRESS-PORT)\n"
                          "  --quiet               no log lines on standard error\n"
                          "  --help  --version     this text; the program's version\n"
                          "\n"
                          "Faults (as options for every unit, or as unit keys without the dashes):\n"
                          "  --close-after-prelude-bytes N   close the link after N bytes of the prelude\n"
                          "  --no-ack-after N                stop answering after N blocks\n"
                          "  --nak-every N                   refuse every Nth block with NAK\n"
                          "  --delay-ms M                    delay every answer by M ms\n"
                          "  --prelude-pieces N              send the prelude in pieces of N bytes\n"
                          "  --protocol-major N              report protocol version N.7\n"
                          "  --long-line N                   put an N-byte line into the prelude\n"
                          "  --drop-at-block N               close the link when block N arrives\n"
                          "  --double-answer N               answer the first N blocks twice in one segment\n"
                          "  --faulty-connections K          faults affect only the first K connections\n");
}

bool parseBool(const QString &text, bool &out)
{
    // The text is not trimmed, and out stays untouched when no word matches. Empty text matches
    // none, so a bare "solo" in a unit description is refused.
    const QString t = text.toLower();
    if (t == "true" || t == "on" || t == "yes" || t == "1") {
        out = true;
        return true;
    }
    if (t == "false" || t == "off" || t == "no" || t == "0") {
        out = false;
        return true;
    }
    return false;
}

} // namespace Sim
