/*
 * Keeps the list of Tessary units that can be seen, filled from network discovery records and from
 * the USB connection controller, and announces arrivals, removals and changes through signals. One
 * unit reached by two paths has two entries; entries with the same identity are twins, and a twin
 * that is hidden stays in the list unannounced until the shown one goes. Showing a device makes it
 * current and leads to its card, for a USB unit by way of a firmware check if a factory is set.
 * m_currentDevice and m_updateDevice point into m_devices without owning, so a single device must
 * leave through removeDevice(), which clears them.
 */
#include "tessaryfamily.h"

#include "bonjourinfo.h"
#include "bonjourtxtkeys.h"
#include "functionaldescription.h"
#include "tessarycardhandle.h"
#include "tessarycardopener.h"
#include "tessarymodel.h"
#include "tessaryxmegafirmware.h"
#include "unitsightings.h"
#include "usbconnectioncontroller.h"
#include "usbfirmwarecheck.h"
#include "visiblebonjourtessary.h"
#include "visibleusbtessary.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE must not be used inside a
// namespace.
static void initAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace {
// Two appearances of one unit: the same unique identity, which a unit that
// has not told it yet does not have.
bool sameUnit(const VisibleTessary *a, const VisibleTessary *b)
{
    // Without the test for empty, two units that have both not told their identity would compare
    // equal and be taken for twins.
    return !a->uniqueId().isEmpty() && a->uniqueId() == b->uniqueId();
}
} // namespace

TessaryFamily::TessaryFamily(QObject *parent)
    : ProductFamilyBase(parent)
    , m_usbController(std::make_unique<USBConnectionController>(this))
{
    initAppResources();
}

TessaryFamily::~TessaryFamily()
{
    // The controller's notifier reports the units still attached as removed;
    // nobody is told of removals while the family itself goes.
    blockSignals(true);
    // The order matters: the removals reported while the controller goes need m_devices intact,
    // and the check was made with a pointer to one of the devices, so it goes before them.
    m_usbController.reset();
    m_currentUpdate.reset();
    m_devices.clear();
}

// The pointers stay owned by the family; one is valid until its device is removed.
std::vector<VisibleTessary *> TessaryFamily::devices() const
{
    std::vector<VisibleTessary *> devices;
    devices.reserve(m_devices.size());
    for (const auto &device : m_devices)
        devices.push_back(device.get());
    return devices;
}

QString TessaryFamily::familyName() const
{
    return QStringLiteral("Tessary");
}

void TessaryFamily::start()
{
    m_usbController->start();
}

bool TessaryFamily::handleNativeEvent(void *message)
{
    // The pointer is null once the destructor has begun to reset the controller.
    if (!m_usbController)
        return false;
    return m_usbController->handleNativeEvent(static_cast<const CVT::USB::DeviceChangeMessage *>(message));
}

bool TessaryFamily::belongs(const BonjourInfo &info)
{
    if (info.deviceClass() != QLatin1String(BonjourTxt::TessaryClass))
        return false;
    // The class alone is not enough: the device name must also map to a model that has a product
    // record.
    return TessaryModel::isTessary(Patchora::modelIdForName(info.deviceName().toUtf8()));
}

// Compares addresses without touching what `device` points to, so null or a device that is not in
// the list gives null. This also turns the base pointer into a VisibleTessary without a cast.
VisibleTessary *TessaryFamily::asTessary(VisibleDevice *device) const
{
    auto it = std::find_if(m_devices.begin(), m_devices.end(),
                           [device](const auto &candidate) { return candidate.get() == device; });
    return it == m_devices.end() ? nullptr : it->get();
}

bool TessaryFamily::networkDeviceFound(const BonjourInfo &info)
{
    if (!belongs(info))
        return false;
    // Whoever waits for a unit (after its update) hears where it is now.
    UnitSightings::instance().report(info.txtValue(QLatin1String(BonjourTxt::UniqueIdKey)).toLatin1(), info.ipAddress);
    auto owned = std::make_unique<VisibleBonjourTessary>(info);
    VisibleBonjourTessary *device = owned.get();
    // Looked up before the new device joins the list, since afterwards it would match itself and
    // be hidden. A unit already listed by USB with the same identity therefore gets a second,
    // hidden entry and no deviceArrived(), yet the record still counts as ours.
    const bool twinShown = std::any_of(m_devices.begin(), m_devices.end(),
                                       [&](const auto &other) { return sameUnit(other.get(), device); });
    m_devices.push_back(std::move(owned));
    if (twinShown)
        device->setHidden(true);
    else
        emit deviceArrived(device);
    return true;
}

bool TessaryFamily::networkDeviceLost(const BonjourInfo &info)
{
    if (!belongs(info))
        return false;
    // The loop must end with the removal, which erases from the vector being walked.
    for (const auto &device : m_devices) {
        if (device->matches(info)) {
            removeDevice(device.get());
            return true;
        }
    }
    return false;
}

bool TessaryFamily::networkDeviceUpdated(const BonjourInfo &info)
{
    // An update replaces the object, so pointers to the old one become invalid and the new entry
    // goes to the end of the list. If a hidden twin exists, the removal brings it up, and the new
    // entry then starts hidden. A record with no listed device is not added.
    return networkDeviceLost(info) && networkDeviceFound(info);
}

void TessaryFamily::removeDevice(VisibleTessary *device)
{
    auto it = std::find_if(m_devices.begin(), m_devices.end(),
                           [device](const auto &candidate) { return candidate.get() == device; });
    if (it == m_devices.end())
        return;
    // Freed when the family is done telling of its going.
    const std::unique_ptr<VisibleTessary> owned = std::move(*it);
    m_devices.erase(it);
    // Listeners do not have a hidden device on display, so its going is not announced.
    if (!device->isHidden())
        emit deviceRemoved(device);
    if (m_currentDevice == device)
        m_currentDevice = nullptr;
    if (m_currentUpdate && m_updateDevice == device) {
        // The flow goes with its device, dialog and pending checks included.
        m_currentUpdate.reset();
        m_updateDevice = nullptr;
    }
    // The first hidden twin in arrival order takes the place of the one that went, and the break
    // keeps further twins hidden. `device` can still be compared here because `owned` keeps it
    // alive to the end of the method.
    for (const auto &other : m_devices) {
        if (other->isHidden() && sameUnit(other.get(), device)) {
            other->setHidden(false);
            emit deviceArrived(other.get());
            break;
        }
    }
}

// To listeners a hidden twin is gone, but its entry stays so that removeDevice() can bring it
// back.
void TessaryFamily::hideTwinsOf(VisibleTessary *device)
{
    for (const auto &other : m_devices) {
        if (other.get() != device && !other->isHidden() && sameUnit(other.get(), device)) {
            other->setHidden(true);
            emit deviceRemoved(other.get());
        }
    }
}

// Takes ownership of `device`. A USB entry wins over one already shown: the twin is withdrawn
// before the arrival is announced, so listeners do not see the unit twice.
void TessaryFamily::addUsbDevice(VisibleUSBTessary *device)
{
    if (device->isIdentified())
        hideTwinsOf(device);
    m_devices.emplace_back(device);
    emit deviceArrived(device);
}

void TessaryFamily::usbDeviceChanged(VisibleUSBTessary *device)
{
    // The identity may become known after the arrival, so the twins are looked for again here.
    if (device->isIdentified())
        hideTwinsOf(device);
    emit deviceInfoChanged(device);
}

VisibleUSBTessary *TessaryFamily::findUsbDevice(CVT::TessaryAPI::ITessary *device) const
{
    for (const auto &candidate : m_devices) {
        auto *usb = dynamic_cast<VisibleUSBTessary *>(candidate.get());
        if (usb && usb->device() == device)
            return usb;
    }
    return nullptr;
}

void TessaryFamily::showDevice(VisibleDevice *device, QWidget *window)
{
    VisibleTessary *tessary = asTessary(device);
    if (!tessary)
        return;
    // Set before the identity test, so an unidentified unit becomes current too, though no card
    // opens for it.
    m_currentDevice = tessary;
    if (!tessary->isIdentified())
        return;
    auto *usb = dynamic_cast<VisibleUSBTessary *>(tessary);
    if (usb && m_usbCheckFactory) {
        if (m_currentUpdate)
            return; // one check at a time
        // The factory may return null, and then the card opens at once, as it does for a network
        // unit.
        m_currentUpdate.reset(m_usbCheckFactory(window, usb));
        if (m_currentUpdate) {
            m_updateDevice = usb;
            m_updateWindow = window;
            // Connected before start(), so a result reported during that call is not missed.
            connect(m_currentUpdate.get(), &UsbFirmwareCheck::firmwareUpdated, this,
                    &TessaryFamily::onFirmwareUpdateFinish);
            m_currentUpdate->start();
            return;
        }
    }
    openProductCard(window);
}

void TessaryFamily::openProductCard(QWidget *window)
{
    if (!m_cardOpener || !m_currentDevice)
        return;
    TessaryCardHandle *card = m_cardOpener->openProductCard(window, m_currentDevice);
    if (card)
        connect(card, &TessaryCardHandle::settingsSaved, this, &TessaryFamily::onSettingsSaved);
}

void TessaryFamily::onFirmwareUpdateFinish(bool succeeded)
{
    // Nothing is left to finish if the check was already dropped with its device.
    if (!m_currentUpdate)
        return;
    // Disconnecting keeps a second report from arriving before the deferred deletion, and
    // releasing the pointer lets a new check begin at once.
    m_currentUpdate->disconnect(this);
    // The flow is reporting from its own signal: it goes on the next turn.
    m_currentUpdate.release()->deleteLater();
    VisibleTessary *device = m_updateDevice;
    m_updateDevice = nullptr;
    // If another unit was shown while the check ran, that one is current now and no card opens for
    // the checked unit.
    if (succeeded && device && device == m_currentDevice)
        openProductCard(m_updateWindow);
}

void TessaryFamily::onSettingsSaved(VisibleDevice *device)
{
    // Looked up again because the device may have left the list since its card was opened.
    VisibleTessary *tessary = asTessary(device);
    if (tessary && tessary == m_currentDevice && tessary->identify())
        emit deviceInfoChanged(tessary);
}

void TessaryFamily::onNewDeviceName(QString name)
{
    if (!m_currentDevice)
        return;
    m_currentDevice->setName(name);
    emit deviceInfoChanged(m_currentDevice);
}

void TessaryFamily::onNewVersions(QString, QString) {}

QMap<QString, QString> TessaryFamily::fpgaVersions()
{
    // Needed here as well, because this method is static and may run before a family exists.
    initAppResources();
    QMap<QString, QString> map;
    QFile file(QStringLiteral(":/Tessary/FpgaVersions"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList words = in.readLine().split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The first two words of a line are key and value: "a 12 x" stores 12 under "a". Blank
        // lines and single words are skipped, and a repeated key keeps its last value.
        if (words.size() >= 2)
            map[words.at(0)] = words.at(1);
    }
    return map;
}

QString TessaryFamily::buildDetails()
{
    const QMap<QString, QString> fpga = fpgaVersions();
    QString text = QStringLiteral("\n");
    for (const TessaryProduct &product : TessaryProducts::Products) {
        const uint16_t productId = product.usbProductId;
        TessaryXmegaFirmware package(productId, true);
        if (package.isEmpty())
            continue;
        // The identifier is padded with blanks to four hexadecimal digits, so 0x1F would print as
        // "0x  1f". A key missing from the table leaves the revision empty.
        text += QStringLiteral("%1 [Id: 0x%2] [Rev: %3]\n")
                    .arg(TessaryModel::modelName(product.modelId))
                    .arg(uint(productId), 4, 16, QChar(' '))
                    .arg(fpga.value(QString::fromLatin1(product.fpgaVersionKey)));
        const FirmwareInfoRecord &info = package.Info();
        // The count comes from the package, so MaximumEntries also limits the loop.
        for (int i = 0; i < int(info.entryCount) && i < FirmwareInfoRecord::MaximumEntries; ++i) {
            text += QStringLiteral("\tFW-%1:\t0x%2\n")
                        .arg(uint(info.entries[i].imageId))
                        .arg(uint(info.entries[i].imageVersion), 4, 16, QChar(' '));
        }
    }
    return text;
}
