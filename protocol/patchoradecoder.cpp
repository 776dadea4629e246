/*
 * Turns received lines into calls on the message sink. With no block open, a line is matched whole
 * against the header table and opens one; later lines are read by the block's kind of port line,
 * or by its type where it has none, until an empty line closes it. The consume helpers eat the
 * current line from the front, so m_line and m_lineLength hold what is left. They leave the table
 * index of a match in m_matchIndex, which a later match overwrites.
 */
#include "patchoradecoder.h"

#include <cstdint>
#include <cstring>

namespace Patchora {
namespace Protocol {

void Decoder::reset()
{
    DecoderBase::reset();
    m_blockType = NoBlock;
    m_portLines = NoPortLines;
    m_portGroup = NoGroup;
    m_sawFieldLine = false;
}

void Decoder::handleLine()
{
    // Without a sink, lines are dropped before they touch the block state.
    if (!m_sink)
        return;
    if (m_lineLength == 0) {
        if (m_blockType != NoBlock) {
            // The block is closed before the sink hears of it, so currentBlockType() already reads
            // NoBlock inside endBlock(). A header followed at once by an empty line gives empty =
            // true.
            const bool empty = !m_sawFieldLine;
            m_blockType = NoBlock;
            m_portLines = NoPortLines;
            m_portGroup = NoGroup;
            m_sink->endBlock(empty);
        }
        return;
    }
    // An unknown header opens a block too; otherwise each of its field lines would be taken for a
    // header.
    if (m_blockType == NoBlock) {
        if (matchWhole(blockHeaders, BlockHeaderCount))
            beginHeader(m_matchIndex, PortGroup(m_matchValue));
        else
            beginHeader(UnknownBlock, NoGroup);
        return;
    }
    // Set before parsing, so a line that is then dropped still makes the block count as not empty.
    m_sawFieldLine = true;
    parseFieldLine();
}

void Decoder::handleOverlongLine()
{
    if (!m_sink)
        return;
    // No header or field is that long: treat it like any line nobody understands.
    if (m_blockType == NoBlock)
        beginHeader(UnknownBlock, NoGroup);
    else
        m_sawFieldLine = true;
}

void Decoder::beginHeader(int type, PortGroup group)
{
    m_sawFieldLine = false;
    m_blockType = type;
    m_portLines = portLines(type);
    m_portGroup = group;
    // Called last, so the sink can already ask for the block type and port group of the new block.
    m_sink->beginBlock(type);
}

inline bool Decoder::consumeIndex(unsigned &index)
{
    // Almost every field line starts with a plain index, read inline; signs
    // and the rest go to consumeInteger(), whose rules an index keeps (at most
    // INT32_MAX; "+3" and "-0" are indices, "-3" is not).
    int value = 0;
    if (!consumeDigits(value) && (!consumeInteger(value) || value < 0))
        return false;
    index = unsigned(value);
    return true;
}

void Decoder::parseFieldLine()
{
    unsigned index = 0;
    int value = 0;
    switch (m_portLines) {
    case LabelLines:
        // An index with nothing left after it is dropped, so the sink gets no empty label.
        if (consumeIndex(index) && m_lineLength > 0)
            m_sink->labelLine(index, m_line, m_lineLength);
        break;
    case RouteLines:
        if (consumeIndex(index) && consumeInteger(value)) {
            // On serial ports a negative source means the port itself: "4 -1" is reported as
            // routeLine(4, 4). Encoder::routeLine() does the reverse. In other blocks the negative
            // value is passed on.
            if (m_blockType == SerialPortRoutingBlock && value < 0)
                value = int(index);
            m_sink->routeLine(index, value);
        }
        break;
    case FrameBufferRouteLines:
        if (consumeIndex(index) && m_lineLength > 0) {
            // The wire's -1 becomes a null text of length 0, which Encoder::frameBufferRouteLine()
            // writes back as -1.
            if (m_lineLength >= 2 && std::memcmp(m_line, "-1", 2) == 0)
                m_sink->frameBufferRouteLine(index, nullptr, 0);
            else
                m_sink->frameBufferRouteLine(index, m_line, m_lineLength);
        }
        break;
    case LockLines:
        // The sink gets the word's place in lockWords, the same number Encoder::lockLine() takes;
        // directions and statuses work alike.
        if (consumeIndex(index) && consumeOneOf(lockWords, LockWordCount))
            m_sink->lockLine(index, m_matchIndex);
        break;
    case DirectionLines:
        if (consumeIndex(index) && consumeOneOf(directionWords, DirectionWordCount))
            m_sink->directionLine(index, m_matchIndex);
        break;
    case StatusLines:
        if (consumeIndex(index) && consumeOneOf(interfaceWords, InterfaceWordCount))
            m_sink->statusLine(index, m_matchIndex);
        break;
    case MappingLines: {
        QByteArray address;
        if (consumeIndex(index) && consumeToken(address) && consumeInteger(value) && value >= 0)
            m_sink->mappingLine(index, address, value);
        break;
    }
    case SessionLines: {
        QByteArray address;
        // The detail is not copied: the QByteArray points into the line buffer and has no
        // terminator of its own, so a sink that keeps it must make a deep copy.
        if (consumeToken(address) && consumeInteger(value) && value >= 0 && m_lineLength > 0)
            m_sink->sessionLine(address, value, QByteArray::fromRawData(m_line, m_lineLength));
        break;
    }
    case NoPortLines:
        parseOtherLine();
        break;
    }
}

void Decoder::parseOtherLine()
{
    switch (m_blockType) {
    case PreambleBlock: {
        // "Version:" then "%u . %u": any whitespace around the point.
        unsigned major = 0;
        unsigned minor = 0;
        // "Version: 2.7" gives version(2, 7), while "Version: 2" has no point and gives
        // unreadableVersion(). Text after the minor number is not looked at.
        if (!consumeKeyword(fieldKeys, VersionKey))
            break;
        // A version that cannot be read is no version this program speaks.
        if (consumeUnsigned(major) && consumeChar('.') && consumeUnsigned(minor))
            m_sink->version(major, minor);
        else
            m_sink->unreadableVersion();
        break;
    }
    case DeviceBlock:
        parseDeviceLine();
        break;
    case EngineeringBlock:
        m_sink->engineeringLine(m_line, m_lineLength);
        break;
    case ConfigurationBlock:
        parseConfigurationLine();
        break;
    default: // alarms, end of prelude, ping, acknowledgements, unknown blocks
        break;
    }
}

bool Decoder::consumeFieldKey(int first, int last)
{
    // Each key ends at its only colon, so none is a prefix of another: the one
    // key a line can start with is found in any run of the table that holds it.
    if (!consumeKey(fieldKeys + first, last - first + 1))
        return false;
    // The match counts from the start of the run searched, so with first = 5 a match at 2 becomes
    // 7 in the whole table.
    m_matchIndex += first;
    return true;
}

void Decoder::parseDeviceLine()
{
    // Other keys in this block are ignored.
    if (!consumeFieldKey(DevicePresentKey, SerialPortsKey))
        return;
    // Copied because consumeOneOf() below overwrites m_matchIndex.
    const int key = m_matchIndex;
    int count = 0;
    switch (key) {
    case DevicePresentKey:
        if (consumeOneOf(presenceWords, PresenceWordCount))
            m_sink->devicePresent(m_matchIndex);
        break;
    case ModelNameKey:
        if (m_lineLength > 0)
            m_sink->modelName(m_line, m_lineLength);
        break;
    case FriendlyNameKey:
        if (m_lineLength > 0)
            m_sink->friendlyName(m_line, m_lineLength);
        break;
    case UniqueIdKey:
        if (m_lineLength > 0)
            m_sink->uniqueIdText(m_line, m_lineLength);
        break;
    case VideoInputsKey:
    case VideoProcessingUnitsKey:
    case VideoOutputsKey:
    case VideoMonitoringOutputsKey:
    case SerialPortsKey: {
        if (!consumeInteger(count) || count < 0)
            break;
        // Indexed by distance from VideoInputsKey, so this row must follow the order of the keys,
        // which is not the order of PortGroup.
        static const PortGroup groups[] = {Input, ProcessingUnit, Output, MonitoringOutput, SerialPort};
        m_sink->portCountLine(groups[key - VideoInputsKey], count);
        break;
    }
    default:
        break;
    }
}

void Decoder::parseConfigurationLine()
{
    if (!consumeFieldKey(LayoutKey, TakeModeKey))
        return;
    const int key = m_matchIndex;
    if (key == LayoutKey) {
        // The match index is cast straight to LayoutId, so layoutWords must keep the order of that
        // enum; the same holds for outputFormatWords and OutputFormat.
        if (consumeOneOf(layoutWords, LayoutWordCount))
            m_sink->layoutLine(LayoutId(m_matchIndex));
        return;
    }
    if (key == OutputFormatKey) {
        if (consumeOneOf(outputFormatWords, OutputFormatWordCount))
            m_sink->outputFormatLine(OutputFormat(m_matchIndex));
        return;
    }
    // The keys left share one pair of words, so the value is read once here, before the switch
    // picks the setting.
    if (key < SoloEnabledKey || key > TakeModeKey || !consumeOneOf(booleanWords, BooleanWordCount))
        return;
    // Entry 1 of booleanWords is "on", the pairing Encoder::keyBooleanLine() uses too.
    const bool on = m_matchIndex == 1;
    switch (key) {
    case SoloEnabledKey:
        m_sink->soloLine(on);
        break;
    case WidescreenSdKey:
        m_sink->widescreenLine(on);
        break;
    case DisplayBorderKey:
        m_sink->borderLine(on);
        break;
    case DisplayLabelsKey:
        m_sink->labelsDisplayLine(on);
        break;
    case DisplayAudioMetersKey:
        m_sink->audioMetersLine(on);
        break;
    case DisplaySdiTallyKey:
        m_sink->sdiTallyLine(on);
        break;
    case TakeModeKey:
        m_sink->takeModeLine(on);
        break;
    default:
        break;
    }
}

} // namespace Protocol
} // namespace Patchora
