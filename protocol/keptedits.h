#pragma once
// The user's edits that a lost link did not deliver: the fields the user
// changed, with the values the user gave them, and nothing else. Once the unit
// is back and has reported its fresh state, they are applied on top of it, so
// whatever changed on the unit meanwhile in fields the user did not touch stays
// as the unit has it.

#include "ipatchorastate.h"

#include <QByteArray>
#include <QMap>
#include <array>

namespace Patchora {
namespace Protocol {

class KeptEdits {
public:
    bool isEmpty() const { return blockCount() == 0; }
    // How many blocks the edits make when sent: one per kind and port group.
    int blockCount() const;
    void clear() { *this = KeptEdits(); }

    // Newer values replace older ones of the same field.
    void keepLabel(PortGroup group, uint32_t index, const QByteArray &label);
    void keepRoute(PortGroup group, uint32_t index, int32_t source);
    void keepLock(PortGroup group, uint32_t index, LockState lock);
    void keepDirection(uint32_t index, SerialDirection direction);
    void keepMapping(PortGroup group, uint32_t index, const Mapping &mapping);
    void keepConfiguration(const Configuration &values, ConfigurationFlags flags);
    void keepName(const QByteArray &name);

    // A forced unlock is meant for the moment it was given; it is never
    // replayed later. Returns how many lock blocks lost a field by this.
    int dropForcedUnlocks();

    // Applies every kept field to `target`, which then announces them as changes.
    void applyTo(IPatchoraModify &target) const;

private:
    template <typename T>
    using PerGroup = std::array<QMap<uint32_t, T>, PortGroupCount>;
    PerGroup<QByteArray> m_labels;
    PerGroup<int32_t> m_routes;
    PerGroup<LockState> m_locks;
    QMap<uint32_t, SerialDirection> m_directions;
    PerGroup<Mapping> m_mappings;
    Configuration m_config;
    ConfigurationFlags m_configFlags = 0;
    QByteArray m_name;
};

} // namespace Protocol
} // namespace Patchora
