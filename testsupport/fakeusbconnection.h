/*
 * Answers getters from public fields that a test sets beforehand, so a test picks the unit it
 * wants by assigning to them. The setters for the name, network settings and serial protocol store
 * the new value and append a line to calls. The remaining setters drop what they are given and
 * leave no trace in calls, so their getters keep giving fixed answers. sendChanges plays out the
 * outcome prepared in refuse and discard. Nothing is deferred: signals are emitted before the call
 * returns.
 */
#pragma once
// A connection over which every group can be edited, as over USB, holding its
// values in memory and recording what the tabs write. The USB link itself
// cannot be reached by these tests; the network side is tested for real.

#include "functionaldescription.h"
#include "tessaryconnection.h"

#include <QStringList>
#include <optional>

class FakeUsbConnection : public TessaryConnection {
public:
    explicit FakeUsbConnection(int modelId = Patchora::ModelTessary16, QObject *parent = nullptr)
        : TessaryConnection(parent)
        , m_modelId(modelId)
    {
        network.address = "192.168.10.21";
        network.mask = "255.255.255.0";
        network.gateway = "192.168.10.1";
    }

    int channel = UsbAccess;
    int inputs = 16;
    int outputs = 18; // the views, solo and audio
    bool dhcpChoice = false;
    // Without a verdict set, firmwareVerdict() falls back to the base class, so set verdict as
    // well when a test needs one exact answer.
    bool firmwareCurrent = true;
    // The verdict the card shows; by default the one firmwareCurrent implies.
    std::optional<FirmwareVerdict> verdict;
    bool networkUpdate = false;
    QString unitName = "Rack A";
    TessaryNetworkSettings network;
    Patchora::SerialProtocol protocol = Patchora::LeitchClient;
    QStringList calls;
    // What the next sendChanges reports before it ends: blocks the unit
    // refused (by header) and blocks it never received.
    QStringList refuse;
    int discard = 0;

    bool isConnected() const override { return true; }
    // Signals go out in a fixed order: one refusal per header, then a single count of discarded
    // blocks, then allChangesSent, which comes even after refusals. With refuse holding two
    // headers and discard at 3, the first call emits two refusals, changesDiscardedSignal(3) and
    // allChangesSent. Both fields are used up by that, so a second call emits allChangesSent
    // alone.
    void sendChanges() override
    {
        calls << "sendChanges";
        for (const QString &header : refuse)
            emit changeRefusedSignal(header);
        refuse.clear();
        if (discard > 0)
            emit changesDiscardedSignal(discard);
        discard = 0;
        emit allChangesSent();
    }
    int accessChannel() const override { return channel; }
    bool hasDhcpChoice() const override { return dhcpChoice; }
    QString name() const override { return unitName; }
    void setName(const QString &name) override
    {
        calls << "setName " + name;
        unitName = name;
        emit nameChangedSignal(name);
    }
    Patchora::LayoutId viewLayout() const override { return Patchora::Layout4x4; }
    void setViewLayout(Patchora::LayoutId) override {}
    Patchora::OutputFormat outputFormat() const override { return Patchora::Format50i; }
    void setOutputFormat(Patchora::OutputFormat) override {}
    bool widescreenSD() const override { return false; }
    void setWidescreenSD(bool) override {}
    bool displayBorder() const override { return false; }
    void setDisplayBorder(bool) override {}
    bool displayLabels() const override { return false; }
    void setDisplayLabels(bool) override {}
    bool displayAudioMeters() const override { return false; }
    void setDisplayAudioMeters(bool) override {}
    bool displaySdiTally() const override { return false; }
    void setDisplaySdiTally(bool) override {}
    int portCount(Patchora::PortGroup group) const override
    {
        // Groups other than Input and Output count as having no ports.
        return group == Patchora::Input ? inputs : group == Patchora::Output ? outputs : 0;
    }
    int audioSource() const override { return 0; }
    void setAudioSource(int) override {}
    int soloSource() const override { return 0; }
    void setSoloSource(int) override {}
    // The index counts from 0 and the text from 1: index 0 gives "Label 1".
    QString label(Patchora::PortGroup, int index) const override { return QString("Label %1").arg(index + 1); }
    void setLabels(Patchora::PortGroup, const Patchora::LabelChanges &) override {}
    Patchora::LockState lockState(Patchora::PortGroup, int) const override { return Patchora::Unlocked; }
    void setLocks(Patchora::PortGroup, const Patchora::LockChanges &) override {}
    int serialDirection(int) const override { return 0; }
    void setSerialDirections(const Patchora::DirectionChanges &) override {}
    TessaryNetworkSettings networkSettings() const override { return network; }
    bool setNetworkSettings(TessaryNetworkSettings settings) override
    {
        calls << QString("setNetworkSettings %1 %2 %3 %4")
                     .arg(settings.dhcp ? "dhcp" : "static", settings.address, settings.mask, settings.gateway);
        network = settings;
        // Every setting is accepted, malformed addresses included, and no signal is emitted.
        return true;
    }
    Patchora::SerialProtocol serialProtocol() const override { return protocol; }
    void setSerialProtocol(Patchora::SerialProtocol p) override
    {
        // The protocol is recorded as its enum number, so reordering the enum changes the recorded
        // text.
        calls << QString("setSerialProtocol %1").arg(int(p));
        protocol = p;
    }
    bool isFirmwareCurrent() override { return firmwareCurrent; }
    FirmwareVerdict firmwareVerdict() override { return verdict ? *verdict : TessaryConnection::firmwareVerdict(); }
    bool networkUpdateSupported() override { return networkUpdate; }
    int modelId() const override { return m_modelId; }

private:
    int m_modelId;
};
