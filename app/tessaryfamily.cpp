#include "tessaryfamily.h"

#include "bonjourinfo.h"
#include "functionaldescription.h"
#include "tessarycardopener.h"
#include "tessarymodel.h"
#include "tessaryxmegafirmware.h"
#include "visiblebonjourtessary.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

static void initAppResources()
{
    Q_INIT_RESOURCE(app);
}

TessaryFamily::TessaryFamily(QObject *parent) : ProductFamilyBase(parent)
{
    initAppResources();
}

TessaryFamily::~TessaryFamily()
{
    for (VisibleTessary *device : m_devices)
        delete device;
}

QString TessaryFamily::familyName() const
{
    return QStringLiteral("Tessary");
}

void TessaryFamily::start() {}

bool TessaryFamily::handleNativeEvent(void *)
{
    return false;
}

bool TessaryFamily::belongs(const BonjourInfo &info)
{
    if (info.deviceClass() != QLatin1String("Tessary"))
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
    const bool twinShown = std::any_of(m_devices.begin(), m_devices.end(), [&](VisibleTessary *other) {
        return other->uniqueId() == device->uniqueId();
    });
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
    const QByteArray uniqueId = device->uniqueId();
    delete device;

    for (VisibleTessary *other : m_devices) {
        if (other->isHidden() && other->uniqueId() == uniqueId) {
            other->setHidden(false);
            emit deviceArrived(other);
            break;
        }
    }
}

void TessaryFamily::showDevice(VisibleDevice *device, QWidget *window)
{
    VisibleTessary *tessary = asTessary(device);
    if (!tessary)
        return;
    m_currentDevice = tessary;
    if (!tessary->isIdentified())
        return;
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

void TessaryFamily::onFirmwareUpdateFinish(bool) {}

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
    const struct {
        int modelId;
        const char *fpgaKey;
    } products[] = {
        {Patchora::ModelTessary16, "Tessary16_fpga"},
        {Patchora::ModelTessary4, "Tessary4_fpga"},
    };
    for (const auto &product : products) {
        const int productId = TessaryModel::productId(product.modelId);
        TessaryXmegaFirmware package(uint16_t(productId), true);
        if (package.isEmpty())
            continue;
        text += QStringLiteral("%1 [Id: 0x%2] [Rev: %3]\n")
                    .arg(TessaryModel::modelName(product.modelId))
                    .arg(uint(productId), 4, 16, QChar(' '))
                    .arg(fpga.value(QString::fromLatin1(product.fpgaKey)));
        const FirmwareInfoRecord &info = package.Info();
        for (int i = 0; i < int(info.entryCount) && i < FirmwareInfoRecord::MaximumEntries; ++i) {
            text += QStringLiteral("\tFW-%1:\t0x%2\n")
                        .arg(uint(info.entries[i].imageId))
                        .arg(uint(info.entries[i].imageVersion), 4, 16, QChar(' '));
        }
    }
    return text;
}
