/*
 * Drives one unit's card through its states: a connecting page while the link is down, a settings
 * page once it is up, and notices over the card when the unit leaves or changes are not saved.
 * Connection signals arrive at onConnectionChanged, family signals at the onDevice slots. Settings
 * pages are thrown away and built again, so the card itself keeps the last tab and the unsaved
 * edits between them. Slots often run inside a signal of the object they give up, hence the use of
 * deleteLater.
 */
#include "tessaryproductcard.h"

#include "cardheader.h"
#include "cardpushbutton.h"
#include "connectingstatuspage.h"
#include "connectionlostdialog.h"
#include "networkfirmwareupdateflow.h"
#include "productfamilybase.h"
#include "tessarycardhandle.h"
#include "tessaryconnection.h"
#include "tessarysettingspage.h"
#include "visibletessary.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QStackedWidget>

namespace {
// Built on the first call and empty until a factory is set; onFirmwareUpdate returns early while
// it is empty.
TessaryProductCard::FirmwareUpdateFactory &firmwareUpdateFactory()
{
    static TessaryProductCard::FirmwareUpdateFactory factory;
    return factory;
}
} // namespace

void TessaryProductCard::setFirmwareUpdateFactory(FirmwareUpdateFactory factory)
{
    firmwareUpdateFactory() = std::move(factory);
}

TessaryProductCard::TessaryProductCard(VisibleTessary *device, ProductFamilyBase *family, QWidget *mainWindow)
    : ProductCard(device, mainWindow)
    , m_device(device)
    , m_handle(new TessaryCardHandle(this))
    , m_connectingPage(new ConnectingStatusPage)
{
    connect(this, &TessaryProductCard::settingsSaved, m_handle, &TessaryCardHandle::settingsSaved);
    if (family) {
        connect(family, &ProductFamilyBase::deviceArrived, this, &TessaryProductCard::onDeviceArrived);
        connect(family, &ProductFamilyBase::deviceRemoved, this, &TessaryProductCard::onDeviceRemoved);
        connect(family, &ProductFamilyBase::deviceInfoChanged, this, &TessaryProductCard::onDeviceInfoChanged);
    }
    m_connectingPage->setMessage(QString());
    connect(m_connectingPage, &ConnectingStatusPage::connectionCancelled, this, &QWidget::close);
    pageStack()->addWidget(m_connectingPage);
    showPage(m_connectingPage);
    // Kept apart from m_device, which becomes null when the unit goes away; onDeviceArrived knows
    // the returning unit by this id.
    if (m_device)
        m_uniqueId = m_device->uniqueId();
    // Last, because a connection that is already up builds and shows the settings page within this
    // call, and that needs the page stack ready.
    takeConnection();
}

TessaryProductCard::~TessaryProductCard()
{
    // Closing the link reports the unit absent: nobody here listens any more.
    if (m_connection)
        m_connection->disconnect(this);
    // The pages go before the connection their tabs read.
    delete m_settingsPage;
    m_settingsPage = nullptr;
    delete m_connection;
    m_connection = nullptr;
    // The dialogs were given the main window, not the card, so they are deleted here instead of
    // being left to the card's child clean-up.
    delete m_lostDialog;
    delete m_notSavedDialog;
    delete m_firmwareUpdate;
}

// Expects m_connection to be null, since it overwrites the pointer: an earlier connection has to
// go through dropConnection first. Without a unit, or when the unit gives no connection, the card
// stays on the page it shows.
void TessaryProductCard::takeConnection()
{
    if (!m_device)
        return;
    m_connection = m_device->createConnection();
    if (!m_connection)
        return;
    m_connection->setParent(this);
    connect(m_connection, &TessaryConnection::connectionChangedSignal, this, &TessaryProductCard::onConnectionChanged);
    // While it cannot be reached the connecting page says why, instead of "Connecting..." alone.
    connect(m_connection, &TessaryConnection::unreachableSignal, m_connectingPage, &ConnectingStatusPage::setMessage);
    // The reason may have been found before the signal was connected, so the present one is
    // fetched as well.
    m_connectingPage->setMessage(m_connection->unreachableReason());
    // A link that is already up may send no further change signal, so the handler is called
    // directly.
    if (m_connection->isConnected())
        onConnectionChanged(true);
    else if (!m_firmwareUpdate)
        showPage(m_connectingPage);
}

void TessaryProductCard::dropConnection()
{
    if (!m_connection)
        return;
    // Whatever the connection still reports is of no interest once it is given up.
    m_connection->disconnect();
    // Deferred, because this can run inside one of the connection's own signals: allChangesSent
    // leads through the settings page to onChangesNotSaved and from there to here.
    m_connection->deleteLater();
    m_connection = nullptr;
}

void TessaryProductCard::dropSettingsPage()
{
    if (!m_settingsPage)
        return;
    m_lastTab = m_settingsPage->currentTab();
    const QMap<QString, QVariantMap> edits = m_settingsPage->pendingEdits();
    // Edits are merged by tab title: a newer entry replaces the older one for the same tab, and
    // entries for other tabs stay until a new page takes them.
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it)
        m_pendingEdits.insert(it.key(), it.value());
    // Taking the page out of the stack does not delete it, so it is hidden at once and deleted
    // when control is back in the event loop.
    pageStack()->removeWidget(m_settingsPage);
    m_settingsPage->hide();
    m_settingsPage->deleteLater();
    m_settingsPage = nullptr;
}

void TessaryProductCard::showPage(QWidget *page)
{
    pageStack()->setCurrentWidget(page);
    // Keyboard focus goes to the new page: its first field, or Cancel.
    if (page == m_connectingPage) {
        m_connectingPage->cancelButton()->setFocus(Qt::OtherFocusReason);
    } else if (page) {
        QWidget *w = page;
        // The focus chain is a ring, so coming back to the page ends the search; the guard bounds
        // it in any case. Buttons are passed over, so focus lands on a field and not on a tab.
        // isVisibleTo also works before the card is shown, and it rules out fields on tabs that
        // are not current. If nothing fits, focus stays where it was.
        for (int guard = 0; guard < 2000; ++guard) {
            w = w->nextInFocusChain();
            if (!w || w == page)
                break;
            if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
                && !qobject_cast<QAbstractButton *>(w)) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void TessaryProductCard::onConnectionChanged(bool)
{
    // The state is read from the connection and the argument ignored; a call after the connection
    // was given up does nothing.
    if (!m_connection)
        return;
    if (m_connection->isConnected()) {
        m_connectingPage->setMessage(QString());
        // The page outlives a link lost during Save or Cancel, so it may still be here when the
        // link returns.
        if (!m_settingsPage) {
            m_settingsPage = new TessarySettingsPage(m_connection, m_device);
            connect(m_settingsPage, &TessarySettingsPage::firmwareUpdateSignal, this,
                    &TessaryProductCard::onFirmwareUpdate);
            connect(m_settingsPage, &TessarySettingsPage::firmwareUpdateFromFileSignal, this,
                    &TessaryProductCard::onFirmwareUpdateFromFile);
            connect(m_settingsPage, &SettingsPage::closePage, this, &TessaryProductCard::onSettingsClosed);
            connect(m_settingsPage, &TessarySettingsPage::settingsSaved, this, &TessaryProductCard::settingsSaved);
            connect(m_settingsPage, &TessarySettingsPage::changesNotSaved, this,
                    &TessaryProductCard::onChangesNotSaved);
            pageStack()->addWidget(m_settingsPage);
            m_settingsPage->setCurrentTab(m_lastTab);
            // The edits go back in after all tabs exist, and are then cleared so that a later page
            // does not get them twice.
            m_settingsPage->restorePendingEdits(m_pendingEdits);
            m_pendingEdits.clear();
        }
        if (!m_firmwareUpdate)
            showPage(m_settingsPage);
        return;
    }
    // A Save or Cancel in progress waits for its end: the connection either
    // delivers the edits once the unit is back or reports them lost.
    if (m_settingsPage && m_settingsPage->isSending())
        return;
    dropSettingsPage();
    if (!m_firmwareUpdate)
        showPage(m_connectingPage);
}

void TessaryProductCard::onDeviceRemoved(VisibleDevice *device)
{
    if (!m_device || device != m_device)
        return;
    // The page goes before the connection: its edits are collected first, and its deferred
    // deletion is queued ahead of the connection's.
    dropSettingsPage();
    closeNotSavedDialog();
    if (!m_lostDialog) {
        m_lostDialog = new ConnectionLostDialog(mainWindow());
        m_lostDialog->setState(ConnectionLostDialog::UnitGone);
        connect(m_lostDialog, &CommonDialog::closeClicked, this, &QWidget::close);
    }
    showPage(m_connectingPage);
    // Has to follow closeNotSavedDialog, which makes the card reachable again when it closes a
    // notice.
    setCardReachable(false);
    m_lostDialog->show();
    m_lostDialog->raise();
    m_lostDialog->closeButton()->setFocus(Qt::OtherFocusReason);
    dropConnection();
    // Null means the unit is gone, and only then does onDeviceArrived look at arriving units.
    m_device = nullptr;
}

void TessaryProductCard::onDeviceArrived(VisibleDevice *device)
{
    if (m_device)
        return;
    auto *tessary = dynamic_cast<VisibleTessary *>(device);
    if (!tessary || tessary->uniqueId() != m_uniqueId)
        return;
    // The card is enabled again before the new connection is taken, because disabled controls
    // cannot receive the focus that showPage gives.
    closeLostDialog();
    m_device = tessary;
    header()->setDevice(tessary);
    takeConnection();
}

void TessaryProductCard::onDeviceInfoChanged(VisibleDevice *device)
{
    if (m_device && device == m_device)
        header()->setDevice(device);
}

void TessaryProductCard::onSettingsClosed()
{
    closeLostDialog();
    closeNotSavedDialog();
    close();
}

void TessaryProductCard::onChangesNotSaved(QString message)
{
    // The connection has ended its link; the page stays, showing the user's
    // values behind the notice, until the user chooses.
    dropConnection();
    if (!m_notSavedDialog) {
        m_notSavedDialog = new CommonDialog(mainWindow());
        connect(m_notSavedDialog, &CommonDialog::noClicked, this, &TessaryProductCard::onSettingsClosed);
        connect(m_notSavedDialog, &CommonDialog::yesClicked, this, &TessaryProductCard::onKeepEditing);
    }
    m_notSavedDialog->setTitleAndMessage(tr("Changes not saved"),
                                         message + QLatin1Char(' ') + tr("Your values are kept."));
    m_notSavedDialog->showYesNo(tr("Close"), tr("Keep Editing"));
    setCardReachable(false);
    m_notSavedDialog->show();
    m_notSavedDialog->raise();
    // The yes button goes on editing and is the default, so a quick Enter does not throw the
    // values away.
    m_notSavedDialog->yesButton()->setDefault(true);
    m_notSavedDialog->yesButton()->setFocus(Qt::OtherFocusReason);
}

void TessaryProductCard::onKeepEditing()
{
    // The connection closed its link when Save ended; a new one brings a fresh
    // picture of the unit, and the page built on it takes over the user's values.
    closeNotSavedDialog();
    dropSettingsPage();
    dropConnection();
    takeConnection();
}

// Takes the pointer by reference so that the member itself becomes null. Without a dialog it
// returns before touching the card, so reachability changes only when a notice was really closed.
// Deletion is deferred because the call may come from the dialog's own button signal, as with
// onKeepEditing.
template <class Dialog>
void TessaryProductCard::closeNotice(Dialog *&dialog)
{
    if (!dialog)
        return;
    dialog->hide();
    dialog->deleteLater();
    dialog = nullptr;
    setCardReachable(true);
}

void TessaryProductCard::closeLostDialog()
{
    closeNotice(m_lostDialog);
}

void TessaryProductCard::closeNotSavedDialog()
{
    closeNotice(m_notSavedDialog);
}

void TessaryProductCard::setCardReachable(bool reachable)
{
    // Disabling the body takes keyboard focus away and enabling it does not give it back, so the
    // current page is shown again for its focus step.
    body()->setEnabled(reachable);
    if (reachable && pageStack()->currentWidget())
        showPage(pageStack()->currentWidget());
}

void TessaryProductCard::onFirmwareUpdate()
{
    // A second request while an update is running is ignored, as is one without a connection or a
    // factory.
    if (m_firmwareUpdate || !m_connection || !firmwareUpdateFactory())
        return;
    // The product id and address are read now, because the connection is given up further down.
    m_firmwareUpdate =
        firmwareUpdateFactory()(mainWindow(), m_connection->productId(), m_connection->networkSettings().address);
    if (!m_firmwareUpdate)
        return;
    if (!m_packageFile.isEmpty())
        m_firmwareUpdate->setPackageFile(m_packageFile);
    connect(m_firmwareUpdate, &NetworkFirmwareUpdateFlow::firmwareUpdatedSignal, this,
            &TessaryProductCard::onFirmwareUpdateComplete);
    m_connection->sendChanges();
    dropConnection();
    setCardReachable(false);
    m_firmwareUpdate->start();
}

void TessaryProductCard::onFirmwareUpdateFromFile(const QString &packageFile)
{
    m_packageFile = packageFile;
    onFirmwareUpdate();
}

void TessaryProductCard::onFirmwareUpdateComplete(bool)
{
    // The card closes whether or not the update succeeded. The flow is the sender of this signal,
    // so its deletion is deferred.
    if (m_firmwareUpdate) {
        m_firmwareUpdate->deleteLater();
        m_firmwareUpdate = nullptr;
    }
    close();
}

void TessaryProductCard::showProductEasterEgg()
{
    QMessageBox box(this);
    box.setText(tr("No product info"));
    box.exec();
}

void TessaryProductCard::keyPressEvent(QKeyEvent *event)
{
    // Emitting the page's own signal takes the same path as its Cancel button, which closes the
    // card. A disabled body means the card is out of reach, and then the key is left to the base
    // class.
    if (event->key() == Qt::Key_Escape && pageStack()->currentWidget() == m_connectingPage && body()->isEnabled()) {
        event->accept();
        emit m_connectingPage->connectionCancelled();
        return;
    }
    ProductCard::keyPressEvent(event);
}
