#pragma once
// The one object through which a product card and its tabs read and change one
// unit, whatever link is behind it; also says where each setting can be changed.

#include "firmwareverdict.h"
#include "patchoratypes.h"

#include <QObject>
#include <QString>

struct TessaryNetworkSettings {
    bool dhcp = false;
    QString address;
    QString gateway;
    QString mask;
};

class TessaryConnection : public QObject {
    Q_OBJECT

public:
    // Bits of an access mask: where a group of settings can be changed.
    enum AccessChannel { UsbAccess = 1, NetworkAccess = 2, FrontPanelAccess = 4 };

    explicit TessaryConnection(QObject *parent = nullptr);
    ~TessaryConnection() override = default;

    virtual bool isConnected() const = 0;
    virtual void sendChanges() = 0;
    virtual int accessChannel() const = 0;
    virtual int nameAccess() const;
    virtual int inputLabelAccess() const;
    virtual int outputLabelAccess() const;
    virtual int networkSettingsAccess() const;
    virtual int screenLayoutAccess() const;
    virtual int audioSourceAccess() const;
    virtual bool hasDhcpChoice() const;
    virtual int serialProtocolAccess() const;
    virtual QString name() const = 0;
    virtual void setName(const QString &name) = 0;
    virtual Patchora::LayoutId viewLayout() const = 0;
    virtual void setViewLayout(Patchora::LayoutId layout) = 0;
    virtual Patchora::OutputFormat outputFormat() const = 0;
    virtual void setOutputFormat(Patchora::OutputFormat format) = 0;
    virtual bool widescreenSD() const = 0;
    virtual void setWidescreenSD(bool enabled) = 0;
    virtual bool displayBorder() const = 0;
    virtual void setDisplayBorder(bool onOff) = 0;
    virtual bool displayLabels() const = 0;
    virtual void setDisplayLabels(bool onOff) = 0;
    virtual bool displayAudioMeters() const = 0;
    virtual void setDisplayAudioMeters(bool onOff) = 0;
    virtual bool displaySdiTally() const = 0;
    virtual void setDisplaySdiTally(bool onOff) = 0;
    virtual int portCount(Patchora::PortGroup group) const = 0;
    virtual int soloOutputIndex() const;
    virtual int audioOutputIndex() const;
    virtual int audioSource() const = 0;
    virtual void setAudioSource(int source) = 0;
    virtual int soloSource() const = 0;
    virtual void setSoloSource(int source) = 0;
    virtual QString label(Patchora::PortGroup group, int index) const = 0;
    virtual void setLabels(Patchora::PortGroup group, const Patchora::LabelChanges &changes) = 0;
    virtual Patchora::LockState lockState(Patchora::PortGroup group, int index) const = 0;
    virtual void setLocks(Patchora::PortGroup group, const Patchora::LockChanges &changes) = 0;
    virtual int serialDirection(int index) const = 0;
    virtual void setSerialDirections(const Patchora::DirectionChanges &changes) = 0;
    virtual TessaryNetworkSettings networkSettings() const = 0;
    virtual bool setNetworkSettings(TessaryNetworkSettings settings) = 0;
    virtual Patchora::SerialProtocol serialProtocol() const = 0;
    virtual void setSerialProtocol(Patchora::SerialProtocol protocol) = 0;
    virtual bool isFirmwareCurrent() = 0;
    // The unit's software against the installed package (FirmwareVersions::compare).
    virtual FirmwareVerdict firmwareVerdict()
    {
        return isFirmwareCurrent() ? FirmwareVerdict::Current : FirmwareVerdict::UnitOlder;
    }
    virtual bool networkUpdateSupported() = 0;
    virtual int modelId() const = 0;

    // The USB product identifier of the unit's model, 0 for another model.
    int productId() const;
    int firmwareUpdateAccess();

signals:
    void firmwareUpdateRequestedSignal();
    void connectionChangedSignal(bool connected);
    void allChangesSent();
    void nameChangedSignal(QString);
    void viewLayoutChangedSignal(Patchora::LayoutId);
    void outputFormatChangedSignal(Patchora::OutputFormat);
    void widescreenSDChangedSignal(bool enabled);
    void displayBorderChangedSignal(bool onOff);
    void displayLabelsChangedSignal(bool onOff);
    void displayAudioMetersChangedSignal(bool onOff);
    void displaySdiTallyChangedSignal(bool onOff);
    void routesChangedSignal(Patchora::PortGroup, Patchora::ChangeSet);
    void labelsChangedSignal(Patchora::PortGroup, Patchora::ChangeSet);
    void locksChangedSignal(Patchora::PortGroup, Patchora::ChangeSet);
    void serialDirectionsChangedSignal(Patchora::ChangeSet);
    void networkChangedSignal();
    void serialProtocolChangedSignal(Patchora::SerialProtocol);
    // Edits the unit will never receive: the link was given up (or the same
    // block went unanswered too often) before the unit acknowledged them.
    void changesDiscardedSignal(int blocks);
    // The unit answered a block of edits with "NAK"; `block` is its first line.
    void changeRefusedSignal(QString block);
    // The unit could not be resolved or reached; `reason` is the sentence
    // for the user. Emitted again on each failed attempt, always from the
    // event loop (never inside the call that found the failure).
    void unreachableSignal(QString reason);

public:
    // Why the unit could not be resolved or reached, until it answers again;
    // empty while nothing has failed.
    QString unreachableReason() const { return m_unreachableReason; }

protected:
    bool isTessaryModel() const;
    void reportUnreachable(const QString &reason);
    void clearUnreachable() { m_unreachableReason.clear(); }

private:
    QString m_unreachableReason;
};
