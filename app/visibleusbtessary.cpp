/*
 * Wraps the device API object of one USB unit as a visible device. The constructor sets the model
 * and a placeholder name. identify, called repeatedly until it succeeds, fills in the id, name and
 * versions once the unit is ready, and giveUpIdentify ends the wait without them.
 */
#include "visibleusbtessary.h"

#include "firmwareinforecord.h"
#include "firmwareverdict.h"
#include "functionaldescription.h"
#include "itessary.h"
#include "tessaryusbconnection.h"
#include "visibleusbfirmwareupdater.h"

#include <QCoreApplication>
#include <cstring>

namespace {
constexpr int NameBytes = 64;
constexpr int FirmwareRecordBytes = 72;
constexpr int ReleaseTextOffset = 8;
constexpr uint8_t FirmwareRecordValid = 0x48; // 'H'
} // namespace

// The reference taken here is released in the destructor. A product missing from the table becomes
// the generic router; if the product cannot be read at all, the model id stays 0 and there are no
// picture names.
VisibleUSBTessary::VisibleUSBTessary(CVT::TessaryAPI::ITessary *device)
    : m_device(device)
    , m_updater(new VisibleUSBFirmwareUpdater(device))
{
    m_device->AddRef();
    int product = 0;
    if (m_device->GetProductId(&product)) {
        const TessaryProduct *known = TessaryProducts::forUsbProduct(unsigned(product));
        setModel(known ? known->modelId : Patchora::ModelGenericRouter);
    }
    m_name = placeholderName();
}

VisibleUSBTessary::~VisibleUSBTessary()
{
    // An update in progress is reported as failed; the updater goes once its
    // worker has ended (it holds its own reference on the device API).
    m_updater->deviceGone();
    m_device->Release();
}

DeviceFirmwareUpdater *VisibleUSBTessary::firmwareUpdater() const
{
    return m_updater;
}

QString VisibleUSBTessary::placeholderName()
{
    return QCoreApplication::translate("VisibleUSBTessary", "Connecting, please wait...");
}

QString VisibleUSBTessary::genericName()
{
    return QCoreApplication::translate("VisibleUSBTessary", "Local USB Tessary");
}

QPixmap VisibleUSBTessary::launcherBadge() const
{
    return QPixmap(QStringLiteral(":/Launcher_Connection_USB"));
}

QPixmap VisibleUSBTessary::cardBadge() const
{
    return QPixmap(QStringLiteral(":/Card_Connection_USB"));
}

TessaryConnection *VisibleUSBTessary::createConnection()
{
    return new TessaryUSBConnection(this);
}

bool VisibleUSBTessary::identify()
{
    bool ready = false;
    // Assigned on each call, so a unit that is no longer ready loses its identified state.
    m_identified = m_device->IsReady(&ready) && ready;
    if (!m_identified)
        return false;
    // Twelve characters and a terminator. The copy is 12 bytes long whatever the text's length; if
    // the call fails, the earlier id stays.
    char id[13] = {};
    if (m_device->GetUniqueIdString(id))
        m_uniqueId = QByteArray(id, 12);
    char name[NameBytes + 1] = {};
    if (m_device->GetName(NameBytes, name) && name[0] != '\0')
        m_name = QString::fromUtf8(name, int(strnlen(name, NameBytes)));
    else
        m_name = genericName();
    // The firmware record, so that the unit's software is known wherever it is shown.
    refreshVersion();
    return true;
}

// Setting the flag makes isIdentified true without asking the unit, until clearIdentified or
// another identify changes it. The id and versions are left as they were.
void VisibleUSBTessary::giveUpIdentify()
{
    m_name = genericName();
    m_identified = true;
}

void VisibleUSBTessary::refreshVersion()
{
    // Cleared first, so a failure below leaves empty versions and not those from before an update.
    m_releaseVersion.clear();
    m_internalVersion.clear();
    bool ready = false;
    uint8_t state = 0;
    if (!m_device->IsReady(&ready) || !ready || !m_device->GetFirmwareInfoState(&state) || state != FirmwareRecordValid)
        return;
    char record[FirmwareRecordBytes + 1] = {};
    if (!m_device->GetFirmwareInfoData(record, FirmwareRecordBytes))
        return;
    // The text may fill the record to its end without a terminator, so the search is bounded: 72 -
    // 8 = 64 bytes at most.
    const char *text = record + ReleaseTextOffset;
    m_releaseVersion = QString::fromUtf8(text, int(strnlen(text, FirmwareRecordBytes - ReleaseTextOffset)));
    FirmwareInfoRecord parsed;
    // A record that does not parse leaves the internal version empty but keeps the release text
    // read above.
    if (FirmwareInfoRecord::fromBytes(reinterpret_cast<const uint8_t *>(record), FirmwareRecordBytes, parsed))
        m_internalVersion = FirmwareVersions::textOf(parsed);
}

bool VisibleUSBTessary::hasSmartPanel() const
{
    return m_device->HasSmartPanel();
}
