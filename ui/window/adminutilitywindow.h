#pragma once

#include <QHostAddress>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class AddByIpAddressController;
class AddByIpAddressWidget;
class BonjourDiscovery;
class BonjourInfo;
class DeviceList;
class MainWindowMenuController;
class ProductFamily;
class UnitsMenu;
class QDialog;
class QStackedWidget;
class QVBoxLayout;
class VisibleDevice;
class VisibleDevicesWidget;
class WindowFooter;

// The program's one window: header, the gallery (and the list of units),
// footer; it owns the device list and discovery and hands what discovery
// finds to the product families.
class AdminUtilityWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit AdminUtilityWindow(QWidget *parent = nullptr);
    ~AdminUtilityWindow() override;

    void addProductFamily(ProductFamily *family);
    // Asks an address for a unit as "Find a Tessary" does, once the window
    // has started (at once if it already has).
    void addDeviceByAddress(const QHostAddress &address);

    // Whether start-up starts network discovery (on by default); tools that
    // must not browse the network turn it off before the window starts.
    void setDiscoveryEnabled(bool enabled) { m_discoveryEnabled = enabled; }
    // The sentence the window shows when no DNS-SD daemon answers.
    static QString discoveryUnavailableNotice();

    // The list of units shown beside the gallery; none without one.
    virtual QWidget *createListView();

    DeviceList *deviceList() const { return m_deviceList; }
    BonjourDiscovery *discovery() const { return m_discovery; }
    VisibleDevicesWidget *gallery() const { return m_gallery; }
    QWidget *listView() const { return m_listView; }
    QStackedWidget *pages() const { return m_pages; }
    WindowFooter *footer() const { return m_footer; }
    MainWindowMenuController *menuController() const { return m_menuController; }
    // The "Units" menu and its results panel, from start-up on.
    UnitsMenu *unitsMenu() const { return m_unitsMenu; }
    AddByIpAddressWidget *addByIpWidget() const { return m_addByIpWidget; }
    AddByIpAddressController *addByIpController() const { return m_addByIpController; }
    QDialog *buildDetailsDialog() const;
    bool isStarted() const { return m_started; }
    // What the window told the user beside the gallery (discovery, start-up addresses).
    QStringList notices() const { return m_notices; }

    // The fixed text of the build: time stamp, release tag, revision.
    static QString buildInformation();

public slots:
    void showAboutBox();
    void showBuildDetails();
    void onBonjourDeviceAdded(const BonjourInfo &info);
    void onBonjourDeviceRemoved(const BonjourInfo &info);
    void onBonjourDeviceUpdated(const BonjourInfo &info);
    void newDeviceAddedByIP(const BonjourInfo &info);
    void onMenuButtonClicked();
    void onAddByIpClicked();
    void onGalleryViewSelected();
    void onListViewSelected();
    void showDevice(VisibleDevice *device);
    void showControlApp(VisibleDevice *device);
    void updateFirmware(VisibleDevice *device);
    void postShowStartup();

signals:
    // Start-up has run: footer, families and discovery are in place. The
    // families and discovery start once the window's first frame is painted.
    void started();
    // The window's first frame is on the screen; the services start on the
    // next turn of the event loop.
    void painted();
    // A family took a unit the user added by its address (Find a Tessary, --add).
    void deviceAddedByAddress(const BonjourInfo &info);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitToScreen();
    void showMainWindowMenu(bool addByIpOnly);
    bool offerToFamilies(const BonjourInfo &info, bool (ProductFamily::*operation)(const BonjourInfo &));
    void addNotice(const QString &text);
    void ensureAddByIpController();
    void ensureAddByIp();
    // USB, DNS-SD and the addresses given at start, from the event loop
    // right after the first paint: the window shows before they begin.
    void startServices();
    void firstPainted();

    DeviceList *m_deviceList;
    bool m_pagesBuilt = false;
    bool m_started = false;
    bool m_painted = false;
    bool m_followsScreen = false;
    bool m_discoveryEnabled = true;
    VisibleDevicesWidget *m_gallery = nullptr;
    QWidget *m_listView = nullptr;
    BonjourDiscovery *m_discovery;
    // Discovery's trouble is told once: "not available" when it never ran,
    // "stopped" when the daemon went away later; it keeps trying either way.
    bool m_discoveryEverBrowsed = false;
    bool m_discoveryNoticeShown = false;
    QList<ProductFamily *> m_families;
    AddByIpAddressController *m_addByIpController = nullptr;
    AddByIpAddressWidget *m_addByIpWidget = nullptr;
    MainWindowMenuController *m_menuController = nullptr;
    UnitsMenu *m_unitsMenu = nullptr;
    QVBoxLayout *m_centralLayout = nullptr;
    QStackedWidget *m_pages = nullptr;
    WindowFooter *m_footer = nullptr;
    QPointer<QDialog> m_buildDetails;
    QList<QHostAddress> m_pendingAddresses;
    QStringList m_notices;
};
