#include "networkfirmwareupdater.h"

#include "firmwareverdict.h"
#include "tessarykeystore.h"
#include "tessaryproducts.h"
#include "tessaryxmegafirmware.h"
#include "updateprotocolcontroller.h"

#include <QStringList>
#include <QTimer>

#include <cstring>
#include <limits>

namespace {

constexpr uint16_t ProductTessary16 = UsbProductTessary16;
constexpr uint16_t ProductTessary4 = UsbProductTessary4;

bool hexNumber(const QString &text, uint32_t &out)
{
    if (text.isEmpty() || text.size() > 8)
        return false;
    bool ok = false;
    out = text.toUInt(&ok, 16);
    return ok;
}

} // namespace

NetworkFirmwareUpdater::NetworkFirmwareUpdater(uint16_t productId, QObject *parent)
    : QThread(parent)
    , m_productId(productId)
{
    qRegisterMetaType<UpdateProtocolDeviceInfo>("UpdateProtocolDeviceInfo");
}

NetworkFirmwareUpdater::~NetworkFirmwareUpdater()
{
    // The run's objects belong to the worker thread: ask its loop to end and
    // let the run clean up there; nothing is signalled to anyone afterwards.
    m_abandoned = true;
    quit();
    wait();
}

QString NetworkFirmwareUpdater::stageText(int stage, int blob, int blobCount)
{
    switch (stage) {
    case StageConnecting:
        return QStringLiteral("connecting");
    case StageGreeting:
        return QStringLiteral("waiting for the greeting");
    case StageDeviceInfo:
        return QStringLiteral("reading the device information");
    case StagePreparing:
        return QStringLiteral("preparing blob %1 of %2").arg(blob).arg(blobCount);
    case StageSending:
        return QStringLiteral("sending blob %1 of %2").arg(blob).arg(blobCount);
    case StageCommitting:
        return QStringLiteral("committing");
    case StageFinishing:
        return QStringLiteral("finishing");
    default:
        return QStringLiteral("done");
    }
}

bool NetworkFirmwareUpdater::startUpdate(const uint8_t address[4])
{
    if (isRunning())
        return false;
    m_runState = Running;
    m_status = Succeeded;
    m_abandoned = false;
    std::memcpy(m_unitAddress, address, sizeof m_unitAddress);
    start(QThread::InheritPriority);
    return true;
}

void NetworkFirmwareUpdater::setStage(int stage)
{
    const int before = m_stage;
    m_stage = stage;
    if (stage == StagePreparing && m_package && m_nextBlobStarted >= 0)
        startDeadline(m_deadlines.blobBaseMs, m_deadlines.blobPerMiBMs, m_package->GetItemSize(m_nextBlobStarted));
    else if (stage == StageCommitting && before != StageCommitting)
        startDeadline(m_deadlines.commitBaseMs, m_deadlines.commitPerMiBMs, m_bytesUploaded);
    else if (stage != StageSending && m_stageTimer)
        m_stageTimer->stop();
    emit stageSig(stage, m_uploadNumber, m_blobsToUpdate);
}

void NetworkFirmwareUpdater::startDeadline(int baseMs, int perMiBMs, qint64 bytes)
{
    if (!m_stageTimer)
        return;
    const qint64 ms = qint64(baseMs) + qint64(perMiBMs) * ((bytes + 0xFFFFF) / 0x100000);
    m_lastDeadlineMs = int(qMin<qint64>(ms, std::numeric_limits<int>::max()));
    m_stageTimer->start(m_lastDeadlineMs);
}

void NetworkFirmwareUpdater::deadlinePassed()
{
    if (m_runState != Running)
        return;
    m_status = StageTimedOut;
    stopRun();
}

void NetworkFirmwareUpdater::later(int ms, void (NetworkFirmwareUpdater::*slot)())
{
    // The timer's context lives on the worker thread, so the call runs there.
    if (m_controller)
        QTimer::singleShot(ms, m_controller.get(), [this, slot] { (this->*slot)(); });
}

void NetworkFirmwareUpdater::run()
{
    m_status = Succeeded;
    m_stage = StageConnecting;
    m_uploadNumber = 0;
    m_blobsToUpdate = 0;
    m_bytesUploaded = 0;
    m_nextBlobStarted = -1;
    m_commitAcknowledged = false;
    if (m_productId != ProductTessary16 && m_productId != ProductTessary4) {
        m_status = WrongProduct;
    } else if (!m_abandoned) {
        m_connectTimer = std::make_unique<QTimer>();
        m_connectTimer->setSingleShot(true);
        m_connectTimer->setInterval(ConnectTimeout);
        connect(m_connectTimer.get(), &QTimer::timeout, m_connectTimer.get(), [this] { deviceConnectTimeout(); });
        m_stageTimer = std::make_unique<QTimer>();
        m_stageTimer->setSingleShot(true);
        connect(m_stageTimer.get(), &QTimer::timeout, m_stageTimer.get(), [this] { deadlinePassed(); });
        m_controller = std::make_unique<UpdateProtocolController>(this);
        UpdateProtocolNetworkConnection *link = &m_controller->connection();
        // Stage tracking only; the controller's own slots were connected first.
        connect(link, &UpdateProtocolNetworkConnection::connection, m_controller.get(), [this](bool connected) {
            if (connected && m_stage == StageConnecting)
                setStage(StageGreeting);
        });
        connect(link, &UpdateProtocolNetworkConnection::sendingText, m_controller.get(), [this](const QString &text) {
            if (m_stage <= StageGreeting && text.startsWith(QLatin1String("deviceInfo")))
                setStage(StageDeviceInfo);
        });
        connect(link, &UpdateProtocolNetworkConnection::receivedText, m_controller.get(), [this](const QString &text) {
            if (text.startsWith(QLatin1String("error:"), Qt::CaseInsensitive))
                emit unitRefusedSig(text);
        });
        connect(link, &UpdateProtocolNetworkConnection::receivedAck, m_controller.get(), [this] {
            if (m_stage == StagePreparing && m_controller->state() == UpdateProtocolController::Sending)
                setStage(StageSending);
        });
        setStage(StageConnecting);
        m_controller->connectToUnit(m_unitAddress);
        m_connectTimer->start();
        if (!m_abandoned)
            exec();
    }
    // A run whose owner went away mid-update ends here too.
    if (m_abandoned && m_runState == Running)
        m_status = NoDeviceInfo;
    if (m_controller)
        m_controller->connection().disconnectFromUnit();
    if (m_connectTimer) {
        m_connectTimer->disconnect();
        m_connectTimer->stop();
    }
    m_connectTimer.reset();
    m_stageTimer.reset();
    m_package.reset();
    m_controller.reset();
    m_runState = Idle;
    if (m_status == Succeeded)
        m_stage = StageDone;
    if (!m_abandoned)
        emit firmwaresUpdateCompleteSig(m_status, m_firmwareVersions, m_releaseVersions);
}

void NetworkFirmwareUpdater::stopRun()
{
    if (!isRunning() || m_runState != Running)
        return;
    m_runState = Stopping;
    m_controller->disconnectFromUnit();
    exit(0);
}

void NetworkFirmwareUpdater::deviceInfoReceived(const UpdateProtocolDeviceInfo &info)
{
    if (m_connectTimer)
        m_connectTimer->stop();
    if (m_stage >= StagePreparing)
        return; // a reconnection mid-run: the loss has already ended the run
    emit deviceInfoSig(info);
    if (info.productId16() != m_productId) {
        m_status = WrongProduct;
        stopRun();
        return;
    }
    m_deviceInfo = info;
    if (!analyseVersions()) {
        m_status = Succeeded;
        stopRun();
        return;
    }
    selectNextBlob();
    emitProgress(0);
    if (startNextBlob() != Started) {
        m_status = UploadFailed;
        stopRun();
    }
}

bool NetworkFirmwareUpdater::analyseVersions()
{
    m_unitBlobVersions.clear();
    m_blobIsCurrent.clear();
    m_blobsToUpdate = 0;
    m_blobsDone = 0;
    m_nextBlob = -1;
    m_package.reset();
    m_package.reset(m_packagePath.isEmpty()
                        ? new TessaryXmegaFirmware(m_productId, false)
                        : new TessaryXmegaFirmware(m_productId, false, m_packagePath,
                                                   TessaryKeyStore::shared().packageDigestPrefix()));
    m_blobCount = m_package->GetItemCount();
    char versions[256] = {};
    if (m_package->GetInternalVersions(versions, sizeof versions))
        m_firmwareVersions = QString::fromLatin1(versions);
    m_releaseVersions = m_package->GetReleaseVersion();

    const QString unitText =
        QString::fromLatin1(m_deviceInfo.internalVersions,
                            int(strnlen(m_deviceInfo.internalVersions, sizeof m_deviceInfo.internalVersions)));
    const QStringList entries = unitText.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    bool usable = entries.size() >= 2;
    for (const QString &entry : entries) {
        if (!usable)
            break;
        const QStringList parts = entry.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        uint32_t imageId = 0;
        UnitBlob blob;
        uint32_t chip = 0;
        usable = parts.size() == 4 && hexNumber(parts[0], imageId) && hexNumber(parts[1], chip)
                 && hexNumber(parts[2], blob.offset) && hexNumber(parts[3], blob.imageVersion);
        blob.chip = uint8_t(chip);
        if (usable)
            m_unitBlobVersions.insert(uint8_t(imageId), blob);
    }
    if (usable && entries.size() + 1 != m_blobCount)
        usable = false;
    // A unit that runs newer software is not taken back unless asked to be.
    if (!m_uploadAll && !m_package->isEmpty()
        && FirmwareVersions::compare(
               unitText,
               QString::fromLatin1(m_deviceInfo.releaseVersion,
                                   int(strnlen(m_deviceInfo.releaseVersion, sizeof m_deviceInfo.releaseVersion))),
               *m_package)
               == FirmwareVerdict::UnitNewer)
        return false;
    if (m_uploadAll)
        usable = false;

    if (!usable) {
        m_blobIsCurrent.clear();
        m_blobsToUpdate = m_blobCount;
        return true;
    }
    for (auto it = m_unitBlobVersions.cbegin(); it != m_unitBlobVersions.cend(); ++it) {
        int position = -1;
        const bool current =
            m_package->MatchesImage(it.key(), it.value().imageVersion, it.value().chip, it.value().offset, &position);
        m_blobIsCurrent.insert(position, current);
        if (!current)
            ++m_blobsToUpdate;
    }
    if (m_blobsToUpdate > 0) {
        m_blobIsCurrent.insert(m_blobCount - 1, false);
        ++m_blobsToUpdate;
        return true;
    }
    const size_t releaseLength = strnlen(m_deviceInfo.releaseVersion, sizeof m_deviceInfo.releaseVersion);
    const char *fixedRelease = TessaryXmegaFirmware::DefaultReleaseVersion;
    if (releaseLength == std::strlen(fixedRelease)
        && std::memcmp(m_deviceInfo.releaseVersion, fixedRelease, releaseLength) == 0)
        return false;
    for (int i = 0; i < m_blobCount - 1; ++i)
        m_blobIsCurrent.insert(i, true);
    m_blobIsCurrent.insert(m_blobCount - 1, false);
    m_blobsToUpdate = 1;
    return true;
}

void NetworkFirmwareUpdater::selectNextBlob()
{
    for (int i = m_nextBlob + 1; i < m_blobCount; ++i) {
        if (!m_blobIsCurrent.value(i, false)) {
            m_nextBlob = i;
            return;
        }
    }
    m_nextBlob = m_blobCount;
}

NetworkFirmwareUpdater::StartResult NetworkFirmwareUpdater::startNextBlob()
{
    if (m_nextBlob >= m_blobCount)
        return AllDone;
    const int i = m_nextBlob;
    const uint8_t *data = m_package->GetItemData(i);
    const uint32_t size = m_package->GetItemSize(i);
    ++m_uploadNumber;
    if (!data
        || !m_controller->uploadBlob(reinterpret_cast<const char *>(data), size, m_package->GetItemChip(i),
                                     m_package->GetItemOffset(i)))
        return NotStarted;
    m_nextBlobStarted = i;
    m_bytesUploaded += size;
    setStage(StagePreparing);
    selectNextBlob();
    return Started;
}

void NetworkFirmwareUpdater::failUpload(int status, bool finishAlways)
{
    m_status = status;
    if ((finishAlways || !m_controller->isReady()) && m_controller->finish()
        && m_controller->state() == UpdateProtocolController::Finishing) {
        // "finish" must reach the unit before the link closes, or it keeps a
        // half-prepared update: wait for its answer, for a short while.
        setStage(StageFinishing);
        later(FinishWaitMs, &NetworkFirmwareUpdater::stopRun);
        return;
    }
    stopRun();
}

void NetworkFirmwareUpdater::emitProgress(int percent)
{
    emit firmwareUpdateProgressSig(percent);
}

void NetworkFirmwareUpdater::uploadComplete()
{
    if (m_nextBlob >= m_blobCount) {
        m_blobsDone = 0;
        later(0, &NetworkFirmwareUpdater::whatToDoAfterUpload);
        return;
    }
    switch (startNextBlob()) {
    case Started:
        ++m_blobsDone;
        break;
    case AllDone:
        m_blobsDone = 0;
        later(0, &NetworkFirmwareUpdater::whatToDoAfterUpload);
        break;
    case NotStarted:
        failUpload(UploadFailed);
        break;
    }
}

void NetworkFirmwareUpdater::uploadFailed(int)
{
    failUpload(UploadFailed);
}

void NetworkFirmwareUpdater::commitComplete()
{
    // From here on a dropped link is the unit restarting with its new firmware.
    m_commitAcknowledged = true;
    if (m_stageTimer)
        m_stageTimer->stop();
    emitProgress(100);
    later(1, &NetworkFirmwareUpdater::whatToDoAfterCommit);
}

void NetworkFirmwareUpdater::commitFailed(int)
{
    // The unit may still hold the blobs it took: they are given up as well.
    failUpload(CommitFailed, true);
}

void NetworkFirmwareUpdater::finishComplete()
{
    stopRun();
}

void NetworkFirmwareUpdater::connectionLost()
{
    later(0, &NetworkFirmwareUpdater::delayedDeviceRemovedHandling);
}

void NetworkFirmwareUpdater::textSent(QString) {}
void NetworkFirmwareUpdater::textReceived(QString) {}

void NetworkFirmwareUpdater::sendProgress(uint32_t reported)
{
    const uint32_t percent = qMin<uint32_t>(reported, 100);
    const int n = m_blobsToUpdate > 0 ? m_blobsToUpdate : 1;
    emitProgress(int(percent) / (4 * n) + 50 * m_blobsDone / n);
}

void NetworkFirmwareUpdater::verifyProgress(uint32_t reported)
{
    const uint32_t percent = qMin<uint32_t>(reported, 100);
    const int n = m_blobsToUpdate > 0 ? m_blobsToUpdate : 1;
    emitProgress((int(percent) + 100) / (4 * n) + 50 * m_blobsDone / n);
}

void NetworkFirmwareUpdater::eraseProgress(uint32_t reported)
{
    const uint32_t percent = qMin<uint32_t>(reported, 100);
    const int n = m_blobsToUpdate > 0 ? m_blobsToUpdate : 1;
    emitProgress(int(percent) / (4 * n) + 25 * m_blobsDone / n + 50);
    if (percent == 100 && ++m_blobsDone >= n)
        m_blobsDone = 0;
}

void NetworkFirmwareUpdater::writeProgress(uint32_t reported)
{
    const uint32_t percent = qMin<uint32_t>(reported, 100);
    const int n = m_blobsToUpdate > 0 ? m_blobsToUpdate : 1;
    emitProgress(int(percent) / (4 * n) + 25 * m_blobsDone / n + 75);
    if (percent == 100)
        ++m_blobsDone;
}

void NetworkFirmwareUpdater::whatToDoAfterUpload()
{
    if (m_runState != Running)
        return;
    if (m_controller->commit()) {
        setStage(StageCommitting);
        return;
    }
    m_status = CommitFailed;
    stopRun();
}

void NetworkFirmwareUpdater::whatToDoAfterCommit()
{
    m_status = Succeeded;
    stopRun();
}

void NetworkFirmwareUpdater::delayedDeviceRemovedHandling()
{
    if (isRunning() && m_runState == Running) {
        // A link lost while "finish" is on its way keeps the failure that sent
        // it; after an acknowledged commit it is the expected restart.
        if (m_commitAcknowledged)
            m_status = Succeeded;
        else if (m_stage != StageFinishing)
            m_status = NoDeviceInfo;
        stopRun();
    }
}

void NetworkFirmwareUpdater::deviceConnectTimeout()
{
    if (isRunning()) {
        m_status = NoDeviceInfo;
        stopRun();
    }
}
