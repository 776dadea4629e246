/*
 * Keeps the last known state of one unit in memory: presence, ports by group, configuration and
 * sessions. Setters drop values that are out of range or do not apply to the model, store the rest
 * and then tell the listeners through m_changeList, so a listener reading back sees the new value.
 * The port setters report just the indices whose value differed. They do nothing while their group
 * has no ports, so the device info that sizes the groups must be applied before labels, routes or
 * locks. Getters answer with a default for a port that does not exist.
 */
#include "patchorastate.h"

#include "functionaldescription.h"

#include <cstring>

namespace Patchora {
namespace {

// A null result means the group has no default text. Both callers then treat the empty label as
// the default.
const char *defaultLabelPrefix(PortGroup group)
{
    switch (group) {
    case Input:
        return "Input";
    case Output:
        return "Output";
    case MonitoringOutput:
        return "Monitor";
    case SerialPort:
        return "Remote";
    default:
        return nullptr;
    }
}

// A port's label until the unit names it ("Input 3", "Monitor 1"): a port
// record holds an empty label for it, and the text is made only when read.
// A unit names every port in its prelude, so most defaults are never read.
QByteArray defaultLabel(PortGroup group, unsigned index)
{
    const char *prefix = defaultLabelPrefix(group);
    if (!prefix)
        return QByteArray();
    // Indices count from 0 and labels from 1, so index 2 of Input gives "Input 3". The index is
    // widened before the addition so that the largest unsigned value does not wrap to 0.
    return QByteArray(prefix) + ' ' + QByteArray::number(qulonglong(index) + 1);
}

// Whether `label` is the default label of the port, without making it.
bool isDefaultLabel(PortGroup group, unsigned index, const QByteArray &label)
{
    const char *prefix = defaultLabelPrefix(group);
    if (!prefix)
        return label.isEmpty();
    // Labels a unit sends mostly start with another letter.
    if (label.isEmpty() || label.at(0) != prefix[0])
        return false;
    const size_t prefixLength = std::strlen(prefix);
    const char *p = label.constData();
    const char *const end = p + label.size();
    // The shortest match is the prefix, a space and one digit: "Input 3" has 7 characters, 5 + 2.
    // This check also keeps the two character reads below inside the label.
    if (size_t(label.size()) < prefixLength + 2 || std::memcmp(p, prefix, prefixLength) != 0)
        return false;
    p += prefixLength;
    // "Input 03" is a different text from "Input 3", so a leading zero makes it a label of its
    // own.
    if (*p++ != ' ' || *p == '0')
        return false;
    // The port number, counted from 1, in decimal without leading zeros.
    const uint64_t number = uint64_t(index) + 1;
    uint64_t value = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + uint64_t(*p - '0');
        // Stopping once the value passes the port number also rules out overflow, however many
        // digits the label has. For index 11 the number is 12: "Input 12" runs 1, 12 and matches,
        // "Input 123" stops at 123, and "Input 1" ends at 1 and fails the final comparison.
        if (value > number)
            return false;
    }
    return value == number;
}

// Groups whose ports carry a route and a lock; setRoutes and setLocks ignore the others.
bool isRoutableGroup(PortGroup group)
{
    return group == Output || group == MonitoringOutput || group == SerialPort;
}

// Stores each change's value in its port where it differs and collects the
// indices that changed; indices past the group are ignored. Blocks list their
// ports in ascending order: a hint at the end makes each insertion constant time.
template <typename Change, typename Value>
ChangeSet storeDiffering(std::vector<PortRecord> &list, const std::vector<Change> &changes, Value PortRecord::*field,
                         Value Change::*value)
{
    ChangeSet changed;
    for (const Change &c : changes) {
        if (c.index >= list.size())
            continue;
        PortRecord &p = list[c.index];
        // Each entry is compared with what the port holds now, including the effect of earlier
        // entries in the same list. A repeated index therefore ends with its last value and
        // appears once in the set.
        if (p.*field != c.*value) {
            p.*field = c.*value;
            changed.insert(changed.end(), c.index);
        }
    }
    return changed;
}

} // namespace

PatchoraState::PatchoraState()
{
    // Called directly because setAbsent() does nothing when the presence already reads Absent, and
    // the groups and minimum source must be set up here.
    applyDeviceInfo(Absent, DeviceInfo());
}

// The pointer leads into the group's vector, so it must not be kept across a call that resizes the
// group.
const PortRecord *PatchoraState::port(PortGroup group, unsigned index) const
{
    if (group < 0 || group >= PortGroupCount)
        return nullptr;
    const Ports &list = m_ports[group];
    return index < list.size() ? &list[index] : nullptr;
}

PatchoraState::Ports *PatchoraState::ports(PortGroup group)
{
    if (group < 0 || group >= PortGroupCount)
        return nullptr;
    return &m_ports[group];
}

int PatchoraState::portCount(PortGroup group) const
{
    if (group < 0 || group >= PortGroupCount)
        return 0;
    return int(m_ports[group].size());
}

QByteArray PatchoraState::modelName() const
{
    return modelNameForId(m_modelId);
}

QByteArray PatchoraState::label(PortGroup group, unsigned index) const
{
    const PortRecord *p = port(group, index);
    if (!p)
        return QByteArray();
    // An empty stored label stands for the default, which is built on each read.
    return p->label.isEmpty() ? defaultLabel(group, index) : p->label;
}

PortInterface PatchoraState::portStatus(PortGroup group, unsigned index) const
{
    const PortRecord *p = port(group, index);
    return p ? p->status : NoInterface;
}

int32_t PatchoraState::route(PortGroup group, unsigned index) const
{
    const PortRecord *p = port(group, index);
    // A port that does not exist reports its own index, the same route resizeGroup() gives a new
    // port.
    return p ? p->route : int32_t(index);
}

LockState PatchoraState::lock(PortGroup group, unsigned index) const
{
    const PortRecord *p = port(group, index);
    return p ? p->lock : Unlocked;
}

SerialDirection PatchoraState::serialDirection(unsigned index) const
{
    const PortRecord *p = port(SerialPort, index);
    return p ? p->serialDirection : Auto;
}

int PatchoraState::sessionCount(int which) const
{
    return validSessionList(which) ? int(m_sessions[which].size()) : 0;
}

Session PatchoraState::session(int which, unsigned index) const
{
    if (!validSessionList(which) || index >= m_sessions[which].size())
        return Session();
    return m_sessions[which][index];
}

Mapping PatchoraState::mapping(PortGroup group, unsigned index) const
{
    const PortRecord *p = port(group, index);
    return p ? p->mapping : Mapping();
}

// Ports below both the old and the new count keep their label, lock and other values; ports past
// the new count are lost. A negative count is taken as 0. Nothing is announced here, so the caller
// must notify once its changes are complete.
void PatchoraState::resizeGroup(PortGroup group, int count)
{
    Ports &list = m_ports[group];
    const size_t n = count > 0 ? size_t(count) : 0;
    const size_t old = list.size();
    list.resize(n); // new ports get the default label (an empty one here)
    for (size_t k = old; k < n; ++k) {
        PortRecord &p = list[k];
        p.status = group == SerialPort ? Rs422 : Bnc;
        p.route = int32_t(k);
    }
    // A serial port connected to a port that is gone is connected to nothing,
    // as a port that was never connected (its own index).
    if (group == SerialPort && n < old) {
        for (size_t k = 0; k < n; ++k) {
            // Shrinking from 4 serial ports to 2 while port 0 is connected to port 3 sets the
            // route of port 0 back to 0.
            if (list[k].route < 0 || size_t(list[k].route) >= n)
                list[k].route = int32_t(k);
        }
    }
}

// Listeners get one presenceChanged after all groups are resized, with no separate label or route
// notifications, so they have to re-read what they show.
void PatchoraState::applyDeviceInfo(DevicePresence presence, const DeviceInfo &info)
{
    m_presence = presence;
    m_modelId = info.modelId;
    // The name survives a change to NeedsUpdate, and setFriendlyName() ignores empty names, so
    // going absent is what clears it.
    if (presence == Absent)
        m_friendlyName.clear();
    m_uniqueId = info.uniqueId;
    resizeGroup(Input, info.inputCount);
    resizeGroup(Output, info.outputCount);
    resizeGroup(MonitoringOutput, info.monitoringOutputCount);
    resizeGroup(SerialPort, info.serialPortCount);
    resizeGroup(ProcessingUnit, info.processingUnitCount);
    // The lowest source setRoutes() accepts for outputs. With 4 processing units it is -4, so -4
    // to -1 are valid besides the inputs.
    m_minimumSource = info.modelId == ModelNetworkVideoRouter ? -1 : -info.processingUnitCount;
    m_changeList.notify(&IPatchoraChanges::presenceChanged);
}

void PatchoraState::setPresent(const DeviceInfo &info)
{
    // Unlike the two setters below, a repeated call applies the info again and notifies again.
    applyDeviceInfo(Present, info);
}

void PatchoraState::setAbsent()
{
    // The link calls this on each disconnection and once more when it is destroyed; the check
    // keeps repeats from notifying listeners again.
    if (m_presence != Absent)
        applyDeviceInfo(Absent, DeviceInfo());
}

void PatchoraState::setNeedsUpdate()
{
    if (m_presence != NeedsUpdate)
        applyDeviceInfo(NeedsUpdate, DeviceInfo());
}

void PatchoraState::setIoCounts(int inputs, int outputs)
{
    if (m_modelId != ModelNetworkVideoRouter)
        return;
    // A count of 0 means "not given" and keeps the current one: (0, 40) on a unit with 20 inputs
    // leaves those and sets 40 outputs.
    const int newInputs = inputs != 0 ? inputs : portCount(Input);
    const int newOutputs = outputs != 0 ? outputs : portCount(Output);
    if (newInputs == portCount(Input) && newOutputs == portCount(Output))
        return;
    resizeGroup(Input, newInputs);
    resizeGroup(Output, newOutputs);
    m_changeList.notify(&IPatchoraChanges::ioCountsChanged);
}

void PatchoraState::setFriendlyName(const QByteArray &name)
{
    if (name.isEmpty() || name == m_friendlyName)
        return;
    m_friendlyName = name;
    m_changeList.notify(&IPatchoraChanges::friendlyNameChanged);
}

void PatchoraState::setLabels(PortGroup group, const LabelChanges &changes)
{
    Ports *list = ports(group);
    if (!list || list->empty())
        return;
    ChangeSet changed;
    for (const LabelChange &c : changes) {
        // An empty label cannot be stored as a name, since it is the mark for the default.
        if (c.index >= list->size() || c.label.isEmpty())
            continue;
        PortRecord &p = (*list)[c.index];
        // A port still on its default is compared with the text it would show, so "Input 3" for
        // index 2 is no change and the record stays empty.
        if (p.label.isEmpty() ? !isDefaultLabel(group, c.index, c.label) : p.label != c.label) {
            p.label = c.label;
            // Blocks list their ports in ascending order: a hint at the end
            // makes each insertion constant time.
            changed.insert(changed.end(), c.index);
        }
    }
    m_changeList.notifyPorts(&IPatchoraChanges::labelsChanged, changed, group);
}

void PatchoraState::setRoutes(PortGroup group, const RouteChanges &changes)
{
    Ports *list = ports(group);
    if (!list || list->empty() || !isRoutableGroup(group))
        return;
    ChangeSet changed;
    const int32_t inputs = int32_t(m_ports[Input].size());
    const int32_t serialPorts = int32_t(m_ports[SerialPort].size());
    for (const RouteChange &c : changes) {
        if (c.index >= list->size())
            continue;
        PortRecord &p = (*list)[c.index];
        int32_t source = c.source;
        if (group == SerialPort) {
            // For a serial port -1 means "not connected", which is stored as its own index: -1 for
            // port 3 becomes 3.
            if (source == -1)
                source = int32_t(c.index);
            if (source < 0 || source >= serialPorts || source == p.route)
                continue;
        } else if (source == p.route || source >= inputs || source < m_minimumSource) {
            // With 10 inputs and a minimum source of -2, sources -2 to 9 pass. One bad entry is
            // skipped without losing the rest of the list.
            continue;
        }
        p.route = source;
        changed.insert(changed.end(), c.index);
    }
    m_changeList.notifyPorts(&IPatchoraChanges::routesChanged, changed, group);
}

void PatchoraState::setLocks(PortGroup group, const LockChanges &changes)
{
    Ports *list = ports(group);
    if (!list || list->empty() || !isRoutableGroup(group))
        return;
    // The values are all stored while the argument is evaluated, before the first listener is
    // called.
    m_changeList.notifyPorts(&IPatchoraChanges::locksChanged,
                             storeDiffering(*list, changes, &PortRecord::lock, &LockChange::lock), group);
}

void PatchoraState::setPortStatus(PortGroup group, const StatusChanges &changes)
{
    // On other models the statuses stay as they are, whatever the list says.
    if (m_modelId != ModelOpticalRouter && m_modelId != ModelOpticalRouter72 && m_modelId != ModelNetworkVideoRouter)
        return;
    Ports *list = ports(group);
    if (!list || list->empty())
        return;
    m_changeList.notifyPorts(&IPatchoraChanges::portStatusChanged,
                             storeDiffering(*list, changes, &PortRecord::status, &StatusChange::status), group);
}

void PatchoraState::setSerialDirections(const DirectionChanges &changes)
{
    Ports &list = m_ports[SerialPort];
    // Directions are also refused while the unit needs an update, even if serial ports exist.
    if (m_presence == NeedsUpdate || list.empty())
        return;
    m_changeList.notifyPorts(&IPatchoraChanges::serialDirectionsChanged,
                             storeDiffering(list, changes, &PortRecord::serialDirection, &DirectionChange::direction));
}

// Members without a flag keep their value, so a caller may fill in just the part of `config` it
// flags. Each member is announced as soon as it is stored: a listener called for the layout still
// reads the old values of members handled later.
void PatchoraState::setConfiguration(const Configuration &config, ConfigurationFlags flags)
{
    if ((m_modelId != ModelTessary16 && m_modelId != ModelTessary4) || flags == 0)
        return;
    // Flagged members are announced whether or not their value changed.
    if (flags & LayoutFlag) {
        m_config.layout = config.layout;
        m_changeList.notify(&IPatchoraChanges::layoutChanged);
    }
    if (flags & OutputFormatFlag) {
        m_config.outputFormat = config.outputFormat;
        m_changeList.notify(&IPatchoraChanges::outputFormatChanged);
    }
    // The on/off settings, in the order their notifications go out.
    static const struct {
        ConfigurationFlags flag;
        bool Configuration::*member;
        void (IPatchoraChanges::*announce)();
    } switches[] = {
        {SoloFlag, &Configuration::soloEnabled, &IPatchoraChanges::soloChanged},
        {WidescreenFlag, &Configuration::widescreenSD, &IPatchoraChanges::widescreenSDChanged},
        {BorderFlag, &Configuration::displayBorder, &IPatchoraChanges::displayBorderChanged},
        {LabelsFlag, &Configuration::displayLabels, &IPatchoraChanges::displayLabelsChanged},
        {AudioMetersFlag, &Configuration::displayAudioMeters, &IPatchoraChanges::displayAudioMetersChanged},
        {SdiTallyFlag, &Configuration::displaySdiTally, &IPatchoraChanges::displaySdiTallyChanged},
    };
    // SoloFlag and BorderFlag together copy two members and send soloChanged, then
    // displayBorderChanged. A further on/off setting needs just a row in the table.
    for (const auto &s : switches) {
        if (flags & s.flag) {
            m_config.*s.member = config.*s.member;
            m_changeList.notify(s.announce);
        }
    }
}

void PatchoraState::setMappings(PortGroup group, const MappingChanges &changes)
{
    if (group != Input && group != Output)
        return;
    Ports &list = m_ports[group];
    if (list.empty())
        return;
    m_changeList.notifyPorts(&IPatchoraChanges::mappingsChanged,
                             storeDiffering(list, changes, &PortRecord::mapping, &MappingChange::mapping), group);
}

void PatchoraState::setSessions(int which, const Sessions &sessions)
{
    if (!validSessionList(which))
        return;
    // The new list replaces the old one whole and is announced even if equal; an empty list clears
    // it.
    m_sessions[which] = sessions;
    m_changeList.notify(&IPatchoraChanges::sessionsChanged, which);
}

} // namespace Patchora
