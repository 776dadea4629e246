#pragma once
// The one table of a unit's settings: for each setting the configuration and
// video-output tabs show, and for each label group, the protocol block and field
// that carry it over the network, how an undelivered edit of it is kept, where
// it can be changed, how it is read and written through a TessaryConnection,
// and its names on the command line, in JSON and in a settings document.
// tessaryctl and the fleet library go through it; protocol/README.md says
// what a new setting needs besides its row.

#include "patchoratypes.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <vector>

class TessaryConnection;
struct TessaryNetworkSettings;

struct UnitSetting {
    // How the value is written as text, on the command line and in documents.
    enum Kind {
        Text,           // the unit's name
        OnOff,          // "on" or "off"
        Layout,         // "solo", "2x2", "3x3", "4x4"
        Format,         // an output-format protocol word
        InputNumber,    // 1-based input number
        SerialProtocol, // "client" or "server"
        NetworkOnOff,   // DHCP, in the network settings record
        NetworkAddress, // a dotted IPv4 address in the network settings record
        PortLabels,     // one label per port of `group`, by 1-based number
    };
    // Where the key sits in a settings document.
    enum Section { UnitSection, VideoSection, NetworkSection, LabelsSection };
    // How an edit the link has not delivered is kept until the unit is back.
    enum Kept {
        NotKept,           // not carried by the network link: written at once over USB
        KeptName,          // KeptEdits::keepName
        KeptConfiguration, // KeptEdits::keepConfiguration with `keptFlags`
        KeptLabel,         // KeptEdits::keepLabel of `group`
        KeptRoute,         // KeptEdits::keepRoute of the output the source feeds
    };

    const char *documentKey; // the key in its section of a settings document
    Section section;
    const char *option;    // tessaryctl set --OPTION
    const char *jsonKey;   // the key of tessaryctl show --json
    const char *valueName; // the option's value, as --help shows it
    const char *help;      // the option's line in --help
    const char *what;      // the setting in a sentence: "The %1 of the Tessary 16 ..."
    Kind kind;
    int block; // Patchora::Protocol::BlockType that carries it; NoBlock when the link does not
    int field; // Patchora::Protocol::FieldKey within the block; -1 for port lines
    Kept kept;
    Patchora::ConfigurationFlags keptFlags; // KeptConfiguration only
    // The channels (TessaryConnection::AccessChannel bits) where it can be changed.
    int (*access)(const TessaryConnection &c);
    Patchora::PortGroup group; // PortLabels only
    // The unit's value as text; empty for a value the unit does not report.
    // Not for PortLabels, which are read by port.
    QString (*read)(const TessaryConnection &c);
    // Writes a value that has passed the checks below. Not for PortLabels nor
    // the network kinds, which are written together (applySettingChanges).
    void (*write)(TessaryConnection &c, const QString &value);
    // The network kinds: the field of the record, and writing it into a record.
    QString (*readNetwork)(const TessaryNetworkSettings &settings);
    void (*writeNetwork)(TessaryNetworkSettings &settings, const QString &value);
};

namespace UnitSettings {

// Every setting, in the order the checks and the writes go.
const std::vector<UnitSetting> &all();
const UnitSetting *forOption(const QString &option);
const UnitSetting *forDocumentKey(UnitSetting::Section section, const QString &key);
// "name", "video", "network", "labels": the document's word for a section ("" for the unit's top level).
QString sectionWord(UnitSetting::Section section);
// "video.border", "labels.inputs.3", "name": a setting (and port) as the fleet reports name it.
QString path(const UnitSetting &s, int number = 0);

// One wanted value: `number` is the 1-based port of a PortLabels setting, else 0.
struct Edit {
    const UnitSetting *setting = nullptr;
    int number = 0;
    QString value;
};
// One value to change: the unit's value and the wanted one.
struct Change {
    const UnitSetting *setting = nullptr;
    int number = 0;
    QString from;
    QString to;
};

// Why `text` is no value of the setting on any unit, as the end of a sentence
// ("takes on or off, not \"maybe\""); empty when it is one. Labels and names are
// judged by the unit (editProblem).
QString readProblem(const UnitSetting &s, const QString &text);
// Why the unit behind `c` does not take the edit over its channel, as a whole
// sentence without a full stop; empty when it does.
QString editProblem(const TessaryConnection &c, const Edit &edit);
// The first problem of the edits, one by one and together (a static address
// needs DHCP off); empty when the unit takes them all.
QString editsProblem(const TessaryConnection &c, const QList<Edit> &edits);
// The unit's value for the edit's setting and port.
QString currentValue(const TessaryConnection &c, const UnitSetting &s, int number = 0);
// The edits that change something on the unit, later edits of the same setting
// and port winning; names and labels are compared trimmed, as they are sent.
QList<Change> changesFor(const TessaryConnection &c, const QList<Edit> &edits);
// Writes the changes through the connection: labels of one group in one call,
// the network settings in one record.
void applyChanges(TessaryConnection &c, const QList<Change> &changes);
// The model in a sentence: "Tessary 16", or "unit" for another model.
QString modelText(const TessaryConnection &c);
// "over the network" or "over USB", as the connection reaches its unit.
QString channelText(const TessaryConnection &c);
// Why `number` is no port of the group on this unit ("Input 17 is out of
// range: the Tessary 16 has inputs 1 to 16"), or empty.
QString portRangeProblem(const TessaryConnection &c, Patchora::PortGroup group, int number);
// "unlocked", "owned" or "locked".
QString lockWord(Patchora::LockState lock);
// The first setting of the edits the unit does not hold (its `what`), or empty.
QString firstNotHeld(const TessaryConnection &c, const QList<Edit> &edits);

// The value as show --json gives it: on/off as a boolean, an input number as a
// number (null when there is none), everything else as text.
QJsonValue jsonValue(const UnitSetting &s, const QString &text);

} // namespace UnitSettings
