#pragma once
// The vocabulary of the router-control protocol: block headers, field keys and
// value words. An entry's index in its table is the keyword's identifier.

namespace BlockProtocol {

struct KeywordEntry {
    const char *text; // NUL-terminated
    int length;
    int value;
};

} // namespace BlockProtocol

namespace Patchora {
namespace Protocol {

// Block types: indices into the block-header table.
enum BlockType : int {
    NoBlock = 0,
    PreambleBlock = 1,
    DeviceBlock = 2,
    InputLabelsBlock = 3,
    OutputLabelsBlock = 4,
    MonitoringOutputLabelsBlock = 5,
    SerialPortLabelsBlock = 6,
    FrameLabelsBlock = 7,
    VideoOutputRoutingBlock = 8,
    VideoMonitoringOutputRoutingBlock = 9,
    SerialPortRoutingBlock = 10,
    ProcessingUnitRoutingBlock = 11,
    FrameBufferRoutingBlock = 12,
    VideoOutputLocksBlock = 13,
    MonitoringOutputLocksBlock = 14,
    SerialPortLocksBlock = 15,
    ProcessingUnitLocksBlock = 16,
    FrameBufferLocksBlock = 17,
    SerialPortDirectionsBlock = 18,
    VideoInputStatusBlock = 19,
    VideoOutputStatusBlock = 20,
    SerialPortStatusBlock = 21,
    AlarmStatusBlock = 22,
    EndPreludeBlock = 23,
    EngineeringBlock = 24,
    ConfigurationBlock = 25,
    InputMappingBlock = 26,
    OutputMappingBlock = 27,
    IpvTxSessionsBlock = 28,
    IpvRxSessionsBlock = 29,
    PingBlock = 30,
    AckBlock = 31,
    NakBlock = 32,
    UnknownBlock = 33,
};
constexpr int BlockHeaderCount = 34;

// The kinds of blocks whose field lines each name a port (sessions: a stream)
// and a value: the types of one kind are numbered together above.
enum PortLines : int {
    NoPortLines,
    LabelLines,
    RouteLines,
    FrameBufferRouteLines,
    LockLines,
    DirectionLines,
    StatusLines,
    MappingLines,
    SessionLines,
};

constexpr PortLines portLines(int type)
{
    return type >= InputLabelsBlock && type <= FrameLabelsBlock                    ? LabelLines
           : type >= VideoOutputRoutingBlock && type <= ProcessingUnitRoutingBlock ? RouteLines
           : type == FrameBufferRoutingBlock                                       ? FrameBufferRouteLines
           : type >= VideoOutputLocksBlock && type <= FrameBufferLocksBlock        ? LockLines
           : type == SerialPortDirectionsBlock                                     ? DirectionLines
           : type >= VideoInputStatusBlock && type <= SerialPortStatusBlock        ? StatusLines
           : type == InputMappingBlock || type == OutputMappingBlock               ? MappingLines
           : type == IpvTxSessionsBlock || type == IpvRxSessionsBlock              ? SessionLines
                                                                                   : NoPortLines;
}

// Field keys: indices into the field-key table.
enum FieldKey : int {
    VersionKey = 0,
    DevicePresentKey = 1,
    ModelNameKey = 2,
    FriendlyNameKey = 3,
    UniqueIdKey = 4,
    VideoInputsKey = 5,
    VideoProcessingUnitsKey = 6,
    VideoOutputsKey = 7,
    VideoMonitoringOutputsKey = 8,
    SerialPortsKey = 9,
    DebugModeKey = 10,
    PowerKey = 11,
    LayoutKey = 12,
    OutputFormatKey = 13,
    SoloEnabledKey = 14,
    WidescreenSdKey = 15,
    DisplayBorderKey = 16,
    DisplayLabelsKey = 17,
    DisplayAudioMetersKey = 18,
    DisplaySdiTallyKey = 19,
    TakeModeKey = 20,
};
constexpr int FieldKeyCount = 21;

constexpr int PresenceWordCount = 3;
constexpr int LockWordCount = 4;
constexpr int DirectionWordCount = 3;
constexpr int InterfaceWordCount = 5;
constexpr int LayoutWordCount = 4;
constexpr int OutputFormatWordCount = 8;
constexpr int BooleanWordCount = 2;

// The value of a header entry is the port group its block is about.
extern const BlockProtocol::KeywordEntry blockHeaders[BlockHeaderCount];
extern const BlockProtocol::KeywordEntry fieldKeys[FieldKeyCount];
extern const BlockProtocol::KeywordEntry presenceWords[PresenceWordCount];
extern const BlockProtocol::KeywordEntry lockWords[LockWordCount];
extern const BlockProtocol::KeywordEntry directionWords[DirectionWordCount];
extern const BlockProtocol::KeywordEntry interfaceWords[InterfaceWordCount];
extern const BlockProtocol::KeywordEntry layoutWords[LayoutWordCount];
extern const BlockProtocol::KeywordEntry outputFormatWords[OutputFormatWordCount];
extern const BlockProtocol::KeywordEntry booleanWords[BooleanWordCount];

} // namespace Protocol
} // namespace Patchora
