#include "firmwareupdater.h"

#include "deviceloaderdelegate.h"
#include "deviceloaderstatus.h"
#include "tessaryproducts.h"
#include "tessaryxmegafirmware.h"
#include "xmegafirmwareloader.h"
#include "xmegastagedloader.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <cstring>

namespace {

constexpr int ProductSixteen = int(UsbProductTessary16);
constexpr int ProductFour = int(UsbProductTessary4);

bool hasPackage(int productId)
{
    return productId == ProductSixteen || productId == ProductFour;
}

thread_local QByteArray t_loaderStatus;

// Passes the loader's percentage on; values above 100 (the loader's -1)
// stand for an unknown percentage.
class ProgressForwarder : public DeviceLoaderDelegate {
public:
    explicit ProgressForwarder(CVT::TessaryAPI::ITessary::XmegaLoadingDelegate *delegate) : m_delegate(delegate) {}
    void StatusChanged(DeviceLoaderStatus &status) override
    {
        if (m_delegate)
            m_delegate->Progress(unsigned(status.Percent()));
    }

private:
    CVT::TessaryAPI::ITessary::XmegaLoadingDelegate *m_delegate;
};

} // namespace

// Turns the loader's percentages into the updater's progress signal.
class TessaryXmegaLoaderCallbacks : public CVT::TessaryAPI::ITessary::XmegaLoadingDelegate {
public:
    explicit TessaryXmegaLoaderCallbacks(FirmwareUpdater &updater) : m_updater(updater) {}
    void Progress(unsigned percent) override
    {
        if (percent <= 100)
            emit m_updater.firmwareProgress(float(percent) / 100.0f);
    }

private:
    FirmwareUpdater &m_updater;
};

FirmwareUpdater::FirmwareUpdater(QObject *parent) : QThread(parent)
{
    setXmegaFirmwareLoader(&FirmwareUpdater::loadWithStagedLoader);
}

FirmwareUpdater::~FirmwareUpdater()
{
    wait();
    m_callbacks.reset();
    if (m_device)
        m_device->Release();
}

void FirmwareUpdater::setDevice(CVT::TessaryAPI::ITessary *device)
{
    if (m_device || !device)
        return;
    m_device = device;
    m_device->AddRef();
    int id = 0;
    if (m_device->GetProductId(&id))
        m_productId = id;
}

QString FirmwareUpdater::packageProblem(TessaryXmegaFirmware &package, int productId)
{
    if (!hasPackage(productId))
        return QCoreApplication::translate("FirmwareUpdater", "There is no firmware package for product %1.")
            .arg(productId, 4, 16, QLatin1Char('0'));
    if (package.isEmpty()) {
        const QString why = package.errorString();
        return why.isEmpty() ? QCoreApplication::translate("FirmwareUpdater", "The firmware package is empty.") : why;
    }
    if (package.productId() != productId)
        return QCoreApplication::translate("FirmwareUpdater", "The firmware package is for another model.");
    const int count = package.GetItemCount();
    for (int i = 0; i < count; ++i) {
        const uint32_t size = package.GetItemSize(i);
        if (size == 0 || !package.GetItemData(i) || uint64_t(package.GetItemOffset(i)) + size > 0xFFFFFFFFull)
            return QCoreApplication::translate("FirmwareUpdater",
                                               "Item %1 of the firmware package has no room on a unit.")
                .arg(i);
    }
    return QString();
}

void FirmwareUpdater::run()
{
    setLastStatus(QByteArray());
    m_refused = false;
    if (!hasPackage(m_productId) || !m_device) {
        emit firmwareUpdated(1);
        return;
    }
    TessaryXmegaFirmware package(uint16_t(m_productId), false);
    // Nothing reaches the unit unless the whole package holds together.
    const QString problem = packageProblem(package, m_productId);
    if (!problem.isEmpty()) {
        setLastStatus(problem.toUtf8());
        m_refused = true;
        emit firmwareUpdated(3);
        return;
    }
    if (!m_callbacks)
        m_callbacks = std::make_unique<TessaryXmegaLoaderCallbacks>(*this);
    t_loaderStatus.clear();
    const bool ok = m_device->LoadFirmware(package, m_callbacks.get());
    setLastStatus(t_loaderStatus);
    emit firmwareUpdated(ok ? 0 : 3);
}

bool FirmwareUpdater::isFirmwareCurrent(bool *current)
{
    *current = false;
    if (!m_device)
        return false;
    uint8_t state = 0;
    if (!m_device->GetFirmwareInfoState(&state))
        return false;
    if (state != 0x48)
        return true;
    uint8_t bytes[FirmwareInfoRecord::Size] = {};
    if (!m_device->GetFirmwareInfoData(bytes, uint8_t(sizeof bytes)))
        return false;
    FirmwareInfoRecord record;
    if (!FirmwareInfoRecord::fromBytes(bytes, sizeof bytes, record))
        return false;
    *current = verdictOf(record) == FirmwareVerdict::Current;
    return *current;
}

FirmwareVerdict FirmwareUpdater::verdictOf(const FirmwareInfoRecord &record) const
{
    TessaryXmegaFirmware package(uint16_t(m_productId), true);
    if (package.isEmpty())
        return FirmwareVerdict::NoPackage;
    if (!record.isValid())
        return FirmwareVerdict::Unknown;
    const QString release = QString::fromLatin1(
        record.releaseVersion, int(qstrnlen(record.releaseVersion, FirmwareInfoRecord::ReleaseVersionSize)));
    return FirmwareVersions::compare(FirmwareVersions::textOf(record), release, package);
}

FirmwareVerdict FirmwareUpdater::firmwareVerdict()
{
    if (!TessaryXmegaFirmware(uint16_t(m_productId), true).isEmpty() && m_device) {
        uint8_t state = 0;
        uint8_t bytes[FirmwareInfoRecord::Size] = {};
        FirmwareInfoRecord record;
        if (!m_device->GetFirmwareInfoState(&state) || state != 0x48
            || !m_device->GetFirmwareInfoData(bytes, uint8_t(sizeof bytes))
            || !FirmwareInfoRecord::fromBytes(bytes, sizeof bytes, record))
            return FirmwareVerdict::Unknown;
        return verdictOf(record);
    }
    return FirmwareVerdict::NoPackage;
}

QByteArray FirmwareUpdater::lastStatus() const
{
    QMutexLocker lock(&m_statusLock);
    return m_lastStatus;
}

void FirmwareUpdater::setLastStatus(const QByteArray &text)
{
    QMutexLocker lock(&m_statusLock);
    m_lastStatus = text;
}

bool FirmwareUpdater::loadWithStagedLoader(XmegaUSBDevice *unit, TessaryAPIXmegaFirmware &package,
                                           CVT::TessaryAPI::ITessary::XmegaLoadingDelegate *delegate)
{
    ProgressForwarder forwarder(delegate);
    return XmegaStagedLoader::LoadFirmware(unit, package, &forwarder, &t_loaderStatus);
}

QByteArray FirmwareUpdater::lastLoaderStatus()
{
    return t_loaderStatus;
}
