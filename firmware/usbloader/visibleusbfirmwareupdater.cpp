#include "visibleusbfirmwareupdater.h"

#include "firmwareupdater.h"
#include "itessary.h"
#include "tessaryproducts.h"

VisibleUSBFirmwareUpdater::VisibleUSBFirmwareUpdater(CVT::TessaryAPI::ITessary *device, QObject *parent)
    : DeviceFirmwareUpdater(parent)
    , m_device(device)
    , m_updater(std::make_unique<FirmwareUpdater>())
{
    m_updater->setDevice(device);
}

VisibleUSBFirmwareUpdater::~VisibleUSBFirmwareUpdater()
{
    disconnectWorker();
    m_updater.reset(); // waits for its run to end
}

bool VisibleUSBFirmwareUpdater::firmwareIsCurrent()
{
    bool ready = false;
    if (!m_device || !m_device->IsReady(&ready) || !ready)
        return false;
    const int id = m_updater->productId();
    if (!TessaryProducts::forUsbProduct(unsigned(id)))
        return false;
    // Nothing to offer counts as current: a unit that runs newer software than
    // the package is never taken back, and without a package nothing is written.
    return !FirmwareVersions::offersUpdate(m_updater->firmwareVerdict());
}

void VisibleUSBFirmwareUpdater::startUpdate()
{
    // A run whose end was reported may still be leaving its thread: wait for
    // that rather than drop the new request. A run still going is left alone.
    if (m_updater->isRunning()) {
        if (m_updating)
            return;
        m_updater->wait();
    }
    m_updating = true;
    disconnectWorker();
    m_progress = connect(m_updater.get(), &FirmwareUpdater::firmwareProgress, this,
                         &VisibleUSBFirmwareUpdater::firmwareUpdateProgress_fl, Qt::QueuedConnection);
    m_completion = connect(m_updater.get(), &FirmwareUpdater::firmwareUpdated, this,
                           &VisibleUSBFirmwareUpdater::onFirmwareUpdateCompletion, Qt::QueuedConnection);
    m_updater->start(QThread::InheritPriority);
}

void VisibleUSBFirmwareUpdater::deviceGone()
{
    emit firmwareUpdated(1);
    disconnectWorker();
    // A running worker is waited for by the destructor, later, off this call.
    if (m_updater->isRunning())
        deleteLater();
    else
        delete this;
}

void VisibleUSBFirmwareUpdater::onFirmwareUpdateCompletion(int status)
{
    m_updating = false;
    disconnectWorker();
    if (status == 0)
        emit firmwareUpdated(0);
    else if (status >= 1 && status <= 3)
        emit firmwareUpdated(1);
}

void VisibleUSBFirmwareUpdater::firmwareUpdateProgress_fl(float fraction)
{
    if (fraction >= 0.0f && fraction <= 1.0f)
        // A little above the product, so that a float like 0.29 is not truncated to 28.
        emit firmwareUpdateProgress(int(fraction * 100.0f + 0.001f));
}

void VisibleUSBFirmwareUpdater::disconnectWorker()
{
    disconnect(m_progress);
    disconnect(m_completion);
}
