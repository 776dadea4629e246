/*
 * Defines plain values that are copied and compared, with little behaviour of their own. A
 * DeviceInfo sizes the port groups, the change records each address one port by index, and their
 * values end up in PortRecord entries. Addresses are checked on construction, so records built
 * through those constructors hold either a valid dotted address or the zero address.
 */
#pragma once
// The value types of the device state model: port groups, presence, locks,
// configuration and the small records that travel between the protocol and the UI.

#include "changeset.h"

#include <QByteArray>
#include <QMetaType>
#include <cstdint>
#include <vector>

namespace Patchora {

// The values serve as array indices in PatchoraState, so groups that hold ports must stay
// contiguous from 0 and below PortGroupCount.
enum PortGroup : int32_t {
    Input = 0,
    Output = 1,
    MonitoringOutput = 2,
    SerialPort = 3,
    ProcessingUnit = 4,
    FrameBuffer = 5,
    Alarm = 6,
    NoGroup = 7,
};
constexpr int PortGroupCount = 7; // groups that hold ports: Input .. Alarm

enum DevicePresence : int32_t { Absent = 0, NeedsUpdate = 1, Present = 2 };

enum LockState : int32_t { Unlocked = 0, Owned = 1, Locked = 2, ForceUnlock = 3 };

enum SerialDirection : int32_t { Control = 0, Slave = 1, Auto = 2 };

enum PortInterface : int32_t { NoInterface = 0, Bnc = 1, Optical = 2, Thunderbolt = 3, Rs422 = 4 };

enum LayoutId : int32_t { Layout1x1 = 0, Layout2x2 = 1, Layout3x3 = 2, Layout4x4 = 3 };

enum OutputFormat : int32_t {
    Format50i = 0,
    Format60i = 1,
    Format50p = 2,
    Format60p = 3,
    Format1080i50 = 4,
    Format1080i5994 = 5,
    Format2160p25 = 6,
    Format2160p2997 = 7,
};
// Has to grow with OutputFormat, whose values run from 0 without gaps.
constexpr int OutputFormatCount = 8;

enum SerialProtocol : int32_t { LeitchServer = 0, LeitchClient = 1, SerialProtocolUnknown = 2 };

// The default value describes no unit at all; PatchoraState passes it when a unit is absent or
// needs an update, which brings the port counts to zero.
struct DeviceInfo {
    int32_t modelId = 0;
    QByteArray uniqueId;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
    int32_t monitoringOutputCount = 0;
    int32_t serialPortCount = 0;
    int32_t processingUnitCount = 0;

    // The unique id is not considered: an info that holds just an id still counts as empty.
    bool isEmpty() const
    {
        return modelId == 0 && inputCount == 0 && outputCount == 0 && monitoringOutputCount == 0 && serialPortCount == 0
               && processingUnitCount == 0;
    }
};

struct Configuration {
    LayoutId layout = Layout4x4;
    OutputFormat outputFormat = Format50p;
    bool soloEnabled = false;
    bool widescreenSD = false;
    bool displayBorder = false;
    bool displayLabels = false;
    bool displayAudioMeters = false;
    bool displaySdiTally = false;

    // Compares member by member, so a new setting must be added here too or a difference in it
    // goes unnoticed.
    bool operator==(const Configuration &o) const
    {
        return layout == o.layout && outputFormat == o.outputFormat && soloEnabled == o.soloEnabled
               && widescreenSD == o.widescreenSD && displayBorder == o.displayBorder && displayLabels == o.displayLabels
               && displayAudioMeters == o.displayAudioMeters && displaySdiTally == o.displaySdiTally;
    }
    bool operator!=(const Configuration &o) const { return !(*this == o); }
};

using ConfigurationFlags = uint32_t;
// Each bit marks one Configuration member as carrying a value, and bits combine: 0x003 updates
// layout and output format and leaves the switches untouched.
enum ConfigurationFlag : uint32_t {
    LayoutFlag = 0x001,
    OutputFormatFlag = 0x002,
    // 0x004 would be the take mode, which the model does not keep.
    SoloFlag = 0x008,
    WidescreenFlag = 0x010,
    BorderFlag = 0x020,
    LabelsFlag = 0x040,
    AudioMetersFlag = 0x080,
    SdiTallyFlag = 0x100,
};

// Accepts exactly four dot-separated groups of 1-3 digits, each at most 255;
// anything else becomes "0.0.0.0".
QByteArray sanitizedIpv4Address(const QByteArray &text);

struct Mapping {
    QByteArray address = QByteArrayLiteral("0.0.0.0");
    int32_t value = 0;

    Mapping() = default;
    Mapping(const QByteArray &addressText, int32_t v) : address(sanitizedIpv4Address(addressText)), value(v) {}
    bool operator==(const Mapping &o) const { return address == o.address && value == o.value; }
    bool operator!=(const Mapping &o) const { return !(*this == o); }
};

struct Session {
    QByteArray address = QByteArrayLiteral("0.0.0.0");
    int32_t number = 0;
    QByteArray detail;

    Session() = default;
    // Applies the same address check as Mapping; number and detail are taken as they are.
    Session(const QByteArray &addressText, int32_t n, const QByteArray &d)
        : address(sanitizedIpv4Address(addressText))
        , number(n)
        , detail(d)
    {
    }
    bool operator==(const Session &o) const { return address == o.address && number == o.number && detail == o.detail; }
};

// The defaults suit a port nothing is known about yet. An empty label stands for the default text,
// and resizeGroup sets the interface and the route for the port's group and position.
struct PortRecord {
    QByteArray label;
    PortInterface status = Bnc;
    int32_t route = 0;
    LockState lock = Unlocked;
    SerialDirection serialDirection = Auto;
    Mapping mapping;
};

// These change records give index and value no initialiser, so whoever creates one must fill in
// both. The index counts from 0 within the group that is passed beside the list.
struct LabelChange {
    uint32_t index;
    QByteArray label;
};
struct RouteChange {
    uint32_t index;
    // May be negative: -1 returns a serial port to itself, and for outputs the lower limit depends
    // on the unit.
    int32_t source;
};
struct LockChange {
    uint32_t index;
    LockState lock;
};
struct StatusChange {
    uint32_t index;
    PortInterface status;
};
struct DirectionChange {
    uint32_t index;
    SerialDirection direction;
};
struct MappingChange {
    uint32_t index;
    Mapping mapping;
};

using LabelChanges = std::vector<LabelChange>;
using RouteChanges = std::vector<RouteChange>;
using LockChanges = std::vector<LockChange>;
using StatusChanges = std::vector<StatusChange>;
using DirectionChanges = std::vector<DirectionChange>;
using MappingChanges = std::vector<MappingChange>;
using Sessions = std::vector<Session>;

// Registers the shared enumerations with Qt's meta-type system under their
// qualified names so they can travel in queued signals. Safe to call repeatedly.
void registerMetaTypes();

} // namespace Patchora

// The macro specialises a Qt template, so it has to stand outside the namespace and use qualified
// names.
Q_DECLARE_METATYPE(Patchora::PortGroup)
Q_DECLARE_METATYPE(Patchora::ChangeSet)
Q_DECLARE_METATYPE(Patchora::LayoutId)
Q_DECLARE_METATYPE(Patchora::OutputFormat)
Q_DECLARE_METATYPE(Patchora::SerialProtocol)
