#pragma once

#include "productcard.h"
#include "visibledevice.h"

#include <QByteArray>
#include <QMap>
#include <QVariantMap>
#include <functional>

class CommonDialog;
class ConnectingStatusPage;
class ConnectionLostDialog;
class NetworkFirmwareUpdateFlow;
class ProductFamilyBase;
class TessaryCardHandle;
class TessaryConnection;
class TessarySettingsPage;
class VisibleTessary;

// The card of one Tessary unit. It follows the unit's connection: "Connecting..."
// until the connection is up, then the settings page. When the unit goes away
// it waits behind the connection-lost notice and resumes, on the tab that was
// shown, when the same unit comes back. What the user typed and had not saved
// is carried over whenever the settings page has to be built again.
class TessaryProductCard : public ProductCard {
    Q_OBJECT
public:
    // Makes the network firmware update of a unit (product id, dotted address)
    // with the window as its parent. Unset: "Update Now" does nothing.
    using FirmwareUpdateFactory =
        std::function<NetworkFirmwareUpdateFlow *(QWidget *window, int productId, const QString &address)>;
    static void setFirmwareUpdateFactory(FirmwareUpdateFactory factory);

    TessaryProductCard(VisibleTessary *device, ProductFamilyBase *family, QWidget *mainWindow);
    ~TessaryProductCard() override;

    VisibleTessary *device() const { return m_device; }
    // The card as the family holds it; it forwards settingsSaved.
    TessaryCardHandle *handle() const { return m_handle; }
    TessaryConnection *connection() const { return m_connection; }
    ConnectingStatusPage *connectingPage() const { return m_connectingPage; }
    TessarySettingsPage *settingsPage() const { return m_settingsPage; }
    ConnectionLostDialog *connectionLostDialog() const { return m_lostDialog; }
    CommonDialog *notSavedDialog() const { return m_notSavedDialog; }
    int rememberedTab() const { return m_lastTab; }

signals:
    void settingsSaved(VisibleDevice *device);

public slots:
    void onDeviceArrived(VisibleDevice *device);
    void onDeviceRemoved(VisibleDevice *device);
    void onDeviceInfoChanged(VisibleDevice *device);
    void onConnectionChanged(bool connected);
    void onSettingsClosed();
    void onFirmwareUpdate();
    void onFirmwareUpdateFromFile(const QString &packageFile);
    void onFirmwareUpdateComplete(bool succeeded);
    void onChangesNotSaved(QString message);
    void onKeepEditing();

protected:
    void showProductEasterEgg() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void takeConnection();
    void dropConnection();
    void dropSettingsPage();
    void showPage(QWidget *page);
    void closeLostDialog();
    void closeNotSavedDialog();
    template <class Dialog>
    void closeNotice(Dialog *&dialog);
    // While a notice lies over the card, the card's own controls are out of reach.
    void setCardReachable(bool reachable);

    VisibleTessary *m_device;
    TessaryCardHandle *m_handle;
    QByteArray m_uniqueId;
    TessaryConnection *m_connection = nullptr;
    ConnectingStatusPage *m_connectingPage;
    TessarySettingsPage *m_settingsPage = nullptr;
    int m_lastTab = 0;
    QMap<QString, QVariantMap> m_pendingEdits;
    ConnectionLostDialog *m_lostDialog = nullptr;
    CommonDialog *m_notSavedDialog = nullptr;
    NetworkFirmwareUpdateFlow *m_firmwareUpdate = nullptr;
    QString m_packageFile; // "Update from File…": the package the user chose
};
