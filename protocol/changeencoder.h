#pragma once
// The sending side of a unit link: listens to the device state, remembers what
// changed, and on request writes one block with the current values of the next
// kind of pending change, in a fixed order.

#include "ipatchorahandshake.h"
#include "ipatchorastate.h"
#include "keptedits.h"
#include "patchoraencoder.h"

#include <array>

namespace Patchora {
namespace Protocol {

class ChangeEncoder : public IPatchoraChanges {
public:
    static constexpr int BufferSize = 2048;

    ChangeEncoder(IPatchoraAccess *source, IPatchoraOutputHandshake *handshake, BlockProtocol::TextSink *output);
    ~ChangeEncoder() override;

    // While disabled nothing is marked; a UnitReport disables it for its scope.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Writes the next pending block; false when nothing was pending.
    bool encodeNextBlock();
    void encodePing();
    bool hasPendingChanges() const;
    // Moves what is pending, and with `withLastBlock` also the fields of the
    // last block written (still unacknowledged), into `kept` with the values
    // the state holds now; nothing stays pending.
    void keepPending(KeptEdits &kept, bool withLastBlock);
    // The last block written was answered: its fields are no longer needed.
    void forgetLastBlock() { m_last = Marks(); }

    // IPatchoraChanges
    void presenceChanged() override {}
    void ioCountsChanged() override;
    void friendlyNameChanged() override;
    void labelsChanged(PortGroup group, const ChangeSet &changed) override;
    void routesChanged(PortGroup group, const ChangeSet &changed) override;
    void locksChanged(PortGroup group, const ChangeSet &changed) override;
    void portStatusChanged(PortGroup, const ChangeSet &) override {}
    void serialDirectionsChanged(const ChangeSet &changed) override;
    void mappingsChanged(PortGroup group, const ChangeSet &changed) override;
    void sessionsChanged(int) override {}
    void layoutChanged() override { markConfiguration(LayoutFlag); }
    void outputFormatChanged() override { markConfiguration(OutputFormatFlag); }
    void soloChanged() override { markConfiguration(SoloFlag); }
    void widescreenSDChanged() override { markConfiguration(WidescreenFlag); }
    void displayBorderChanged() override { markConfiguration(BorderFlag); }
    void displayLabelsChanged() override { markConfiguration(LabelsFlag); }
    void displayAudioMetersChanged() override { markConfiguration(AudioMetersFlag); }
    void displaySdiTallyChanged() override { markConfiguration(SdiTallyFlag); }

private:
    using GroupSets = std::array<ChangeSet, PortGroupCount>;
    // Which fields one block carries.
    struct Marks {
        GroupSets labels, routes, locks, mappings;
        ChangeSet directions;
        ConfigurationFlags config = 0;
        bool name = false;
    };

    void mark(GroupSets &sets, PortGroup group, const ChangeSet &changed);
    void markConfiguration(ConfigurationFlags flag);
    void pending();
    bool encodeLabels(PortGroup group, int blockType);
    bool encodeRoutes(PortGroup group, int blockType);
    bool encodeLocks(PortGroup group, int blockType);
    bool encodeDirections();
    bool encodeConfiguration();
    bool encodeMappings(PortGroup group, int blockType);
    bool encodeDevice();

    bool m_enabled = true;
    Encoder m_encoder;
    IPatchoraAccess *m_source;
    IPatchoraOutputHandshake *m_handshake;
    bool m_nameDirty = false;
    bool m_countsDirty = false;
    GroupSets m_labels;
    GroupSets m_routes;
    GroupSets m_locks;
    ChangeSet m_directions;
    GroupSets m_mappings;
    ConfigurationFlags m_configDirty = 0;
    Marks m_last;
    char m_buffer[BufferSize];
};

// While one lives, what is written into the state is the unit's own report
// (a read of what it sent, the name DNS-SD gave it), not the user's edit: the
// encoder marks none of it, so none of it is sent back. Reports nest: each
// gives the encoder back as it found it.
class UnitReport {
public:
    explicit UnitReport(ChangeEncoder &encoder) : m_encoder(encoder), m_wasEnabled(encoder.isEnabled())
    {
        m_encoder.setEnabled(false);
    }
    ~UnitReport() { m_encoder.setEnabled(m_wasEnabled); }
    UnitReport(const UnitReport &) = delete;
    UnitReport &operator=(const UnitReport &) = delete;

private:
    ChangeEncoder &m_encoder;
    const bool m_wasEnabled;
};

} // namespace Protocol
} // namespace Patchora
