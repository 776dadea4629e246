#pragma once
// The family of the multi-view units: which discovery records are ours, one
// visible device per unit path with duplicates of one unit hidden, opening a
// unit's card, and the build-details text.

#include "productfamilybase.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class TessaryCardOpener;
class USBConnectionController;
class UsbFirmwareCheck;
class VisibleTessary;
class VisibleUSBTessary;

namespace CVT {
namespace TessaryAPI {
class ITessary;
}
} // namespace CVT

class TessaryFamily : public ProductFamilyBase {
    Q_OBJECT

public:
    explicit TessaryFamily(QObject *parent = nullptr);
    ~TessaryFamily() override;

    QString familyName() const override;
    void shutdown() override {}
    void start() override;
    // True unless the close guard (the window layer's question while an
    // update runs) says no.
    bool canClose() override { return !m_closeGuard || m_closeGuard(); }
    bool networkDeviceFound(const BonjourInfo &info) override;
    bool networkDeviceLost(const BonjourInfo &info) override;
    bool networkDeviceUpdated(const BonjourInfo &info) override;
    void showDevice(VisibleDevice *device, QWidget *window) override;
    void showControlApp(VisibleDevice *, QWidget *) override {}
    void updateFirmware(VisibleDevice *, QWidget *) override {}
    QString buildDetails() override;
    bool handleNativeEvent(void *message) override;
    void addMenuItems(IMainWindowMenu *) override {}

    // A record of our kind: class "Tessary" and one of the two product names.
    static bool belongs(const BonjourInfo &info);
    // The FPGA revision table of the build, key to value.
    static QMap<QString, QString> fpgaVersions();

    void setCardOpener(TessaryCardOpener *opener) { m_cardOpener = opener; }
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    // Makes the firmware check that runs before a USB unit's card opens; the
    // family owns it until it reports. Unset, USB units open at once.
    using UsbFirmwareCheckFactory = std::function<UsbFirmwareCheck *(QWidget *window, VisibleUSBTessary *device)>;
    void setUsbFirmwareCheckFactory(UsbFirmwareCheckFactory factory) { m_usbCheckFactory = std::move(factory); }
    UsbFirmwareCheck *currentUpdate() const { return m_currentUpdate.get(); }
    void removeDevice(VisibleTessary *device);

    // Units attached by USB, from the USB connection controller, which hands
    // the device over to the family.
    void addUsbDevice(VisibleUSBTessary *device);
    void usbDeviceChanged(VisibleUSBTessary *device);
    VisibleUSBTessary *findUsbDevice(CVT::TessaryAPI::ITessary *device) const;
    USBConnectionController *usbController() const { return m_usbController.get(); }

    // Every device of the family in arrival order, hidden ones included.
    std::vector<VisibleTessary *> devices() const;
    VisibleTessary *currentDevice() const { return m_currentDevice; }

public slots:
    void onFirmwareUpdateFinish(bool succeeded);
    void onSettingsSaved(VisibleDevice *device);
    void onNewDeviceName(QString name);
    void onNameReported(VisibleDevice *device, const QString &name);
    void onNewVersions(QString firmwareVersions, QString releaseVersions);

private:
    void openProductCard(QWidget *window);
    VisibleTessary *asTessary(VisibleDevice *device) const;
    // Hides the shown devices that are the same unit as `device`.
    void hideTwinsOf(VisibleTessary *device);

    std::unique_ptr<USBConnectionController> m_usbController;
    // USB units join this list through the USB connection controller;
    // network units come from discovery.
    std::vector<std::unique_ptr<VisibleTessary>> m_devices;
    VisibleTessary *m_currentDevice = nullptr;
    TessaryCardOpener *m_cardOpener = nullptr;
    std::function<bool()> m_closeGuard;
    UsbFirmwareCheckFactory m_usbCheckFactory;
    std::unique_ptr<UsbFirmwareCheck> m_currentUpdate;
    VisibleTessary *m_updateDevice = nullptr;
    QWidget *m_updateWindow = nullptr; // the main window, which outlives the flows
};
