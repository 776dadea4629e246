#pragma once
// The interfaces of the device state model: read access, modification,
// listener registration and the change notifications listeners receive.

#include "patchoratypes.h"

namespace Patchora {

class IPatchoraAccess {
public:
    virtual ~IPatchoraAccess() = default;
    virtual DevicePresence presence() const = 0;
    virtual int32_t modelId() const = 0;
    virtual int portCount(PortGroup group) const = 0;
    virtual QByteArray modelName() const = 0;
    virtual QByteArray friendlyName() const = 0;
    virtual QByteArray uniqueId() const = 0;
    virtual QByteArray label(PortGroup group, unsigned index) const = 0;
    virtual PortInterface portStatus(PortGroup group, unsigned index) const = 0;
    virtual int32_t route(PortGroup group, unsigned index) const = 0;
    // One text for the whole device, so there is neither a group nor an index, unlike route(),
    // which gives a number per port.
    virtual QByteArray frameBufferRoute() const = 0;
    virtual LockState lock(PortGroup group, unsigned index) const = 0;
    virtual SerialDirection serialDirection(unsigned index) const = 0;
    virtual LayoutId layout() const = 0;
    virtual OutputFormat outputFormat() const = 0;
    virtual bool soloEnabled() const = 0;
    virtual bool widescreenSD() const = 0;
    virtual bool displayBorder() const = 0;
    virtual bool displayLabels() const = 0;
    virtual bool displayAudioMeters() const = 0;
    virtual bool displaySdiTally() const = 0;
    virtual int sessionCount(int which) const = 0;
    virtual Session session(int which, unsigned index) const = 0;
    virtual Mapping mapping(PortGroup group, unsigned index) const = 0;
};

// Modification interface. The state itself is both the unit's picture and the
// user's edit buffer: every write reaches the listeners, and a link's encoder
// takes it as an edit to send, unless a UnitReport (changeencoder.h) lives.
// The link holds one around each read of what the unit sent; anyone else who
// writes the unit's own facts (the name DNS-SD gave it) takes one as well.
class IPatchoraModify {
public:
    virtual ~IPatchoraModify() = default;
    virtual void setPresent(const DeviceInfo &info) = 0;
    // Must tolerate repeated calls: NetworkConnection calls it after each failed connection
    // attempt, when the device may already be absent, and again from its destructor.
    virtual void setAbsent() = 0;
    virtual void setNeedsUpdate() = 0;
    virtual void setIoCounts(int inputs, int outputs) = 0;
    virtual void setFriendlyName(const QByteArray &name) = 0;
    virtual void setRoutes(PortGroup group, const RouteChanges &changes) = 0;
    virtual void setLocks(PortGroup group, const LockChanges &changes) = 0;
    virtual void setLabels(PortGroup group, const LabelChanges &changes) = 0;
    virtual void setPortStatus(PortGroup group, const StatusChanges &changes) = 0;
    virtual void setSerialDirections(const DirectionChanges &changes) = 0;
    virtual void setFrameBufferRoute(const QByteArray &text) = 0;
    // `flags` tells which fields of `config` count. KeptEdits leaves the unflagged ones at their
    // defaults, so applying them too would overwrite the unit's settings.
    virtual void setConfiguration(const Configuration &config, ConfigurationFlags flags) = 0;
    virtual void setMappings(PortGroup group, const MappingChanges &changes) = 0;
    virtual void setSessions(int which, const Sessions &sessions) = 0;
};

// Listener interface. Notifications carry no values: listeners read them back.
class IPatchoraChanges {
public:
    virtual ~IPatchoraChanges() = default;
    virtual void presenceChanged() = 0;
    virtual void ioCountsChanged() = 0;
    virtual void friendlyNameChanged() = 0;
    virtual void labelsChanged(PortGroup group, const ChangeSet &changed) = 0;
    virtual void routesChanged(PortGroup group, const ChangeSet &changed) = 0;
    virtual void locksChanged(PortGroup group, const ChangeSet &changed) = 0;
    virtual void portStatusChanged(PortGroup group, const ChangeSet &changed) = 0;
    virtual void serialDirectionsChanged(const ChangeSet &changed) = 0;
    // From here on the notifications have empty bodies, so a listener with no interest in
    // mappings, sessions or display settings need not override them; those above must be
    // implemented.
    virtual void mappingsChanged(PortGroup, const ChangeSet &) {}
    virtual void sessionsChanged(int) {}
    virtual void layoutChanged() {}
    virtual void outputFormatChanged() {}
    virtual void soloChanged() {}
    virtual void widescreenSDChanged() {}
    virtual void displayBorderChanged() {}
    virtual void displayLabelsChanged() {}
    virtual void displayAudioMetersChanged() {}
    virtual void displaySdiTallyChanged() {}
};

// Listeners are raw pointers that stay owned by whoever registered them. Remove a listener before
// destroying it, as NetworkConnection does with its encoder.
class IPatchoraNotifier {
public:
    virtual ~IPatchoraNotifier() = default;
    virtual void addListener(IPatchoraChanges *listener) = 0;
    virtual void removeListener(IPatchoraChanges *listener) = 0;
};

class IPatchoraState : public IPatchoraAccess, public IPatchoraModify, public IPatchoraNotifier {
public:
    ~IPatchoraState() override = default;
};

} // namespace Patchora
