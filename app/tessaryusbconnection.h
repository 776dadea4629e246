#pragma once
// The connection to a unit attached by USB. It keeps no copy of the unit's
// settings: every getter reads the unit's registers and every setter writes
// them at once, so there is never anything waiting to be sent.

#include "tessaryconnection.h"

class TessaryFunctionalDescription;
class VisibleUSBTessary;

namespace CVT {
namespace TessaryAPI {
// A forward declaration is enough here, since the class only names pointers to ITessary and to its
// member functions.
class ITessary;
}
} // namespace CVT

class TessaryUSBConnection : public TessaryConnection {
    Q_OBJECT

public:
    explicit TessaryUSBConnection(VisibleUSBTessary *view, QObject *parent = nullptr);
    ~TessaryUSBConnection() override;

    bool isConnected() const override { return true; }
    void sendChanges() override;
    int accessChannel() const override { return UsbAccess; }
    QString name() const override { return m_cachedName; }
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
    // The register map has no sources, labels, locks or serial directions:
    // their getters give the fixed answers of a unit that has none, and their
    // access masks leave USB out, so the tabs and tessaryctl never offer them
    // here. A setter called regardless writes nothing and reports the edit as
    // refused (changeRefusedSignal with the block the network link would have
    // sent), so that a forgotten access check is seen instead of lost.
    int audioSource() const override { return -1; }
    void setAudioSource(int source) override;
    int soloSource() const override { return -1; }
    void setSoloSource(int source) override;
    QString label(Patchora::PortGroup, int) const override { return QString(); }
    void setLabels(Patchora::PortGroup group, const Patchora::LabelChanges &changes) override;
    Patchora::LockState lockState(Patchora::PortGroup, int) const override { return Patchora::Unlocked; }
    void setLocks(Patchora::PortGroup group, const Patchora::LockChanges &changes) override;
    int serialDirection(int) const override { return 2; }
    void setSerialDirections(const Patchora::DirectionChanges &changes) override;
    TessaryNetworkSettings networkSettings() const override;
    bool setNetworkSettings(TessaryNetworkSettings settings) override;
    Patchora::SerialProtocol serialProtocol() const override;
    void setSerialProtocol(Patchora::SerialProtocol protocol) override;
    bool isFirmwareCurrent() override { return true; }
    // From the unit's firmware record, read when it was identified.
    FirmwareVerdict firmwareVerdict() override;
    bool networkUpdateSupported() override { return true; }
    int modelId() const override;

    VisibleUSBTessary *view() const { return m_view; }

private:
    bool readFlag(bool (CVT::TessaryAPI::ITessary::*get)(uint8_t *)) const;
    void refuse(int block);

    // Not owned; the connection never deletes it.
    VisibleUSBTessary *m_view;
    // Copied from the view at construction; name() returns this copy without asking the unit.
    QString m_cachedName;
    // Holds one reference, taken in the constructor and released in the destructor.
    CVT::TessaryAPI::ITessary *m_device;
    // Null when the product id is not known, so check it before use.
    const TessaryFunctionalDescription *m_description;
};
