/*
 * Collects unsent edits in one map per kind and port group, keyed by port index, plus one merged
 * configuration and one name. NetworkConnection has its encoder fill this store when a link drops
 * or is not ready yet, removes forced unlocks after a lost link, and calls applyTo once the unit's
 * prelude has been read. applyTo turns the maps back into change lists for the state's setters.
 * The flags and the empty name mark what was not edited, so unedited fields are not passed on as
 * edits.
 */
#include "keptedits.h"

namespace Patchora {
namespace Protocol {

namespace {
// The group is used directly as an array index, so a value outside the enumerated groups has to be
// turned away before the lookup.
bool validGroup(PortGroup group)
{
    return group >= Input && group < PortGroupCount;
}

// Counts groups, not entries: three labels under Input and one under Output give 2. It is a
// template because the maps hold different value types.
template <typename Groups>
int groupsInUse(const Groups &groups)
{
    int count = 0;
    for (const auto &group : groups)
        count += group.isEmpty() ? 0 : 1;
    return count;
}
} // namespace

// Two groups with labels, one with routes and a new name make 2 + 1 + 1 = 4; several configuration
// fields still add just 1. isEmpty() rests on this sum, so a new kind of edit must be added here,
// or NetworkConnection would take the store for empty and not replay it.
int KeptEdits::blockCount() const
{
    return groupsInUse(m_labels) + groupsInUse(m_routes) + groupsInUse(m_locks) + groupsInUse(m_mappings)
           + (m_directions.isEmpty() ? 0 : 1) + (m_configFlags ? 1 : 0) + (m_name.isEmpty() ? 0 : 1);
}

void KeptEdits::keepLabel(PortGroup group, uint32_t index, const QByteArray &label)
{
    if (validGroup(group) && !label.isEmpty())
        m_labels[group].insert(index, label);
}

// Just the group is checked. The port index is a map key, so a large one does no harm here, and
// judging it is left to the target of applyTo.
void KeptEdits::keepRoute(PortGroup group, uint32_t index, int32_t source)
{
    if (validGroup(group))
        m_routes[group].insert(index, source);
}

// ForceUnlock is stored like the other lock states; dropForcedUnlocks() has to run before a replay
// to take it out.
void KeptEdits::keepLock(PortGroup group, uint32_t index, LockState lock)
{
    if (validGroup(group))
        m_locks[group].insert(index, lock);
}

void KeptEdits::keepDirection(uint32_t index, SerialDirection direction)
{
    m_directions.insert(index, direction);
}

void KeptEdits::keepMapping(PortGroup group, uint32_t index, const Mapping &mapping)
{
    if (validGroup(group))
        m_mappings[group].insert(index, mapping);
}

// Merges field by field: a call with SoloFlag followed by one with BorderFlag keeps both values
// and both flags. Copying `values` whole would let the second call overwrite the solo setting with
// one the user did not choose.
void KeptEdits::keepConfiguration(const Configuration &values, ConfigurationFlags flags)
{
    if (flags & LayoutFlag)
        m_config.layout = values.layout;
    if (flags & OutputFormatFlag)
        m_config.outputFormat = values.outputFormat;
    if (flags & SoloFlag)
        m_config.soloEnabled = values.soloEnabled;
    if (flags & WidescreenFlag)
        m_config.widescreenSD = values.widescreenSD;
    if (flags & BorderFlag)
        m_config.displayBorder = values.displayBorder;
    if (flags & LabelsFlag)
        m_config.displayLabels = values.displayLabels;
    if (flags & AudioMetersFlag)
        m_config.displayAudioMeters = values.displayAudioMeters;
    if (flags & SdiTallyFlag)
        m_config.displaySdiTally = values.displaySdiTally;
    m_configFlags |= flags;
}

// An empty m_name means that no name was kept, so an empty name cannot be stored as an edit.
void KeptEdits::keepName(const QByteArray &name)
{
    if (!name.isEmpty())
        m_name = name;
}

// A group counts once however many entries it loses: two forced unlocks in one group return 1.
// Other locks in that group stay and still count in blockCount().
int KeptEdits::dropForcedUnlocks()
{
    int blocks = 0;
    for (auto &group : m_locks) {
        bool dropped = false;
        for (auto it = group.begin(); it != group.end();) {
            if (it.value() == ForceUnlock) {
                // erase() returns the following entry, so the iterator advances in the other
                // branch alone; advancing here as well would skip an entry or step past the end.
                it = group.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
        blocks += dropped ? 1 : 0;
    }
    return blocks;
}

// Makes one setter call per kind and group, with the ports in ascending order because QMap is
// sorted. The store is left unchanged; NetworkConnection applies a copy and clears its own store
// first, so that edits kept during the replay are not mixed with those being replayed.
void KeptEdits::applyTo(IPatchoraModify &target) const
{
    for (int g = 0; g < PortGroupCount; ++g) {
        const PortGroup group = PortGroup(g);
        if (!m_labels[g].isEmpty()) {
            LabelChanges changes;
            for (auto it = m_labels[g].begin(); it != m_labels[g].end(); ++it)
                changes.push_back({it.key(), it.value()});
            target.setLabels(group, changes);
        }
        if (!m_routes[g].isEmpty()) {
            RouteChanges changes;
            for (auto it = m_routes[g].begin(); it != m_routes[g].end(); ++it)
                changes.push_back({it.key(), it.value()});
            target.setRoutes(group, changes);
        }
        if (!m_locks[g].isEmpty()) {
            LockChanges changes;
            for (auto it = m_locks[g].begin(); it != m_locks[g].end(); ++it)
                changes.push_back({it.key(), it.value()});
            target.setLocks(group, changes);
        }
        if (!m_mappings[g].isEmpty()) {
            MappingChanges changes;
            for (auto it = m_mappings[g].begin(); it != m_mappings[g].end(); ++it)
                changes.push_back({it.key(), it.value()});
            target.setMappings(group, changes);
        }
    }
    if (!m_directions.isEmpty()) {
        DirectionChanges changes;
        for (auto it = m_directions.begin(); it != m_directions.end(); ++it)
            changes.push_back({it.key(), it.value()});
        target.setSerialDirections(changes);
    }
    if (m_configFlags)
        target.setConfiguration(m_config, m_configFlags);
    if (!m_name.isEmpty())
        target.setFriendlyName(m_name);
}

} // namespace Protocol
} // namespace Patchora
