/*
 * Combines reading, updating and observing one unit's state in a single class. Updates enter
 * through the modify calls, are checked and stored in the private members, and leave as
 * notifications from the change list; the read calls return values from those members. The members
 * are written without locking, so callers on several threads must serialise their access.
 */
#pragma once
// The in-memory picture of one unit reached over the router-control protocol.
// Every change is announced to the registered listeners with the indices that changed.

#include "ipatchorastate.h"
#include "patchorachangelist.h"

#include <array>

namespace Patchora {

class PatchoraState : public IPatchoraState {
public:
    PatchoraState();

    // IPatchoraAccess
    DevicePresence presence() const override { return m_presence; }
    int32_t modelId() const override { return m_modelId; }
    int portCount(PortGroup group) const override;
    QByteArray modelName() const override;
    QByteArray friendlyName() const override { return m_friendlyName; }
    QByteArray uniqueId() const override { return m_uniqueId; }
    QByteArray label(PortGroup group, unsigned index) const override;
    PortInterface portStatus(PortGroup group, unsigned index) const override;
    int32_t route(PortGroup group, unsigned index) const override;
    // Frame buffer routes are not kept: setFrameBufferRoute discards its argument, so the result
    // is empty whatever was set.
    QByteArray frameBufferRoute() const override { return QByteArray(); }
    LockState lock(PortGroup group, unsigned index) const override;
    SerialDirection serialDirection(unsigned index) const override;
    LayoutId layout() const override { return m_config.layout; }
    OutputFormat outputFormat() const override { return m_config.outputFormat; }
    bool soloEnabled() const override { return m_config.soloEnabled; }
    bool widescreenSD() const override { return m_config.widescreenSD; }
    bool displayBorder() const override { return m_config.displayBorder; }
    bool displayLabels() const override { return m_config.displayLabels; }
    bool displayAudioMeters() const override { return m_config.displayAudioMeters; }
    bool displaySdiTally() const override { return m_config.displaySdiTally; }
    int sessionCount(int which) const override;
    Session session(int which, unsigned index) const override;
    Mapping mapping(PortGroup group, unsigned index) const override;

    // Lower bound that setRoutes applies to groups other than SerialPort.
    int32_t minimumSource() const { return m_minimumSource; }

    // IPatchoraModify
    void setPresent(const DeviceInfo &info) override;
    void setAbsent() override;
    void setNeedsUpdate() override;
    void setIoCounts(int inputs, int outputs) override;
    void setFriendlyName(const QByteArray &name) override;
    void setRoutes(PortGroup group, const RouteChanges &changes) override;
    void setLocks(PortGroup group, const LockChanges &changes) override;
    void setLabels(PortGroup group, const LabelChanges &changes) override;
    void setPortStatus(PortGroup group, const StatusChanges &changes) override;
    void setSerialDirections(const DirectionChanges &changes) override;
    void setFrameBufferRoute(const QByteArray &) override {}
    void setConfiguration(const Configuration &config, ConfigurationFlags flags) override;
    void setMappings(PortGroup group, const MappingChanges &changes) override;
    void setSessions(int which, const Sessions &sessions) override;

    // IPatchoraNotifier
    void addListener(IPatchoraChanges *listener) override { m_changeList.addListener(listener); }
    void removeListener(IPatchoraChanges *listener) override { m_changeList.removeListener(listener); }

private:
    using Ports = std::vector<PortRecord>;

    void applyDeviceInfo(DevicePresence presence, const DeviceInfo &info);
    void resizeGroup(PortGroup group, int count);
    // Single record for the readers, or nullptr when the group or the index is out of range.
    const PortRecord *port(PortGroup group, unsigned index) const;
    // Whole group for the setters, or nullptr for a group without a slot. The group may still be
    // empty, which the setters test separately.
    Ports *ports(PortGroup group);
    // Has to match the length of m_sessions, which is indexed with `which` right after this check.
    static bool validSessionList(int which) { return which == 0 || which == 1; }

    DevicePresence m_presence = Absent;
    int32_t m_modelId = 0;
    QByteArray m_friendlyName;
    QByteArray m_uniqueId;
    // Not reset when the unit goes absent, so the last configuration stays readable.
    Configuration m_config;
    // Derived from the model and the processing unit count in applyDeviceInfo, so it must be
    // recomputed wherever either of them changes.
    int32_t m_minimumSource = 0;
    std::array<Sessions, 2> m_sessions;
    // Indexed by the PortGroup value. NoGroup has no slot, hence the range checks before each
    // lookup with a caller's group.
    std::array<Ports, PortGroupCount> m_ports;
    // Already constructed when the constructor body runs, which notifies through it.
    PatchoraChangeList m_changeList;
};

} // namespace Patchora
