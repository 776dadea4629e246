/*
 * Describes the settings of a unit as rows of one table and checks, compares and writes edits by
 * walking those rows. A row carries its names, its kind, the channels that may change it and the
 * functions that read and write it. A caller finds rows with forOption() or forDocumentKey(),
 * builds Edit values from them, has editsProblem() check these, turns them into differences with
 * changesFor() and passes those to applyChanges(). firstNotHeld() repeats the comparison to name a
 * setting that still differs. Checks return an empty text when there is nothing to object to.
 */
#include "unitsettings.h"

#include "keywordtable.h"
#include "tessaryconnection.h"
#include "tessarymodel.h"

#include <QMap>
#include <QStringList>
#include <vector>

using namespace Patchora;
using namespace Patchora::Protocol;

namespace {

using Access = TessaryConnection::AccessChannel;

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Whatever is not exactly "on" counts as off, including "ON" and an empty text. Edits therefore
// need to pass readProblem() before they are written.
bool isOn(const QString &text)
{
    return text == QLatin1String("on");
}

// Settings the window offers for every Tessary, over whichever link it has.
int everyChannel(const TessaryConnection &c)
{
    // The result is a mask of channels, and 0 means that no channel may change the setting.
    // editProblem() tests it against the channel of the connection.
    return TessaryModel::isTessary(c.modelId()) ? Access::UsbAccess | Access::NetworkAccess | Access::FrontPanelAccess
                                                : 0;
}

// The getter and setter are template arguments because the row stores plain function pointers. A
// lambda converts to one only if it captures nothing, so it could not carry them as captured
// values.
template <bool (TessaryConnection::*Get)() const, void (TessaryConnection::*Set)(bool)>
constexpr UnitSetting onOffRow(const char *key, const char *json, const char *help, const char *what, int field,
                               ConfigurationFlags flag)
{
    return UnitSetting{key,
                       UnitSetting::VideoSection,
                       key,
                       json,
                       "on|off",
                       help,
                       what,
                       UnitSetting::OnOff,
                       ConfigurationBlock,
                       field,
                       UnitSetting::KeptConfiguration,
                       flag,
                       everyChannel,
                       NoGroup,
                       [](const TessaryConnection &c) { return onOff((c.*Get)()); },
                       [](TessaryConnection &c, const QString &v) { (c.*Set)(isOn(v)); },
                       nullptr,
                       nullptr};
}

// A 1-based input number for a route, or empty when it names no input.
QString inputNumberText(const TessaryConnection &c, int route)
{
    // A route of -1, a route past the last input and a model without source access all give an
    // empty text, which jsonValue() turns into null. Route 3 on a unit with 16 inputs gives "4".
    if (!(c.audioSourceAccess()) || route < 0 || route >= c.portCount(Input))
        return QString();
    return QString::number(route + 1);
}

// Reading adds one to the route and writing takes one off, so the number a user sees as 4 is route
// 3 in the connection. Both directions have to keep the same offset.
template <int (TessaryConnection::*Get)() const, void (TessaryConnection::*Set)(int)>
constexpr UnitSetting sourceRow(const char *key, const char *json, const char *help, const char *what)
{
    // The sources are routes of the solo and audio outputs on the unit.
    return UnitSetting{key,
                       UnitSetting::VideoSection,
                       key,
                       json,
                       "N",
                       help,
                       what,
                       UnitSetting::InputNumber,
                       VideoOutputRoutingBlock,
                       -1,
                       UnitSetting::KeptRoute,
                       0,
                       [](const TessaryConnection &c) { return c.audioSourceAccess(); },
                       NoGroup,
                       [](const TessaryConnection &c) { return inputNumberText(c, (c.*Get)()); },
                       [](TessaryConnection &c, const QString &v) { (c.*Set)(v.toInt() - 1); },
                       nullptr,
                       nullptr};
}

// The row has no write function of its own. It edits a field of a TessaryNetworkSettings value
// instead, so that applyChanges() can collect several address edits and send them with one
// setNetworkSettings() call.
template <QString TessaryNetworkSettings::*Field>
constexpr UnitSetting addressRow(const char *key, const char *option, const char *json, const char *help,
                                 const char *valueName)
{
    return UnitSetting{key,
                       UnitSetting::NetworkSection,
                       option,
                       json,
                       valueName,
                       help,
                       "network settings",
                       UnitSetting::NetworkAddress,
                       NoBlock,
                       -1,
                       UnitSetting::NotKept,
                       0,
                       [](const TessaryConnection &c) { return c.networkSettingsAccess(); },
                       NoGroup,
                       [](const TessaryConnection &c) { return c.networkSettings().*Field; },
                       nullptr,
                       [](const TessaryNetworkSettings &n) { return n.*Field; },
                       [](TessaryNetworkSettings &n, const QString &v) { n.*Field = v; }};
}

QString serialProtocolWord(SerialProtocol protocol)
{
    // A protocol that is neither of the two, such as the answer to a failed read, gives an empty
    // text. It then differs from both words, so an edit to either one counts as a change.
    switch (protocol) {
    case LeitchClient:
        return QStringLiteral("client");
    case LeitchServer:
        return QStringLiteral("server");
    default:
        return QString();
    }
}

const std::vector<UnitSetting> &table()
{
    // The rows are built on the first call and stay at the same place afterwards. Edit and Change
    // values keep pointers to them, and changesFor() works out a row's index from such a pointer,
    // so the vector must not be copied or altered for this use. The row order is also the order of
    // writing. Label rows leave all four functions null, and network rows leave write null, so
    // code that calls these functions must look at the kind first.
    static const std::vector<UnitSetting> rows = {
        {"name", UnitSetting::UnitSection, "name", "name", "TEXT", "The unit's name (at most 63 bytes of UTF-8).",
         "name", UnitSetting::Text, DeviceBlock, FriendlyNameKey, UnitSetting::KeptName, 0,
         [](const TessaryConnection &c) { return c.nameAccess(); }, NoGroup,
         [](const TessaryConnection &c) { return c.name(); },
         [](TessaryConnection &c, const QString &v) { c.setName(v.trimmed()); }, nullptr, nullptr},
        {"layout", UnitSetting::VideoSection, "layout", "layout", "LAYOUT",
         "View layout: solo, 2x2, 3x3 or 4x4 (the Tessary 4 has solo and 2x2).", "layout", UnitSetting::Layout,
         ConfigurationBlock, LayoutKey, UnitSetting::KeptConfiguration, LayoutFlag | SoloFlag,
         [](const TessaryConnection &c) { return c.screenLayoutAccess(); }, NoGroup,
         [](const TessaryConnection &c) { return TessaryModel::layoutWord(c.viewLayout()); },
         [](TessaryConnection &c, const QString &v) {
             // The variable has no value until layoutForWord() succeeds, so an unknown word must
             // leave the unit alone.
             LayoutId layout;
             if (TessaryModel::layoutForWord(v, &layout))
                 c.setViewLayout(layout);
         },
         nullptr, nullptr},
        {"format", UnitSetting::VideoSection, "format", "outputFormat", "WORD",
         "Output format, a protocol word of the unit's model: 50i, 60i, 50p, 60p (Tessary 16); "
         "1080i50, 1080i5994, 2160p25, 2160p2997 (Tessary 4).",
         "output format", UnitSetting::Format, ConfigurationBlock, OutputFormatKey, UnitSetting::KeptConfiguration,
         OutputFormatFlag, everyChannel, NoGroup,
         [](const TessaryConnection &c) { return TessaryModel::outputFormatWord(c.outputFormat()); },
         [](TessaryConnection &c, const QString &v) {
             OutputFormat format;
             if (TessaryModel::outputFormatForWord(v, &format))
                 c.setOutputFormat(format);
         },
         nullptr, nullptr},
        onOffRow<&TessaryConnection::widescreenSD, &TessaryConnection::setWidescreenSD>(
            "widescreen-sd", "widescreenSD", "SD output as 16:9 (on) or 4:3 (off).", "SD aspect ratio", WidescreenSdKey,
            WidescreenFlag),
        onOffRow<&TessaryConnection::displayBorder, &TessaryConnection::setDisplayBorder>(
            "border", "displayBorder", "View borders.", "border", DisplayBorderKey, BorderFlag),
        onOffRow<&TessaryConnection::displayLabels, &TessaryConnection::setDisplayLabels>(
            "labels", "displayLabels", "View labels on the picture.", "labels on the picture", DisplayLabelsKey,
            LabelsFlag),
        onOffRow<&TessaryConnection::displayAudioMeters, &TessaryConnection::setDisplayAudioMeters>(
            "audio-meters", "displayAudioMeters", "Audio meters.", "audio meters", DisplayAudioMetersKey,
            AudioMetersFlag),
        onOffRow<&TessaryConnection::displaySdiTally, &TessaryConnection::setDisplaySdiTally>(
            "tally", "displaySdiTally", "SDI tally.", "SDI tally", DisplaySdiTallyKey, SdiTallyFlag),
        sourceRow<&TessaryConnection::audioSource, &TessaryConnection::setAudioSource>(
            "audio-source", "audioSource", "The input whose audio is output (Tessary 4).", "audio source"),
        sourceRow<&TessaryConnection::soloSource, &TessaryConnection::setSoloSource>(
            "solo-source", "soloSource", "The input shown solo (Tessary 4).", "solo source"),
        {"inputs", UnitSetting::LabelsSection, "input-label", "inputs", "N=TEXT",
         "Label of input N (at most 39 bytes of UTF-8); repeatable.", "input labels", UnitSetting::PortLabels,
         InputLabelsBlock, -1, UnitSetting::KeptLabel, 0,
         [](const TessaryConnection &c) { return c.inputLabelAccess(); }, Input, nullptr, nullptr, nullptr, nullptr},
        {"views", UnitSetting::LabelsSection, "view-label", "views", "N=TEXT",
         "Label of view N (Tessary 16; at most 39 bytes of UTF-8); repeatable.", "view labels and locks",
         UnitSetting::PortLabels, OutputLabelsBlock, -1, UnitSetting::KeptLabel, 0,
         [](const TessaryConnection &c) { return c.outputLabelAccess(); }, Output, nullptr, nullptr, nullptr, nullptr},
        {"serial-protocol", UnitSetting::UnitSection, "serial-protocol", "serialProtocol", "client|server",
         "The Leitch serial protocol: client or server (Tessary 16; over USB).", "serial protocol",
         UnitSetting::SerialProtocol, NoBlock, -1, UnitSetting::NotKept, 0,
         [](const TessaryConnection &c) { return c.serialProtocolAccess(); }, NoGroup,
         [](const TessaryConnection &c) { return serialProtocolWord(c.serialProtocol()); },
         [](TessaryConnection &c, const QString &v) {
             // Whatever is not "client" is written as server, so this relies on readProblem()
             // having turned away other words.
             c.setSerialProtocol(v == QLatin1String("client") ? LeitchClient : LeitchServer);
         },
         nullptr, nullptr},
        {"dhcp", UnitSetting::NetworkSection, "dhcp", "dhcp", "on|off",
         "Address by DHCP (on) or the static one (off); over USB.", "network settings", UnitSetting::NetworkOnOff,
         NoBlock, -1, UnitSetting::NotKept, 0, [](const TessaryConnection &c) { return c.networkSettingsAccess(); },
         NoGroup, [](const TessaryConnection &c) { return onOff(c.networkSettings().dhcp); }, nullptr,
         [](const TessaryNetworkSettings &n) { return onOff(n.dhcp); },
         [](TessaryNetworkSettings &n, const QString &v) { n.dhcp = isOn(v); }},
        addressRow<&TessaryNetworkSettings::address>("address", "ip-address", "address",
                                                     "The static IPv4 address (with --dhcp off); over USB.", "ADDRESS"),
        addressRow<&TessaryNetworkSettings::mask>("subnet-mask", "subnet-mask", "subnetMask",
                                                  "The static subnet mask; over USB.", "MASK"),
        addressRow<&TessaryNetworkSettings::gateway>("gateway", "gateway", "gateway",
                                                     "The static default gateway; over USB.", "ADDRESS"),
    };
    return rows;
}

QString wordList(const QStringList &words)
{
    // No words give an empty text and one word gives itself. Three words give the form "2x2, 3x3
    // and 4x4".
    if (words.size() < 2)
        return words.join(QString());
    return QStringList(words.mid(0, words.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ")
           + words.last();
}

// A dotted IPv4 text of four decimal parts of 0 to 255.
bool isDottedAddress(const QString &text)
{
    // Splitting keeps empty parts, so "10..0.1" still has four parts and is turned away by the
    // check on each part. "10.0.1" fails here with three.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // toInt() accepts more than an address may contain, such as a leading plus sign, so the
        // text of the part is tested along with its value. "256" fails on value, and "0001" on
        // length.
        if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255 || part.startsWith(QLatin1Char('+')))
            return false;
    }
    return true;
}

QString portWord(PortGroup group)
{
    return group == Input ? QStringLiteral("input") : QStringLiteral("view");
}

QString capitalised(const QString &text)
{
    // Only the first letter changes, which keeps abbreviations later in the text as they are:
    // "output format" becomes "Output format".
    return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1);
}

} // namespace

namespace UnitSettings {

const std::vector<UnitSetting> &all()
{
    return table();
}

// Compares with the option name without leading dashes, case included. An unknown name gives null,
// which the caller has to test for.
const UnitSetting *forOption(const QString &option)
{
    for (const UnitSetting &s : table()) {
        if (option == QLatin1String(s.option))
            return &s;
    }
    return nullptr;
}

// Both the section and the key must match, so a key found under the wrong section gives null.
// "labels" is a key of the video section, for instance, and also the word for a section of its
// own.
const UnitSetting *forDocumentKey(UnitSetting::Section section, const QString &key)
{
    for (const UnitSetting &s : table()) {
        if (s.section == section && key == QLatin1String(s.documentKey))
            return &s;
    }
    return nullptr;
}

// The unit section has no word. Its settings stand at the top level, and path() leaves out the dot
// for them.
QString sectionWord(UnitSetting::Section section)
{
    switch (section) {
    case UnitSetting::VideoSection:
        return QStringLiteral("video");
    case UnitSetting::NetworkSection:
        return QStringLiteral("network");
    case UnitSetting::LabelsSection:
        return QStringLiteral("labels");
    default:
        return QString();
    }
}

// Gives "name" for a unit setting, "video.layout" for a video one and "labels.inputs.3" for the
// label of input 3. The number is ignored for settings that are not port labels.
QString path(const UnitSetting &s, int number)
{
    QString p = sectionWord(s.section);
    if (!p.isEmpty())
        p += QLatin1Char('.');
    p += QLatin1String(s.documentKey);
    if (s.kind == UnitSetting::PortLabels)
        p += QLatin1Char('.') + QString::number(number);
    return p;
}

// Checks the form of a text without knowing the unit, so a word that only another model
// understands passes here. The message starts with a verb because editProblem() puts the setting's
// name in front of it.
QString readProblem(const UnitSetting &s, const QString &text)
{
    switch (s.kind) {
    case UnitSetting::OnOff:
    case UnitSetting::NetworkOnOff:
        if (text == QLatin1String("on") || text == QLatin1String("off"))
            return QString();
        return QStringLiteral("takes on or off, not \"%1\"").arg(text);
    case UnitSetting::Layout: {
        LayoutId layout;
        if (TessaryModel::layoutForWord(text, &layout))
            return QString();
        return QStringLiteral("takes solo, 2x2, 3x3 or 4x4; \"%1\" is not a layout").arg(text);
    }
    case UnitSetting::Format: {
        OutputFormat format;
        if (TessaryModel::outputFormatForWord(text, &format))
            return QString();
        QStringList words;
        // The message lists the formats of both models, since no connection is at hand to narrow
        // them down.
        for (int i = 0; i < OutputFormatCount; ++i)
            words << TessaryModel::outputFormatWord(OutputFormat(i));
        return QStringLiteral("takes one of %1; \"%2\" is not an output format")
            .arg(words.join(QStringLiteral(", ")), text);
    }
    case UnitSetting::InputNumber: {
        bool ok = false;
        // Only the form matters here: "0" and "99" pass, and editProblem() compares them with the
        // unit's input count.
        text.trimmed().toInt(&ok);
        return ok ? QString() : QStringLiteral("takes an input number, not \"%1\"").arg(text);
    }
    case UnitSetting::SerialProtocol:
        if (text == QLatin1String("client") || text == QLatin1String("server"))
            return QString();
        return QStringLiteral("takes client or server, not \"%1\"").arg(text);
    default:
        // Names, labels and addresses have no fixed words to compare with. Their limits are
        // checked in editProblem().
        return QString();
    }
}

// Tests access before the value, so a setting that cannot be changed over this link is reported as
// such even when the value is wrong too.
QString editProblem(const TessaryConnection &c, const Edit &edit)
{
    const UnitSetting &s = *edit.setting;
    const int channel = c.accessChannel();
    const int access = s.access(c);
    const QString model = UnitSettings::modelText(c);
    const QString over = UnitSettings::channelText(c);
    // The mask may name several channels, and one shared bit is enough. A setting offered only
    // over USB shares none with a network connection and is refused here.
    if (!(access & channel)) {
        switch (s.kind) {
        case UnitSetting::InputNumber:
            return QStringLiteral("The %1 has no %2 setting %3").arg(model, QLatin1String(s.what), over);
        case UnitSetting::SerialProtocol:
            // An empty mask means that no channel offers the setting, so the message says the
            // model lacks it. If another channel offers it, the general message below names the
            // link as the obstacle.
            if (!access)
                return QStringLiteral("The %1 has no serial protocol setting").arg(model);
            break;
        default:
            break;
        }
        return QStringLiteral("The %1 of the %2 cannot be changed %3").arg(QLatin1String(s.what), model, over);
    }
    switch (s.kind) {
    case UnitSetting::Text:
        return TessaryModel::textProblem(edit.value, TessaryModel::MaxNameBytes, QStringLiteral("The name"));
    case UnitSetting::Layout: {
        LayoutId layout;
        if (!TessaryModel::layoutForWord(edit.value, &layout))
            return capitalised(QLatin1String(s.what)) + QLatin1Char(' ') + readProblem(s, edit.value);
        // The word is a known layout at this point, but the model may not have it. The message
        // then lists what this model offers, unlike the one from readProblem().
        if (TessaryModel::hasViewLayout(c.modelId(), layout))
            return QString();
        QStringList words;
        for (LayoutId l : TessaryModel::viewLayouts(c.modelId()))
            words << TessaryModel::layoutWord(l);
        return QStringLiteral("The %1 has no layout \"%2\"; it has %3").arg(model, edit.value, wordList(words));
    }
    case UnitSetting::Format: {
        OutputFormat format;
        if (!TessaryModel::outputFormatForWord(edit.value, &format))
            return capitalised(QLatin1String(s.what)) + QLatin1Char(' ') + readProblem(s, edit.value);
        if (TessaryModel::hasOutputFormat(c.modelId(), format))
            return QString();
        QStringList words;
        for (OutputFormat f : TessaryModel::outputFormats(c.modelId()))
            words << TessaryModel::outputFormatWord(f);
        return QStringLiteral("The %1 has no output format \"%2\"; it has %3").arg(model, edit.value, wordList(words));
    }
    case UnitSetting::InputNumber: {
        // A text that is not a number becomes 0 and so falls outside the range, which starts at 1.
        // A unit that reports no inputs refuses every number.
        const int number = edit.value.trimmed().toInt();
        if (number >= 1 && number <= c.portCount(Input))
            return QString();
        return QStringLiteral("%1 %2 is out of range: the %3 has inputs 1 to %4")
            .arg(capitalised(QLatin1String(s.what)))
            .arg(edit.value.trimmed())
            .arg(model)
            .arg(c.portCount(Input));
    }
    case UnitSetting::NetworkAddress:
        if (!isDottedAddress(edit.value))
            return QStringLiteral("--%1 takes an IPv4 address such as 192.168.10.50, not \"%2\"")
                .arg(QLatin1String(s.option), edit.value);
        return QString();
    case UnitSetting::PortLabels: {
        // The port is checked before the text, so a bad number is reported first and the label's
        // limits are tested only for a port the unit has.
        QString problem = UnitSettings::portRangeProblem(c, s.group, edit.number);
        if (problem.isEmpty())
            problem =
                TessaryModel::textProblem(edit.value, TessaryModel::MaxLabelBytes,
                                          QStringLiteral("The label of %1 %2").arg(portWord(s.group)).arg(edit.number));
        return problem;
    }
    default:
        // On/off settings, DHCP and the serial protocol end here: for them, a well-formed word is
        // also one the unit can take.
        return readProblem(s, edit.value).isEmpty()
                   ? QString()
                   : capitalised(QLatin1String(s.what)) + QLatin1Char(' ') + readProblem(s, edit.value);
    }
}

// Returns the first problem in the order of the edits. It adds one rule that no single edit can
// show: static addresses need DHCP off once the whole list is taken together.
QString editsProblem(const TessaryConnection &c, const QList<Edit> &edits)
{
    bool networkChecked = false;
    for (const Edit &edit : edits) {
        const bool network =
            edit.setting->kind == UnitSetting::NetworkOnOff || edit.setting->kind == UnitSetting::NetworkAddress;
        // The combined rule is tested once, at the first network edit. It is skipped when the link
        // cannot change network settings, so that editProblem() can give that as the reason
        // instead.
        if (network && !networkChecked && (edit.setting->access(c) & c.accessChannel())) {
            networkChecked = true;
            // Starts from what the unit uses now, so an address edit alone is refused while DHCP
            // is on. A DHCP edit anywhere in the list replaces this value, and the last one
            // counts, as in changesFor().
            bool dhcp = c.networkSettings().dhcp;
            bool addresses = false;
            for (const Edit &e : edits) {
                if (e.setting->kind == UnitSetting::NetworkOnOff)
                    dhcp = isOn(e.value);
                else if (e.setting->kind == UnitSetting::NetworkAddress)
                    addresses = true;
            }
            if (dhcp && addresses)
                return QStringLiteral("A static address, mask or gateway needs --dhcp off");
        }
        const QString problem = editProblem(c, edit);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

QString currentValue(const TessaryConnection &c, const UnitSetting &s, int number)
{
    // Labels are read by port, since their rows have no read function. Port numbers start at 1 and
    // label() indexes at 0; a number out of range gives an empty text instead of reaching label().
    if (s.kind == UnitSetting::PortLabels)
        return number >= 1 && number <= c.portCount(s.group) ? c.label(s.group, number - 1) : QString();
    return s.read(c);
}

QList<Change> changesFor(const TessaryConnection &c, const QList<Edit> &edits)
{
    // Keyed by the row's place in the table, then the port: the writes go in table order.
    QMap<QPair<int, int>, QString> wanted;
    for (const Edit &e : edits) {
        // The subtraction is valid only if the edit points into table(), as the pointers from
        // forOption() and forDocumentKey() do. A copied row would give a meaningless index.
        const int row = int(e.setting - table().data());
        const bool trimmed = e.setting->kind == UnitSetting::Text || e.setting->kind == UnitSetting::PortLabels
                             || e.setting->kind == UnitSetting::NetworkAddress
                             || e.setting->kind == UnitSetting::InputNumber;
        // A later edit of the same setting and port replaces an earlier one, so a repeated option
        // counts once, with its last value. Trimming keeps outer spaces from passing as a change
        // in free text, addresses and numbers; the fixed words are kept as given.
        wanted[{row, e.number}] = trimmed ? e.value.trimmed() : e.value;
    }
    QList<Change> changes;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const UnitSetting &s = table().at(it.key().first);
        const QString held = currentValue(c, s, it.key().second);
        // Numbers are rewritten in plain form before comparing. "04" becomes "4" and so equals a
        // held "4", where the bare texts would differ and cause a needless write.
        const QString want = s.kind == UnitSetting::InputNumber ? QString::number(it.value().toInt()) : it.value();
        if (held != want)
            changes.append({&s, it.key().second, held, want});
    }
    return changes;
}

void applyChanges(TessaryConnection &c, const QList<Change> &changes)
{
    // Labels are gathered by group, inputs in slot 0 and views in slot 1, so each group goes out
    // in one setLabels() call however many ports changed.
    LabelChanges labels[2];
    bool network = false;
    TessaryNetworkSettings settings;
    for (const Change &change : changes) {
        const UnitSetting &s = *change.setting;
        switch (s.kind) {
        case UnitSetting::PortLabels:
            labels[s.group == Input ? 0 : 1].push_back({uint32_t(change.number - 1), change.to.toUtf8()});
            break;
        case UnitSetting::NetworkOnOff:
        case UnitSetting::NetworkAddress:
            // The unit's settings are read once, before the first network change. Reading them
            // again for the next change would discard the one just made, and starting from an
            // empty value would lose the fields nobody edited.
            if (!network)
                settings = c.networkSettings();
            network = true;
            s.writeNetwork(settings, change.to);
            break;
        default:
            s.write(c, change.to);
            break;
        }
    }
    // Labels and network settings go out after the loop, so they follow the directly written
    // settings whatever their place in the list. A group without edits is not sent.
    if (!labels[0].empty())
        c.setLabels(Input, labels[0]);
    if (!labels[1].empty())
        c.setLabels(Output, labels[1]);
    if (network)
        c.setNetworkSettings(settings);
}

QString modelText(const TessaryConnection &c)
{
    const QString name = TessaryModel::modelName(c.modelId());
    // An unknown model still needs a noun, so that messages read "The unit has no ...".
    return name.isEmpty() ? QStringLiteral("unit") : name;
}

QString channelText(const TessaryConnection &c)
{
    return c.accessChannel() == Access::UsbAccess ? QStringLiteral("over USB") : QStringLiteral("over the network");
}

QString portRangeProblem(const TessaryConnection &c, PortGroup group, int number)
{
    const int count = c.portCount(group);
    // A port count of 0 fails for every number, so no label edit passes on a unit without ports of
    // that group.
    if (number >= 1 && number <= count)
        return QString();
    const QString kind = portWord(group);
    // The letter s after the fourth placeholder forms the plural of the port word: number 17 on a
    // unit with 16 inputs gives "Input 17 is out of range" and then "has inputs 1 to 16".
    return QStringLiteral("%1 %2 is out of range: the %3 has %4s 1 to %5")
        .arg(capitalised(kind))
        .arg(number)
        .arg(modelText(c), kind)
        .arg(count);
}

// A state other than the two named ones reads as locked, so an unfamiliar value is not shown as
// open.
QString lockWord(LockState lock)
{
    switch (lock) {
    case Unlocked:
        return QStringLiteral("unlocked");
    case Owned:
        return QStringLiteral("owned");
    default:
        return QStringLiteral("locked");
    }
}

QString firstNotHeld(const TessaryConnection &c, const QList<Edit> &edits)
{
    // Called after applyChanges(), this compares the same edits with what the connection reports
    // now. An empty answer means that they all match; otherwise the result names the first
    // difference in table order, not in the order of the edits.
    const QList<Change> left = changesFor(c, edits);
    return left.isEmpty() ? QString() : QLatin1String(left.first().setting->what);
}

QJsonValue jsonValue(const UnitSetting &s, const QString &text)
{
    switch (s.kind) {
    case UnitSetting::OnOff:
    case UnitSetting::NetworkOnOff:
        return QJsonValue(isOn(text));
    case UnitSetting::InputNumber:
        // An empty text means that the route names no input, as inputNumberText() reports it. Null
        // keeps that apart from a number, while toInt() would make it 0.
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text.toInt());
    default:
        return QJsonValue(text);
    }
}

} // namespace UnitSettings
