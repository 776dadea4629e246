#include "adminutilitywindow.h"

#include "aboutbox.h"
#include "addbyipaddresscontroller.h"
#include "addbyipaddresswidget.h"
#include "avahilibrary.h"
#include "bonjourdiscovery.h"
#include "bonjourinfo.h"
#include "devicelist.h"
#include "devicelistview.h"
#include "dotswidget.h"
#include "embeddedfonts.h"
#include "flatimagebutton.h"
#include "footerleftregion.h"
#include "installedfirmware.h"
#include "mainwindowmenucontroller.h"
#include "overlaycover.h"
#include "pixmaps.h"
#include "productfamilybase.h"
#include "tessaryproducts.h"
#include "tightvboxlayout.h"
#include "unitsmenu.h"
#include "viewselectionbar.h"
#include "visibledevice.h"
#include "visibledeviceswidget.h"
#include "windowfooter.h"
#include "windowheader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

#ifndef TESSARY_BUILD_TIME
#define TESSARY_BUILD_TIME "00000000000000"
#endif
#ifndef TESSARY_RC_TAG
#define TESSARY_RC_TAG "none"
#endif
#ifndef TESSARY_REVISION
#define TESSARY_REVISION "unknown"
#endif

namespace {
const char OrganisationName[] = "Corvantide Design";
const char ApplicationName[] = "Tessary Setup";
const char GeometryKey[] = "geometry";
constexpr int DefaultWidth = 780;
constexpr int DefaultHeight = 680;

// The build details ask for "Menlo"; where it is missing, the system's
// fixed-width font stands in.
QFont buildDetailsFont()
{
    if (QFontDatabase().families().contains(QStringLiteral("Menlo")))
        return QFont(QStringLiteral("Menlo"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) {
        // Some platforms (the offscreen one among them) name no fixed font.
        font = QFont(QStringLiteral("Monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    return font;
}

QLabel *buildDetailsLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(buildDetailsFont());
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
} // namespace

AdminUtilityWindow::AdminUtilityWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_deviceList(new DeviceList(this))
    , m_discovery(new BonjourDiscovery(this))
{
    if (!EmbeddedFonts::registerAll())
        std::fprintf(stderr, "tessary-setup: the embedded fonts did not load; the system's fonts stand in.\n");

    setWindowTitle(tr("Corvantide Tessary Setup"));
    setMinimumSize(DefaultWidth, DefaultHeight);
    const QSettings settings(QString::fromLatin1(OrganisationName), QString::fromLatin1(ApplicationName));
    const QByteArray geometry = settings.value(QString::fromLatin1(GeometryKey)).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(DefaultWidth, DefaultHeight);
    fitToScreen();

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    QAction *about = help->addAction(tr("About Tessary Setup"));
    connect(about, &QAction::triggered, this, &AdminUtilityWindow::showAboutBox);
    // Ctrl+Q closes the window as its close button does, with the same
    // questions during an update or a run. Spelt out, since the standard quit
    // key is empty where the platform theme follows another desktop's keys.
    auto *quit = new QAction(tr("Quit"), this);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);

    auto *central = new QFrame(this);
    OverlayCover::markCoverable(central);
    m_centralLayout = new TightVBoxLayout(central);
    m_centralLayout->addWidget(new WindowHeader(central));
    auto *rule = new QWidget(central);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("QWidget { background: black; }"));
    m_centralLayout->addWidget(rule);
    m_pages = new QStackedWidget(central);
    m_gallery = new VisibleDevicesWidget(m_deviceList, m_pages);
    m_pages->addWidget(m_gallery);
    m_centralLayout->addWidget(m_pages, 1);
    setCentralWidget(central);
    // When a card or dialog closes, a focus that came from nowhere goes to the page of units.
    OverlayCover::setHomeFocus(this, m_pages);

    connect(m_discovery, &BonjourDiscovery::deviceArrived, this, &AdminUtilityWindow::onBonjourDeviceAdded);
    connect(m_discovery, &BonjourDiscovery::deviceRemoved, this, &AdminUtilityWindow::onBonjourDeviceRemoved);
    connect(m_discovery, &BonjourDiscovery::deviceUpdated, this, &AdminUtilityWindow::onBonjourDeviceUpdated);
    connect(m_discovery, &BonjourDiscovery::problem, this, [this] {
        // A unit whose details could not be read is retried quietly; only the
        // loss of browsing itself is the user's concern.
        if (m_discovery->isBrowsing() || m_discoveryNoticeShown)
            return;
        m_discoveryNoticeShown = true;
        if (m_discoveryEverBrowsed)
            addNotice(tr("Network discovery stopped: the DNS-SD service (avahi-daemon) went away. Units found so "
                         "far stay; add others by their IP address."));
        else
            addNotice(discoveryUnavailableNotice());
    });
    connect(m_gallery, &VisibleDevicesWidget::addByIpClicked, this, &AdminUtilityWindow::onAddByIpClicked);
    connect(m_gallery, &VisibleDevicesWidget::requestFirmwareUpdate, this, &AdminUtilityWindow::updateFirmware);
    connect(m_gallery, &VisibleDevicesWidget::requestShowDevice, this, &AdminUtilityWindow::showDevice);
    connect(m_gallery, &VisibleDevicesWidget::requestShowControlApp, this, &AdminUtilityWindow::showControlApp);

    // A card or dialog that closes takes the keyboard focus with it; the
    // focus then comes back to the page below, so the keys and a screen
    // reader carry on where the user was.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now)
            return;
        QTimer::singleShot(0, this, [this] {
            if (!QApplication::focusWidget() && isActiveWindow() && m_pages->currentWidget())
                m_pages->currentWidget()->setFocus(Qt::OtherFocusReason);
        });
    });

    QTimer::singleShot(0, this, &AdminUtilityWindow::postShowStartup);
}

AdminUtilityWindow::~AdminUtilityWindow()
{
    for (ProductFamily *family : qAsConst(m_families))
        family->shutdown();
    // The dialog content is detached from its dialog between showings.
    delete m_addByIpWidget;
}

void AdminUtilityWindow::addProductFamily(ProductFamily *family)
{
    m_families.append(family);
}

QWidget *AdminUtilityWindow::createListView()
{
    return new DeviceListView(m_deviceList);
}

void AdminUtilityWindow::showAboutBox()
{
    AboutBox box(this);
    box.setPixmap(Pixmaps::load(QStringLiteral(":/AboutIcon")));
    box.setTitle(tr("Tessary Setup"));
    box.setVersion(QLatin1String(TESSARY_VERSION));
    QStringList releases;
    for (const InstalledFirmware::Package &package : InstalledFirmware::packages())
        releases.append(package.release);
    releases.removeDuplicates();
    box.setFirmwareReleases(releases);
    box.setYear(QStringLiteral("2017"));
    box.exec();
}

QString AdminUtilityWindow::buildInformation()
{
    return QStringLiteral("** Build information\n\t%1\t%2\n\t%3\t%4\n\t%5\t%6")
        .arg(QStringLiteral("Time:").leftJustified(10), QStringLiteral(TESSARY_BUILD_TIME),
             QStringLiteral("RC Tag:").leftJustified(10), QStringLiteral(TESSARY_RC_TAG),
             QStringLiteral("Revision:").leftJustified(10), QStringLiteral(TESSARY_REVISION));
}

void AdminUtilityWindow::showBuildDetails()
{
    auto *dialog = new QDialog(this, windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(tr("Build details"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(buildDetailsLabel(buildInformation(), dialog));
    auto *tabs = new QTabWidget(dialog);
    for (ProductFamily *family : qAsConst(m_families)) {
        auto *scroll = new QScrollArea(tabs);
        scroll->setWidgetResizable(true);
        scroll->setWidget(buildDetailsLabel(family->buildDetails(), scroll));
        tabs->addTab(scroll, family->familyName());
    }
    layout->addWidget(tabs, 1);
    dialog->resize(520, 360);
    m_buildDetails = dialog;
    dialog->setModal(true);
    dialog->open();
}

bool AdminUtilityWindow::offerToFamilies(const BonjourInfo &info, bool (ProductFamily::*operation)(const BonjourInfo &))
{
    for (ProductFamily *family : qAsConst(m_families)) {
        if ((family->*operation)(info))
            return true;
    }
    return false;
}

void AdminUtilityWindow::onBonjourDeviceAdded(const BonjourInfo &info)
{
    offerToFamilies(info, &ProductFamily::networkDeviceFound);
}

void AdminUtilityWindow::onBonjourDeviceRemoved(const BonjourInfo &info)
{
    offerToFamilies(info, &ProductFamily::networkDeviceLost);
}

void AdminUtilityWindow::onBonjourDeviceUpdated(const BonjourInfo &info)
{
    offerToFamilies(info, &ProductFamily::networkDeviceUpdated);
}

void AdminUtilityWindow::newDeviceAddedByIP(const BonjourInfo &info)
{
    if (offerToFamilies(info, &ProductFamily::networkDeviceFound))
        emit deviceAddedByAddress(info);
    else if (m_addByIpController && sender() == m_addByIpController)
        m_addByIpController->declineRecord();
}

void AdminUtilityWindow::ensureAddByIpController()
{
    if (m_addByIpController)
        return;
    m_addByIpController = new AddByIpAddressController(this);
    connect(m_addByIpController, &AddByIpAddressController::deviceAddedByIP, this,
            &AdminUtilityWindow::newDeviceAddedByIP);
    connect(m_addByIpController, &AddByIpAddressController::startupAddressFailed, this, &AdminUtilityWindow::addNotice);
}

void AdminUtilityWindow::ensureAddByIp()
{
    ensureAddByIpController();
    if (m_addByIpWidget)
        return;
    m_addByIpWidget = new AddByIpAddressWidget;
    m_addByIpController->setWidget(m_addByIpWidget);
}

void AdminUtilityWindow::showMainWindowMenu(bool addByIpOnly)
{
    if (!m_menuController)
        m_menuController = new MainWindowMenuController(this);
    m_menuController->clearMenu();
    ensureAddByIp();
    m_menuController->addMenuItem(tr("Find a Tessary"), m_addByIpWidget);
    if (!addByIpOnly) {
        for (ProductFamily *family : qAsConst(m_families))
            family->addMenuItems(m_menuController);
    }
    QWidget *anchor = m_footer ? static_cast<QWidget *>(m_footer->leftRegion()->menuButton()) : nullptr;
    m_menuController->showMenu(anchor);
}

void AdminUtilityWindow::onMenuButtonClicked()
{
    showMainWindowMenu(false);
}

void AdminUtilityWindow::onAddByIpClicked()
{
    showMainWindowMenu(true);
}

void AdminUtilityWindow::onGalleryViewSelected()
{
    m_pages->setCurrentWidget(m_gallery);
    // The footer's rule shows the dots only while there is a unit to dot.
    if (m_footer)
        m_footer->onDeviceListChanged();
    m_gallery->setFocus();
}

void AdminUtilityWindow::onListViewSelected()
{
    if (!m_listView)
        return;
    m_pages->setCurrentWidget(m_listView);
    if (m_footer)
        m_footer->dotsWidget()->hide();
    if (auto *list = qobject_cast<DeviceListView *>(m_listView))
        list->filterField()->setFocus();
}

void AdminUtilityWindow::showDevice(VisibleDevice *device)
{
    if (ProductFamily *family = m_deviceList->familyOf(device))
        family->showDevice(device, this);
}

void AdminUtilityWindow::showControlApp(VisibleDevice *device)
{
    if (ProductFamily *family = m_deviceList->familyOf(device))
        family->showControlApp(device, this);
}

void AdminUtilityWindow::updateFirmware(VisibleDevice *device)
{
    if (ProductFamily *family = m_deviceList->familyOf(device))
        family->updateFirmware(device, this);
}

void AdminUtilityWindow::postShowStartup()
{
    if (m_pagesBuilt)
        return;
    m_pagesBuilt = true;

    m_listView = createListView();
    if (m_listView) {
        m_pages->addWidget(m_listView);
        if (auto *list = qobject_cast<DeviceListView *>(m_listView))
            connect(list, &DeviceListView::requestShowDevice, this, &AdminUtilityWindow::showDevice);
    }
    m_footer = new WindowFooter(m_deviceList, m_listView != nullptr, centralWidget());
    m_centralLayout->addWidget(m_footer);
    m_footer->show();
    connect(m_footer, &WindowFooter::menuButtonClicked, this, &AdminUtilityWindow::onMenuButtonClicked);
    connect(m_footer, &WindowFooter::easterEggClicked, this, &AdminUtilityWindow::showBuildDetails);
    connect(m_footer, &WindowFooter::galleryViewSelected, this, &AdminUtilityWindow::onGalleryViewSelected);
    connect(m_footer, &WindowFooter::listViewSelected, this, &AdminUtilityWindow::onListViewSelected);
    m_unitsMenu = new UnitsMenu(this);
    // The gallery is the first page; the bar starts out saying so.
    if (m_footer->viewSelectionBar())
        m_footer->viewSelectionBar()->onGalleryViewSelected();

    for (ProductFamily *family : qAsConst(m_families)) {
        if (auto *base = dynamic_cast<ProductFamilyBase *>(family)) {
            connect(base, &ProductFamilyBase::deviceArrived, m_deviceList, &DeviceList::onDeviceAdded);
            connect(base, &ProductFamilyBase::deviceRemoved, m_deviceList, &DeviceList::onDeviceRemoved);
            connect(base, &ProductFamilyBase::deviceInfoChanged, m_deviceList, &DeviceList::onDeviceInfoChanged);
        }
    }
    m_gallery->setFocus();

    // A window on the screen but not yet painted starts its services once it
    // has been: its expose event paints it, the queued call comes after.
    QWindow *handle = windowHandle();
    if (isVisible() && handle && !handle->isExposed()) {
        handle->installEventFilter(this);
        // A window that is never exposed (shown minimised) starts them anyway.
        QTimer::singleShot(1000, this, &AdminUtilityWindow::startServices);
        return;
    }
    // Painted already (or never to be): start at once.
    if (!m_painted) {
        m_painted = true;
        emit painted();
    }
    startServices();
}

bool AdminUtilityWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &AdminUtilityWindow::firstPainted);
    }
    return QMainWindow::eventFilter(watched, event);
}

void AdminUtilityWindow::firstPainted()
{
    if (m_painted)
        return;
    m_painted = true;
    emit painted();
    QTimer::singleShot(0, this, &AdminUtilityWindow::startServices);
}

void AdminUtilityWindow::startServices()
{
    if (m_started || !m_pagesBuilt)
        return;
    m_started = true;
    for (ProductFamily *family : qAsConst(m_families))
        family->start();

    if (m_discoveryEnabled) {
        m_discovery->start();
        m_discoveryEverBrowsed = m_discovery->isBrowsing();
    }

    // The dialog's widget waits until the dialog is first asked for.
    const QList<QHostAddress> pending = m_pendingAddresses;
    m_pendingAddresses.clear();
    for (const QHostAddress &address : pending)
        addDeviceByAddress(address);

    emit started();
}

QString AdminUtilityWindow::discoveryUnavailableNotice()
{
    QString problem;
    if (!AvahiLibrary::available(&problem))
        return tr("Network discovery is not available: its DNS-SD library cannot be opened (%1). Add units by "
                  "their IP address.")
            .arg(problem);
    return tr("Network discovery is not available: the DNS-SD service (avahi-daemon) is not running. Add units by "
              "their IP address.");
}

void AdminUtilityWindow::addDeviceByAddress(const QHostAddress &address)
{
    if (!m_started) {
        m_pendingAddresses.append(address);
        return;
    }
    ensureAddByIpController();
    m_addByIpController->addAddress(address);
}

void AdminUtilityWindow::addNotice(const QString &text)
{
    if (m_notices.contains(text))
        return;
    m_notices.append(text);
    std::fprintf(stderr, "tessary-setup: %s\n", qPrintable(text));
    m_gallery->setNotice(m_notices.join(QLatin1Char('\n')));
}

void AdminUtilityWindow::closeEvent(QCloseEvent *event)
{
    for (ProductFamily *family : qAsConst(m_families)) {
        if (!family->canClose()) {
            event->ignore();
            return;
        }
    }
    QSettings settings(QString::fromLatin1(OrganisationName), QString::fromLatin1(ApplicationName));
    settings.setValue(QString::fromLatin1(GeometryKey), saveGeometry());
    settings.sync();
    // The window is closing: the standard error stream is the one place left to tell it.
    if (settings.status() != QSettings::NoError)
        std::fprintf(stderr, "tessary-setup: the window's size and place cannot be kept: \"%s\" cannot be written\n",
                     qPrintable(settings.fileName()));
    event->accept();
}

bool AdminUtilityWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // Only the USB layer's own device-change messages carry the code header;
    // window-system events are the toolkit's.
    struct Header {
        unsigned code;
    };
    if (eventType == QByteArrayLiteral("tessary_device_change") && message
        && static_cast<Header *>(message)->code == ProductFamilyBase::EventReceiverWindow::DeviceChangeMessage) {
        for (ProductFamily *family : qAsConst(m_families)) {
            if (family->handleNativeEvent(message)) {
                if (result)
                    *result = 1;
                return true;
            }
        }
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}

void AdminUtilityWindow::fitToScreen()
{
    // Never more than the screen the window opens on (a small screen, or a
    // large scale factor): the card inside scrolls, its footer stays in reach.
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QSize room = screen->availableGeometry().size();
    // The frame and title bar come on top of the window's own size.
    if (isVisible())
        room -= frameGeometry().size() - geometry().size();
    room = room.expandedTo(QSize(1, 1));
    setMinimumSize(QSize(DefaultWidth, DefaultHeight).boundedTo(room));
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
}

void AdminUtilityWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitToScreen();
    if (windowHandle() && !m_followsScreen) {
        m_followsScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, &AdminUtilityWindow::fitToScreen);
    }
}

void AdminUtilityWindow::keyPressEvent(QKeyEvent *event)
{
    // Paging keys reach the gallery wherever the focus rests on the window.
    // Not while a card or dialog lies over the window: keys it leaves alone
    // must not page the units behind it.
    if (m_pages->currentWidget() == m_gallery && !OverlayCover::isCovered(centralWidget())
        && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        QCoreApplication::sendEvent(m_gallery, event);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

QDialog *AdminUtilityWindow::buildDetailsDialog() const
{
    return m_buildDetails;
}
