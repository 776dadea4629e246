#pragma once

#include "patchoratypes.h"
#include "tessaryconnection.h"
#include "tessarysettingstab.h"

class CardPushButton;
class QButtonGroup;
class SettingsLineEdit;

// The "Configure" tab: the unit's name, its software version with the offer
// of an update, its network settings and its serial control protocol. Each
// group is editable only where its access mask has this connection's bit;
// edits reach the unit on Save.
class ConfigurationSettings : public TessarySettingsTab {
    Q_OBJECT
public:
    explicit ConfigurationSettings(TessaryConnection *connection, QWidget *parent = nullptr);

    void applyChanges() override;
    void revertChanges() override {}
    QVariantMap pendingEdits() const override;
    void restorePendingEdits(const QVariantMap &edits) override;

    SettingsLineEdit *labelEdit() const { return m_label; }
    CardPushButton *updateButton() const { return m_updateButton; }
    QButtonGroup *ipSettingGroup() const { return m_ipSetting; }
    SettingsLineEdit *addressEdit() const { return m_address; }
    SettingsLineEdit *maskEdit() const { return m_mask; }
    SettingsLineEdit *gatewayEdit() const { return m_gateway; }
    QButtonGroup *leitchGroup() const { return m_leitch; }

    // The software version this program carries.
    static QString carriedVersion();

signals:
    void firmwareUpdateSignal();

public slots:
    void onNameChanged(QString name);
    void onNetworkChanged();
    void onSerialProtocolChanged(Patchora::SerialProtocol protocol);
    void onDHCPControlChanged();
    void onFirmwareUpdate();

private:
    void fillAddresses(const TessaryNetworkSettings &settings, bool editable);
    bool dhcpWanted(const TessaryNetworkSettings &current) const;
    void checkLeitch(bool client);

    int m_channel;
    SettingsLineEdit *m_label = nullptr;
    QLabel *m_softwareLabel = nullptr;
    CardPushButton *m_updateButton = nullptr;
    QButtonGroup *m_ipSetting = nullptr;
    SettingsLineEdit *m_address = nullptr;
    SettingsLineEdit *m_mask = nullptr;
    SettingsLineEdit *m_gateway = nullptr;
    QButtonGroup *m_leitch = nullptr;

    // Groups the user has changed: reports from the connection no longer
    // refill them, and they are what a rebuilt tab takes over.
    bool m_nameTouched = false;
    bool m_networkTouched = false;
    bool m_leitchTouched = false;
};
