/*
 * Turns the decoder's line callbacks into one call on the device state per block. beginBlock()
 * notes the type and port group and empties the list for that type, the line callbacks append to
 * it, and endBlock() passes the list to the matching setter or tells the handshake. Frame buffer
 * routes are the exception: they go to the target as each line arrives. Presence, version and
 * configuration values outlive their block, so a later block can rely on what an earlier one read.
 */
#include "commandassembler.h"

#include "functionaldescription.h"

namespace Patchora {
namespace Protocol {
namespace {

// A plain cast would turn 65537 into 1, which could equal the supported major version; here it
// becomes 65535.
uint16_t clampedVersion(unsigned value)
{
    // A number beyond 16 bits must not wrap round to a compatible one.
    return value > 0xFFFFu ? uint16_t(0xFFFF) : uint16_t(value);
}

} // namespace

CommandAssembler::CommandAssembler(IPatchoraModify *target, IPatchoraInputHandshake *handshake)
    : m_target(target)
    , m_handshake(handshake)
{
    // The decoder reports to this same object, so its callbacks land in the overrides below.
    setMessageSink(this);
    // Room for the blocks of a whole prelude from the start, so the first one
    // does not grow them line by line.
    m_labels.reserve(InitialLinesPerBlock);
    m_routes.reserve(InitialLinesPerBlock);
    m_locks.reserve(InitialLinesPerBlock);
}

CommandAssembler::~CommandAssembler() = default;

void CommandAssembler::reset()
{
    Decoder::reset();
    m_type = NoBlock;
    m_group = NoGroup;
    // m_info and m_friendlyName stay as they are: beginBlock() empties both when the next device
    // block opens. With m_flags at 0, the old values in m_configuration no longer count as set.
    clearAccumulators();
    // The next stream is a new session with the unit: it starts as a fresh
    // assembler does, so nothing read on the old link is taken for granted.
    m_presence = Absent;
    // Starting from this side's own version means that a preamble without a version line passes
    // the check in endBlock().
    m_major = ProtocolMajorVersion;
    m_versionReadable = true;
    m_minor = ProtocolMinorVersion;
}

void CommandAssembler::clearAccumulators()
{
    m_routes.clear();
    m_locks.clear();
    m_labels.clear();
    m_status.clear();
    m_directions.clear();
    m_mappings.clear();
    m_sessions.clear();
    m_flags = 0;
}

void CommandAssembler::beginBlock(int type)
{
    m_type = type;
    // The range check keeps NoBlock, or a type beyond the header table, from indexing outside it;
    // such a block gets NoGroup.
    m_group = type >= 0 && type < BlockHeaderCount ? PortGroup(blockHeaders[type].value) : NoGroup;
    switch (portLines(type)) {
    case LabelLines:
        m_labels.clear();
        break;
    case RouteLines:
    case FrameBufferRouteLines:
        m_routes.clear();
        break;
    case LockLines:
        m_locks.clear();
        break;
    case DirectionLines:
        m_directions.clear();
        break;
    case StatusLines:
        m_status.clear();
        break;
    case MappingLines:
        m_mappings.clear();
        break;
    case SessionLines:
        m_sessions.clear();
        break;
    case NoPortLines:
        if (type == DeviceBlock) {
            // Counts and names of the previous device block must not show up in one that leaves
            // those lines out.
            m_info = DeviceInfo();
            m_friendlyName.clear();
        } else if (type == ConfigurationBlock) {
            // Only the flags are cleared. m_configuration keeps its earlier values, and the flags
            // tell which of them this block has set.
            m_flags = 0;
        }
        break;
    }
}

// The argument is ignored: a block without lines still calls its setter, with an empty list. Type
// and group move into locals first, so the members already say that no block is open while the
// target or the handshake runs.
void CommandAssembler::endBlock(bool)
{
    const int type = m_type;
    const PortGroup group = m_group;
    m_type = NoBlock;
    m_group = NoGroup;
    // Without both receivers nothing is applied. Collected lines then stay until the next block of
    // their kind or reset() clears them.
    if (!m_target || !m_handshake)
        return;
    switch (portLines(type)) {
    case LabelLines:
        m_target->setLabels(group, m_labels);
        m_labels.clear();
        return;
    case RouteLines:
        m_target->setRoutes(group, m_routes);
        m_routes.clear();
        return;
    case LockLines:
        m_target->setLocks(group, m_locks);
        m_locks.clear();
        return;
    case DirectionLines:
        m_target->setSerialDirections(m_directions);
        m_directions.clear();
        return;
    case StatusLines:
        m_target->setPortStatus(group, m_status);
        m_status.clear();
        return;
    case MappingLines:
        m_target->setMappings(group, m_mappings);
        m_mappings.clear();
        return;
    case SessionLines:
        // Transmit sessions go out as 0, the other session block type as 1.
        m_target->setSessions(type == IpvTxSessionsBlock ? 0 : 1, m_sessions);
        m_sessions.clear();
        return;
    case FrameBufferRouteLines: // applied line by line
    case NoPortLines:
        break;
    }
    switch (type) {
    case PreambleBlock:
        // Readability is tested first because unreadableVersion() leaves m_major at its previous
        // value, which may well look compatible. In the other case the argument is true when the
        // unit's major number is below this side's. The minor number plays no part.
        if (!m_versionReadable)
            m_handshake->incompatibleVersion(false);
        else if (m_major != ProtocolMajorVersion)
            m_handshake->incompatibleVersion(m_major < ProtocolMajorVersion);
        break;
    case DeviceBlock:
        applyDeviceBlock();
        break;
    case EndPreludeBlock:
        m_handshake->preludeDone();
        break;
    case ConfigurationBlock:
        m_target->setConfiguration(m_configuration, m_flags);
        m_flags = 0;
        break;
    case AckBlock:
        m_handshake->ackReceived();
        break;
    case NakBlock:
        m_handshake->nakReceived();
        break;
    default:
        break;
    }
}

// Presence is not cleared by beginBlock(), so a device block without a presence line is applied
// under the last presence read. That lets a block carrying only a new friendly name take the
// Present path: m_info is empty, setPresent() is skipped and only the name changes.
void CommandAssembler::applyDeviceBlock()
{
    switch (m_presence) {
    case Absent:
        m_target->setAbsent();
        break;
    case NeedsUpdate:
        m_target->setNeedsUpdate();
        break;
    case Present:
        if (!m_info.isEmpty()) {
            // Two models share one name and differ in their input count. Name and count come on
            // separate lines, so the choice has to wait for the end of the block.
            if (m_info.modelId == ModelOpticalRouter && m_info.inputCount == OpticalRouter72Inputs)
                m_info.modelId = ModelOpticalRouter72;
            m_target->setPresent(m_info);
        }
        if (!m_friendlyName.isEmpty())
            m_target->setFriendlyName(m_friendlyName);
        break;
    default:
        break;
    }
}

void CommandAssembler::unreadableVersion()
{
    // The numbers keep their last values, so read them together with versionReadable(). A later
    // readable version line sets the flag again.
    m_versionReadable = false;
}

void CommandAssembler::version(unsigned major, unsigned minor)
{
    m_versionReadable = true;
    m_major = clampedVersion(major);
    m_minor = clampedVersion(minor);
}

void CommandAssembler::devicePresent(int presence)
{
    m_presence = presence;
    if (presence != Present)
        m_info.modelId = 0;
}

void CommandAssembler::modelName(const char *text, int length)
{
    // The wrapper does not copy the bytes, which is enough because the lookup only compares them
    // and returns a number.
    m_info.modelId = modelIdForName(QByteArray::fromRawData(text, length));
}

void CommandAssembler::friendlyName(const char *text, int length)
{
    // A real copy is needed: the text points into the line, and the name is used only when the
    // block ends.
    m_friendlyName = QByteArray(text, length);
}

void CommandAssembler::uniqueIdText(const char *text, int length)
{
    m_info.uniqueId = QByteArray(text, length);
}

void CommandAssembler::portCountLine(PortGroup group, int count)
{
    // A count of 1024 is accepted; 1025 or -1 leaves the field untouched.
    if (count < 0 || count > MaximumPortCount)
        return;
    switch (group) {
    case Input:
        m_info.inputCount = count;
        break;
    case Output:
        m_info.outputCount = count;
        break;
    case MonitoringOutput:
        m_info.monitoringOutputCount = count;
        break;
    case SerialPort:
        m_info.serialPortCount = count;
        break;
    case ProcessingUnit:
        m_info.processingUnitCount = count;
        break;
    default:
        break;
    }
}

void CommandAssembler::labelLine(unsigned index, const char *text, int length)
{
    if (m_labels.size() >= MaximumLinesPerBlock)
        return;
    m_labels.push_back({index, QByteArray(text, length)});
}

void CommandAssembler::routeLine(unsigned index, int source)
{
    if (m_routes.size() >= MaximumLinesPerBlock)
        return;
    m_routes.push_back({index, source});
}

void CommandAssembler::frameBufferRouteLine(unsigned index, const char *text, int length)
{
    // Only index 0 is passed on. Null text becomes a null array, which the target can tell apart
    // from an empty one.
    if (index == 0 && m_target)
        m_target->setFrameBufferRoute(text ? QByteArray(text, length) : QByteArray());
}

void CommandAssembler::lockLine(unsigned index, int lock)
{
    if (m_locks.size() >= MaximumLinesPerBlock)
        return;
    m_locks.push_back({index, LockState(lock)});
}

void CommandAssembler::statusLine(unsigned index, int interfaceType)
{
    if (m_status.size() >= MaximumLinesPerBlock)
        return;
    m_status.push_back({index, PortInterface(interfaceType)});
}

void CommandAssembler::directionLine(unsigned index, int direction)
{
    if (m_directions.size() >= MaximumLinesPerBlock)
        return;
    m_directions.push_back({index, SerialDirection(direction)});
}

void CommandAssembler::mappingLine(unsigned index, const QByteArray &address, int value)
{
    // The address is a view into the receive buffer: the mapping keeps a copy.
    if (m_mappings.size() >= MaximumLinesPerBlock)
        return;
    m_mappings.push_back({index, Mapping(QByteArray(address.constData(), address.size()), value)});
}

void CommandAssembler::sessionLine(const QByteArray &address, int number, const QByteArray &detail)
{
    if (m_sessions.size() >= MaximumLinesPerBlock)
        return;
    // Copying the arrays themselves would not do: a copy of a raw-data view still points at the
    // same bytes. Building from pointer and size makes the session own its text.
    m_sessions.push_back(Session(QByteArray(address.constData(), address.size()), number,
                                 QByteArray(detail.constData(), detail.size())));
}

} // namespace Protocol
} // namespace Patchora
