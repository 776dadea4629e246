/*
 * Collects change notifications as sets of pending ports and fields, and turns them into protocol
 * blocks one kind at a time. Only the fact of a change is stored; the value is read from the
 * source when the block is written, so several changes to one port collapse into its latest value.
 * Each accepted notification also tells the handshake that data is waiting, after which
 * encodeNextBlock is to be called until it returns false. The fields of the block just written
 * stay in m_last until the next block, a ping or forgetLastBlock, and keepPending can take them
 * back while they are there.
 */
#include "changeencoder.h"

namespace Patchora {
namespace Protocol {

ChangeEncoder::ChangeEncoder(IPatchoraAccess *source, IPatchoraOutputHandshake *handshake,
                             BlockProtocol::TextSink *output)
    : m_source(source)
    , m_handshake(handshake)
{
    // The encoder works in this object's own buffer. Source, handshake and output are borrowed:
    // the destructor deletes none of them.
    m_encoder.setBuffer(m_buffer, BufferSize);
    m_encoder.setOutput(output);
}

ChangeEncoder::~ChangeEncoder() = default;

void ChangeEncoder::pending()
{
    // The handshake is optional; without one the marks still collect, and hasPendingChanges is the
    // way to notice them.
    if (m_handshake)
        m_handshake->dataPending();
}

void ChangeEncoder::mark(GroupSets &sets, PortGroup group, const ChangeSet &changed)
{
    if (!m_enabled)
        return;
    // The bounds protect the array index. Sets merge: {1, 3} followed by {3, 5} leaves {1, 3, 5},
    // so port 3 is sent once.
    if (group >= Input && group < PortGroupCount)
        sets[group].insert(changed.begin(), changed.end());
    pending();
}

void ChangeEncoder::markConfiguration(ConfigurationFlags flag)
{
    if (!m_enabled)
        return;
    // Flags add up until the block is written. They do not choose its lines, but they tell
    // keepPending which settings were really changed.
    m_configDirty |= flag;
    pending();
}

void ChangeEncoder::ioCountsChanged()
{
    if (!m_enabled)
        return;
    m_countsDirty = true;
    pending();
}

void ChangeEncoder::friendlyNameChanged()
{
    if (!m_enabled)
        return;
    m_nameDirty = true;
    pending();
}

void ChangeEncoder::labelsChanged(PortGroup group, const ChangeSet &changed)
{
    mark(m_labels, group, changed);
}

void ChangeEncoder::routesChanged(PortGroup group, const ChangeSet &changed)
{
    mark(m_routes, group, changed);
}

void ChangeEncoder::locksChanged(PortGroup group, const ChangeSet &changed)
{
    mark(m_locks, group, changed);
}

void ChangeEncoder::serialDirectionsChanged(const ChangeSet &changed)
{
    if (!m_enabled)
        return;
    m_directions.insert(changed.begin(), changed.end());
    pending();
}

void ChangeEncoder::mappingsChanged(PortGroup group, const ChangeSet &changed)
{
    mark(m_mappings, group, changed);
}

// The groups tested here must match those encodeNextBlock tries. A group listed only here would
// report work that is never written, and one listed only there would be left waiting unnoticed.
bool ChangeEncoder::hasPendingChanges() const
{
    for (PortGroup g : {Input, Output, MonitoringOutput, SerialPort}) {
        if (!m_labels[g].empty())
            return true;
    }
    for (PortGroup g : {Output, MonitoringOutput, SerialPort}) {
        if (!m_routes[g].empty() || !m_locks[g].empty())
            return true;
    }
    return !m_directions.empty() || m_configDirty || !m_mappings[Input].empty() || !m_mappings[Output].empty()
           || m_nameDirty || m_countsDirty;
}

void ChangeEncoder::keepPending(KeptEdits &kept, bool withLastBlock)
{
    // The last block's fields are merged into the pending sets first, so a port in both is kept
    // once: with {2} written and {2, 7} pending, ports 2 and 7 each go into `kept` one time.
    if (withLastBlock) {
        for (int g = 0; g < PortGroupCount; ++g) {
            m_labels[g].insert(m_last.labels[g].begin(), m_last.labels[g].end());
            m_routes[g].insert(m_last.routes[g].begin(), m_last.routes[g].end());
            m_locks[g].insert(m_last.locks[g].begin(), m_last.locks[g].end());
            m_mappings[g].insert(m_last.mappings[g].begin(), m_last.mappings[g].end());
        }
        m_directions.insert(m_last.directions.begin(), m_last.directions.end());
        m_configDirty |= m_last.config;
        m_nameDirty = m_nameDirty || m_last.name;
    }
    m_last = Marks();
    // Without a source there are no values to keep, yet the marks are still cleared below.
    if (m_source) {
        for (int g = 0; g < PortGroupCount; ++g) {
            const PortGroup group = PortGroup(g);
            for (uint32_t index : m_labels[g])
                kept.keepLabel(group, index, m_source->label(group, index));
            for (uint32_t index : m_routes[g])
                kept.keepRoute(group, index, m_source->route(group, index));
            for (uint32_t index : m_locks[g])
                kept.keepLock(group, index, m_source->lock(group, index));
            for (uint32_t index : m_mappings[g])
                kept.keepMapping(group, index, m_source->mapping(group, index));
        }
        for (uint32_t index : m_directions)
            kept.keepDirection(index, m_source->serialDirection(index));
        if (m_configDirty) {
            Configuration values;
            values.layout = m_source->layout();
            values.outputFormat = m_source->outputFormat();
            values.soloEnabled = m_source->soloEnabled();
            values.widescreenSD = m_source->widescreenSD();
            values.displayBorder = m_source->displayBorder();
            values.displayLabels = m_source->displayLabels();
            values.displayAudioMeters = m_source->displayAudioMeters();
            values.displaySdiTally = m_source->displaySdiTally();
            // All values are passed, with the flags saying which of them count as edits.
            kept.keepConfiguration(values, m_configDirty);
        }
        if (m_nameDirty)
            kept.keepName(m_source->friendlyName());
    }
    for (int g = 0; g < PortGroupCount; ++g) {
        m_labels[g].clear();
        m_routes[g].clear();
        m_locks[g].clear();
        m_mappings[g].clear();
    }
    m_directions.clear();
    m_configDirty = 0;
    m_nameDirty = false;
    // Port counts are not put into `kept`, so a pending count change ends here.
    m_countsDirty = false;
}

bool ChangeEncoder::encodeNextBlock()
{
    // From here on the previous block can no longer be recovered, even if nothing new is written.
    // A caller that still needs its fields has to call keepPending first.
    m_last = Marks();
    if (!m_source)
        return false;
    // The chain stops at the first encoder that writes something, which keeps it to one block per
    // call. With input labels and output routes pending, the first call sends the labels, the
    // second the routes, and the third returns false. Labels marked in between go ahead of routes
    // still waiting.
    return encodeLabels(Input, InputLabelsBlock) || encodeLabels(Output, OutputLabelsBlock)
           || encodeLabels(MonitoringOutput, MonitoringOutputLabelsBlock)
           || encodeLabels(SerialPort, SerialPortLabelsBlock) || encodeRoutes(Output, VideoOutputRoutingBlock)
           || encodeRoutes(MonitoringOutput, VideoMonitoringOutputRoutingBlock)
           || encodeRoutes(SerialPort, SerialPortRoutingBlock) || encodeLocks(Output, VideoOutputLocksBlock)
           || encodeLocks(MonitoringOutput, MonitoringOutputLocksBlock) || encodeLocks(SerialPort, SerialPortLocksBlock)
           || encodeDirections() || encodeConfiguration() || encodeMappings(Input, InputMappingBlock)
           || encodeMappings(Output, OutputMappingBlock) || encodeDevice();
}

void ChangeEncoder::encodePing()
{
    // A ping carries no fields, so after one there is no last block for keepPending to bring back.
    m_last = Marks();
    m_encoder.beginBlock(PingBlock);
    m_encoder.endBlock(false);
}

bool ChangeEncoder::encodeLabels(PortGroup group, int blockType)
{
    ChangeSet &set = m_labels[group];
    if (set.empty())
        return false;
    // Copied before the set is cleared, as this is the only record of what the block carried.
    m_last.labels[group] = set;
    m_encoder.beginBlock(blockType);
    for (uint32_t index : set) {
        const QByteArray label = m_source->label(group, index);
        // An empty label gets no line, but its mark is cleared with the others.
        if (!label.isEmpty())
            m_encoder.labelLine(index, label.constData(), int(label.size()));
    }
    // Clearing comes before endBlock, so a mark made while the block is being finished stays
    // pending for a later one. The other port encoders keep the same order.
    set.clear();
    m_encoder.endBlock(false);
    return true;
}

bool ChangeEncoder::encodeRoutes(PortGroup group, int blockType)
{
    ChangeSet &set = m_routes[group];
    if (set.empty())
        return false;
    m_last.routes[group] = set;
    m_encoder.beginBlock(blockType);
    // The current route is read here: an output switched to 1, then 4, then 2 before this point
    // sends only 2.
    for (uint32_t index : set)
        m_encoder.routeLine(index, m_source->route(group, index));
    set.clear();
    m_encoder.endBlock(false);
    return true;
}

bool ChangeEncoder::encodeLocks(PortGroup group, int blockType)
{
    ChangeSet &set = m_locks[group];
    if (set.empty())
        return false;
    m_last.locks[group] = set;
    m_encoder.beginBlock(blockType);
    for (uint32_t index : set)
        m_encoder.lockLine(index, m_source->lock(group, index));
    set.clear();
    m_encoder.endBlock(false);
    return true;
}

bool ChangeEncoder::encodeDirections()
{
    if (m_directions.empty())
        return false;
    m_last.directions = m_directions;
    m_encoder.beginBlock(SerialPortDirectionsBlock);
    for (uint32_t index : m_directions)
        m_encoder.directionLine(index, m_source->serialDirection(index));
    m_directions.clear();
    m_encoder.endBlock(false);
    return true;
}

bool ChangeEncoder::encodeConfiguration()
{
    if (!m_configDirty)
        return false;
    // Remembers just the changed flags, although all eight lines are sent; after a lost block only
    // real edits are then kept.
    m_last.config = m_configDirty;
    m_configDirty = 0;
    // Every line, whatever changed: the unit takes the block as a whole.
    m_encoder.beginBlock(ConfigurationBlock);
    m_encoder.layoutLine(m_source->layout());
    m_encoder.outputFormatLine(m_source->outputFormat());
    m_encoder.soloLine(m_source->soloEnabled());
    m_encoder.widescreenLine(m_source->widescreenSD());
    m_encoder.borderLine(m_source->displayBorder());
    m_encoder.labelsDisplayLine(m_source->displayLabels());
    m_encoder.audioMetersLine(m_source->displayAudioMeters());
    m_encoder.sdiTallyLine(m_source->displaySdiTally());
    m_encoder.endBlock(false);
    return true;
}

bool ChangeEncoder::encodeMappings(PortGroup group, int blockType)
{
    ChangeSet &set = m_mappings[group];
    if (set.empty())
        return false;
    m_last.mappings[group] = set;
    m_encoder.beginBlock(blockType);
    for (uint32_t index : set) {
        // Address and value come from one reading of the mapping, so the line cannot mix two
        // states.
        const Mapping mapping = m_source->mapping(group, index);
        m_encoder.mappingLine(index, mapping.address, mapping.value);
    }
    set.clear();
    m_encoder.endBlock(false);
    return true;
}

bool ChangeEncoder::encodeDevice()
{
    const QByteArray name = m_source->friendlyName();
    // An empty name is never sent. Its mark is dropped before the test below, so it cannot cause a
    // block without content.
    if (name.isEmpty())
        m_nameDirty = false;
    if (!m_nameDirty && !m_countsDirty)
        return false;
    // Only the name is recorded; keepPending does not bring back counts from an unanswered block.
    m_last.name = m_nameDirty;
    m_encoder.beginBlock(DeviceBlock);
    if (m_nameDirty)
        m_encoder.friendlyName(name.constData(), int(name.size()));
    // One flag covers both counts, so the two lines go out together whichever changed.
    if (m_countsDirty) {
        m_encoder.portCountLine(Input, m_source->portCount(Input));
        m_encoder.portCountLine(Output, m_source->portCount(Output));
    }
    m_nameDirty = false;
    m_countsDirty = false;
    m_encoder.endBlock(false);
    return true;
}

} // namespace Protocol
} // namespace Patchora
