#pragma once
// A multi-view unit attached by USB: shown first under a placeholder name,
// then identified (ready flag, unique id, name) by the USB connection
// controller. Holds one reference on the unit's device API object.

#include "visibletessary.h"

class DeviceFirmwareUpdater;
class VisibleUSBFirmwareUpdater;

namespace CVT {
namespace TessaryAPI {
class ITessary;
}
} // namespace CVT

class VisibleUSBTessary : public VisibleTessary {
public:
    explicit VisibleUSBTessary(CVT::TessaryAPI::ITessary *device);
    ~VisibleUSBTessary() override;

    QPixmap launcherBadge() const override;
    QPixmap cardBadge() const override;
    TessaryConnection *createConnection() override;
    void refreshVersion() override;
    // From the unit's firmware record, as a unit on the network reports it.
    QString internalVersion() const override { return m_internalVersion; }
    bool hasSmartPanel() const override;
    bool isIdentified() const override { return m_identified; }
    bool identify() override;

    // The unit did not identify itself in time: it keeps a generic name and
    // counts as identified from now on.
    void giveUpIdentify();
    CVT::TessaryAPI::ITessary *device() const { return m_device; }
    // The unit's firmware check and update; lives as long as this device.
    DeviceFirmwareUpdater *firmwareUpdater() const override;
    // After an update the unit must identify itself again.
    void clearIdentified() { m_identified = false; }

    static QString placeholderName();
    static QString genericName();

private:
    CVT::TessaryAPI::ITessary *m_device;
    bool m_identified = false;
    VisibleUSBFirmwareUpdater *m_updater;
};
