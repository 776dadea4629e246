#pragma once
// The receiving side of a unit link: decodes the unit's blocks and applies each
// block to the device state in one setter call when it ends, so listeners see
// one notification with the whole change set per block.

#include "ipatchorahandshake.h"
#include "ipatchorastate.h"
#include "patchoradecoder.h"
#include "tessaryproducts.h"

#include <cstdint>

namespace Patchora {
namespace Protocol {

class CommandAssembler : public Decoder, public IPatchoraMessageSink {
public:
    // A port count above this is taken for a forged or corrupted line and dropped,
    // so it cannot make the state allocate millions of ports. The largest of the
    // maker's units has a few hundred ports per group.
    static constexpr int MaximumPortCount = 1024;
    // Far more lines of one kind than a block of the largest unit holds; lines
    // beyond that are dropped, so a block that never ends cannot grow without bound.
    static constexpr size_t MaximumLinesPerBlock = 4 * MaximumPortCount;
    // More than the ports of one group of a 16-input unit.
    static constexpr size_t InitialLinesPerBlock = 32;

    CommandAssembler(IPatchoraModify *target, IPatchoraInputHandshake *handshake);
    ~CommandAssembler() override;

    unsigned majorVersion() const { return m_major; }
    unsigned minorVersion() const { return m_minor; }
    // False after a "Version:" line that could not be read, until the next link.
    bool versionReadable() const { return m_versionReadable; }

    // For the end of a link: also forgets the presence and version read on it.
    void reset() override;

    // IPatchoraMessageSink
    void beginBlock(int type) override;
    void endBlock(bool empty) override;
    void version(unsigned major, unsigned minor) override;
    void unreadableVersion() override;
    void devicePresent(int presence) override;
    void modelName(const char *text, int length) override;
    void friendlyName(const char *text, int length) override;
    void uniqueIdText(const char *text, int length) override;
    void portCountLine(PortGroup group, int count) override;
    void labelLine(unsigned index, const char *text, int length) override;
    void routeLine(unsigned index, int source) override;
    void frameBufferRouteLine(unsigned index, const char *text, int length) override;
    void lockLine(unsigned index, int lock) override;
    void statusLine(unsigned index, int interfaceType) override;
    void directionLine(unsigned index, int direction) override;
    void layoutLine(LayoutId layout) override { take(&Configuration::layout, layout, LayoutFlag); }
    void outputFormatLine(OutputFormat format) override
    {
        take(&Configuration::outputFormat, format, OutputFormatFlag);
    }
    void soloLine(bool on) override { take(&Configuration::soloEnabled, on, SoloFlag); }
    void widescreenLine(bool on) override { take(&Configuration::widescreenSD, on, WidescreenFlag); }
    void borderLine(bool on) override { take(&Configuration::displayBorder, on, BorderFlag); }
    void labelsDisplayLine(bool on) override { take(&Configuration::displayLabels, on, LabelsFlag); }
    void audioMetersLine(bool on) override { take(&Configuration::displayAudioMeters, on, AudioMetersFlag); }
    void sdiTallyLine(bool on) override { take(&Configuration::displaySdiTally, on, SdiTallyFlag); }
    void mappingLine(unsigned index, const QByteArray &address, int value) override;
    void sessionLine(const QByteArray &address, int number, const QByteArray &detail) override;

private:
    // A "CONFIGURATION:" line: its value, and that the block set it.
    template <typename T>
    void take(T Configuration::*member, T value, ConfigurationFlags flag)
    {
        m_configuration.*member = value;
        m_flags |= flag;
    }
    void clearAccumulators();
    void applyDeviceBlock();

    IPatchoraModify *m_target;
    IPatchoraInputHandshake *m_handshake;
    uint16_t m_minor = ProtocolMinorVersion;
    uint16_t m_major = ProtocolMajorVersion;
    bool m_versionReadable = true;
    int m_type = NoBlock;
    PortGroup m_group = NoGroup;
    RouteChanges m_routes;
    LockChanges m_locks;
    LabelChanges m_labels;
    StatusChanges m_status;
    DirectionChanges m_directions;
    DeviceInfo m_info;
    QByteArray m_friendlyName;
    int m_presence = Absent;
    Configuration m_configuration;
    ConfigurationFlags m_flags = 0;
    MappingChanges m_mappings;
    Sessions m_sessions;
};

} // namespace Protocol
} // namespace Patchora
