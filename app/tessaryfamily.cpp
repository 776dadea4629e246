#include "tessaryfamily.h"

#include "bonjourinfo.h"
#include "bonjourtxtkeys.h"
#include "functionaldescription.h"
#include "tessarycardopener.h"
#include "tessarymodel.h"
#include "tessaryxmegafirmware.h"
#include "usbconnectioncontroller.h"
#include "visiblebonjourtessary.h"
#include "visibleusbtessary.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

static void initAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace {
// Two appearances of one unit: the same unique identity, which a unit that
// has not told it yet does not have.
bool sameUnit(const VisibleTessary *a, const VisibleTessary *b)
{
    return !a->uniqueId().isEmpty() && a->uniqueId() == b->uniqueId();
}
} // namespace

TessaryFamily::TessaryFamily(QObject *parent)
    : ProductFamilyBase(parent), m_usbController(new USBConnectionController(this))
{
    initAppResources();
}

TessaryFamily::~TessaryFamily()
{
    // The controller's notifier reports the units still attached as removed;
    // nobody is told of removals while the family itself goes.
    blockSignals(true);
    delete m_usbController;
    m_usbController = nullptr;
    for (VisibleTessary *device : m_devices)
        delete device;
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
    if (!m_usbController)
        return false;
    return m_usbController->handleNativeEvent(static_cast<const CVT::USB::DeviceChangeMessage *>(message));
}

bool TessaryFamily::belongs(const BonjourInfo &info)
{
    if (info.deviceClass() != QLatin1String(BonjourTxt::TessaryClass))
        return false;
    return TessaryModel::isTessary(Patchora::modelIdForName(info.deviceName().toUtf8()));
}

VisibleTessary *TessaryFamily::asTessary(VisibleDevice *device) const
{
    auto it = std::find(m_devices.begin(), m_devices.end(), device);
    return it == m_devices.end() ? nullptr : *it;
}

bool TessaryFamily::networkDeviceFound(const BonjourInfo &info)
{
    if (!belongs(info))
        return false;
    auto *device = new VisibleBonjourTessary(info);
    const bool twinShown = std::any_of(m_devices.begin(), m_devices.end(),
                                       [&](VisibleTessary *other) { return sameUnit(other, device); });
    m_devices.push_back(device);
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
    for (VisibleTessary *device : m_devices) {
        if (device->matches(info)) {
            removeDevice(device);
            return true;
        }
    }
    return false;
}

bool TessaryFamily::networkDeviceUpdated(const BonjourInfo &info)
{
    return networkDeviceLost(info) && networkDeviceFound(info);
}

void TessaryFamily::removeDevice(VisibleTessary *device)
{
    auto it = std::find(m_devices.begin(), m_devices.end(), device);
    if (it == m_devices.end())
        return;
    m_devices.erase(it);
    if (!device->isHidden())
        emit deviceRemoved(device);
    if (m_currentDevice == device)
        m_currentDevice = nullptr;
    if (m_currentUpdate && m_updateDevice == device) {
        // The flow goes with its device, dialog and pending checks included.
        delete m_currentUpdate;
        m_currentUpdate = nullptr;
        m_updateDevice = nullptr;
    }
    for (VisibleTessary *other : m_devices) {
        if (other->isHidden() && sameUnit(other, device)) {
            other->setHidden(false);
            emit deviceArrived(other);
            break;
        }
    }
    delete device;
}

void TessaryFamily::hideTwinsOf(VisibleTessary *device)
{
    for (VisibleTessary *other : m_devices) {
        if (other != device && !other->isHidden() && sameUnit(other, device)) {
            other->setHidden(true);
            emit deviceRemoved(other);
        }
    }
}

void TessaryFamily::addUsbDevice(VisibleUSBTessary *device)
{
    if (device->isIdentified())
        hideTwinsOf(device);
    m_devices.push_back(device);
    emit deviceArrived(device);
}

void TessaryFamily::usbDeviceChanged(VisibleUSBTessary *device)
{
    if (device->isIdentified())
        hideTwinsOf(device);
    emit deviceInfoChanged(device);
}

VisibleUSBTessary *TessaryFamily::findUsbDevice(CVT::TessaryAPI::ITessary *device) const
{
    for (VisibleTessary *candidate : m_devices) {
        auto *usb = dynamic_cast<VisibleUSBTessary *>(candidate);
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
    m_currentDevice = tessary;
    if (!tessary->isIdentified())
        return;
    auto *usb = dynamic_cast<VisibleUSBTessary *>(tessary);
    if (usb && m_usbCheckFactory) {
        if (m_currentUpdate)
            return; // one check at a time
        m_currentUpdate = m_usbCheckFactory(window, usb);
        if (m_currentUpdate) {
            m_updateDevice = usb;
            m_updateWindow = window;
            connect(m_currentUpdate, SIGNAL(firmwareUpdated(bool)), this, SLOT(onFirmwareUpdateFinish(bool)));
            QMetaObject::invokeMethod(m_currentUpdate, "start");
            return;
        }
    }
    openProductCard(window);
}

void TessaryFamily::openProductCard(QWidget *window)
{
    if (!m_cardOpener || !m_currentDevice)
        return;
    QObject *card = m_cardOpener->openProductCard(window, m_currentDevice);
    if (card)
        connect(card, SIGNAL(settingsSaved(VisibleDevice *)), this, SLOT(onSettingsSaved(VisibleDevice *)));
}

void TessaryFamily::onFirmwareUpdateFinish(bool succeeded)
{
    QObject *update = m_currentUpdate;
    if (!update)
        return;
    update->disconnect(this);
    m_currentUpdate = nullptr;
    VisibleTessary *device = m_updateDevice;
    m_updateDevice = nullptr;
    update->deleteLater();
    if (succeeded && device && device == m_currentDevice)
        openProductCard(m_updateWindow);
}

void TessaryFamily::onSettingsSaved(VisibleDevice *device)
{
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
    initAppResources();
    QMap<QString, QString> map;
    QFile file(QStringLiteral(":/Tessary/FpgaVersions"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList words = in.readLine().split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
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
        text += QStringLiteral("%1 [Id: 0x%2] [Rev: %3]\n")
                    .arg(TessaryModel::modelName(product.modelId))
                    .arg(uint(productId), 4, 16, QChar(' '))
                    .arg(fpga.value(QString::fromLatin1(product.fpgaVersionKey)));
        const FirmwareInfoRecord &info = package.Info();
        for (int i = 0; i < int(info.entryCount) && i < FirmwareInfoRecord::MaximumEntries; ++i) {
            text += QStringLiteral("\tFW-%1:\t0x%2\n")
                        .arg(uint(info.entries[i].imageId))
                        .arg(uint(info.entries[i].imageVersion), 4, 16, QChar(' '));
        }
    }
    return text;
}
