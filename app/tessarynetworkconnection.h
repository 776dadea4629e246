#pragma once
// A unit reached over the router-control protocol: getters read the state
// model, setters change it (the change encoder then sends the change), and the
// model's notifications become the connection's signals.

#include "ipatchorastate.h"
#include "patchorastate.h"
#include "tessaryconnection.h"

#include <cstdint>
#include <memory>

class NetworkConnection;
class VisibleTessary;

class TessaryNetworkConnection : public TessaryConnection, public Patchora::IPatchoraChanges {
    Q_OBJECT

public:
    static constexpr uint16_t DefaultPort = 9990;

    explicit TessaryNetworkConnection(VisibleTessary *view, QObject *parent = nullptr);
    ~TessaryNetworkConnection() override;

    bool isConnected() const override;
    void sendChanges() override;
    int accessChannel() const override { return NetworkAccess; }
    QString name() const override;
    void setName(const QString &name) override;
    Patchora::LayoutId viewLayout() const override;
    void setViewLayout(Patchora::LayoutId layout) override;
    Patchora::OutputFormat outputFormat() const override;
    void setOutputFormat(Patchora::OutputFormat format) override;
    bool widescreenSD() const override;
    void setWidescreenSD(bool enabled) override;
    bool displayBorder() const override;
    void setDisplayBorder(bool onOff) override;
    bool displayLabels() const override;
    void setDisplayLabels(bool onOff) override;
    bool displayAudioMeters() const override;
    void setDisplayAudioMeters(bool onOff) override;
    bool displaySdiTally() const override;
    void setDisplaySdiTally(bool onOff) override;
    int portCount(Patchora::PortGroup group) const override;
    int audioSource() const override;
    void setAudioSource(int source) override;
    int soloSource() const override;
    void setSoloSource(int source) override;
    QString label(Patchora::PortGroup group, int index) const override;
    void setLabels(Patchora::PortGroup group, const Patchora::LabelChanges &changes) override;
    Patchora::LockState lockState(Patchora::PortGroup group, int index) const override;
    void setLocks(Patchora::PortGroup group, const Patchora::LockChanges &changes) override;
    int serialDirection(int index) const override;
    void setSerialDirections(const Patchora::DirectionChanges &changes) override;
    TessaryNetworkSettings networkSettings() const override;
    bool setNetworkSettings(TessaryNetworkSettings settings) override;
    Patchora::SerialProtocol serialProtocol() const override;
    void setSerialProtocol(Patchora::SerialProtocol protocol) override;
    bool isFirmwareCurrent() override;
    FirmwareVerdict firmwareVerdict() override;
    bool networkUpdateSupported() override;
    int modelId() const override;

    // Connects (or reconnects) to the dotted IPv4 address at the current port.
    // An address that names no single host is refused before anything is sent:
    // false, and unreachableSignal says why.
    bool setAddressText(const QString &text);
    void setPort(uint16_t port) { m_port = port; }
    uint16_t port() const { return m_port; }

    const Patchora::PatchoraState &state() const { return m_state; }
    NetworkConnection *networkConnection() const { return m_networkConnection.get(); }

    // Checks an internal-version text against the firmware package of the
    // product: the rule that decides whether a network unit is current.
    struct FirmwareCheck {
        bool current = false; // nothing to offer: current, or no package to offer
        bool networkUpdate = false;
        FirmwareVerdict verdict = FirmwareVerdict::Unknown;
    };
    static FirmwareCheck checkFirmware(int modelId, int productId, int access, const QString &internalVersion,
                                       const QString &releaseVersion = QString());
    // The check a connection to this unit makes, taken before one is opened
    // (from what discovery reported of the unit).
    static FirmwareCheck checkFirmware(const VisibleTessary &view);

private:
    // IPatchoraChanges
    void presenceChanged() override;
    void ioCountsChanged() override {}
    void friendlyNameChanged() override;
    void labelsChanged(Patchora::PortGroup group, const Patchora::ChangeSet &changed) override;
    void routesChanged(Patchora::PortGroup group, const Patchora::ChangeSet &changed) override;
    void locksChanged(Patchora::PortGroup group, const Patchora::ChangeSet &changed) override;
    void portStatusChanged(Patchora::PortGroup, const Patchora::ChangeSet &) override {}
    void serialDirectionsChanged(const Patchora::ChangeSet &changed) override;
    void layoutChanged() override;
    void outputFormatChanged() override;
    void soloChanged() override;
    void widescreenSDChanged() override;
    void displayBorderChanged() override;
    void displayLabelsChanged() override;
    void displayAudioMetersChanged() override;
    void displaySdiTallyChanged() override;

    void changeConfiguration(Patchora::ConfigurationFlags flag, const Patchora::Configuration &config);
    void runFirmwareCheck();

    VisibleTessary *m_view;
    Patchora::PatchoraState m_state;
    std::unique_ptr<NetworkConnection> m_networkConnection;
    QString m_addressText;
    uint16_t m_port = DefaultPort;
    bool m_firmwareCurrent = false;
    FirmwareVerdict m_verdict = FirmwareVerdict::Unknown;
    bool m_networkUpdate = true;
    bool m_firmwareCheckDone = false;
    // sendChanges() waits for the link to settle before it ends sending.
    bool m_endWhenSettled = false;
};
