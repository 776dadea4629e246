/*
 * Makes discovery records filled with the same TXT keys the program's own headers define, and a
 * device and family whose answers are fixed or set by public fields. record() derives whatever the
 * caller leaves empty from the name and the input count. UpdateFamily announces devices by signal
 * and logs what the window asks of it as short strings, which a caller can compare in order.
 */
#pragma once
// Units for the screenshot tool, the window tests and the benchmarks: the
// discovery record of a unit as a family receives it, and a device of a
// stand-in family for the states no family offers yet (the update page).

#include "bonjourdevice.h"
#include "bonjourinfo.h"
#include "bonjourtxtkeys.h"
#include "dnswire.h"
#include "functionaldescription.h"
#include "imainwindowmenu.h"
#include "productfamilybase.h"
#include "tessarymodel.h"
#include "tessaryxmegafirmware.h"
#include "visibledevice.h"

#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>

namespace SampleUnits {

// The firmware text of the package beside the program, so that a unit reads
// as current; another text makes it differ.
inline QString currentFirmware(int inputs)
{
    // Only 4 selects the small model; every other count is treated as the 16-input one. record()
    // follows the same rule for the model name.
    const int model = inputs == 4 ? Patchora::ModelTessary4 : Patchora::ModelTessary16;
    return QString::fromUtf8(
        TessaryXmegaFirmware(uint16_t(TessaryModel::productId(model)), true).internalVersionsText());
}

// Empty arguments mean "choose a default", except for the address, which is passed on as it is.
inline BonjourInfo record(const QString &name, int inputs = 16, const QString &address = QString(),
                          const QString &uniqueId = QString(), bool smartPanel = false,
                          const QString &internalVersion = QString())
{
    // The service type is given its closing dot here, to match the form of "local.".
    BonjourInfo info(BonjourDevice(name.toUtf8(), QByteArray(DnsWire::ServiceType) + '.', "local."), address);
    info.txtRecord.insert(QLatin1String(BonjourTxt::ClassKey), QLatin1String(BonjourTxt::TessaryClass));
    info.txtRecord.insert(
        QLatin1String(BonjourTxt::NameKey),
        QString::fromUtf8(Patchora::modelNameForId(inputs == 4 ? Patchora::ModelTessary4 : Patchora::ModelTessary16)));
    // The default id is the first 16 hex digits of the name's SHA-1, so it is the same on every
    // run. Two records with the same name therefore share an id; pass ids to tell such units
    // apart.
    info.txtRecord.insert(QLatin1String(BonjourTxt::UniqueIdKey),
                          uniqueId.isEmpty() ? QString::fromLatin1(
                              QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16))
                                             : uniqueId);
    // An empty version becomes the current one, so a record with an empty version cannot be made
    // this way. Pass differing text for a unit that needs an update.
    info.txtRecord.insert(QLatin1String(BonjourTxt::InternalVersionKey),
                          internalVersion.isEmpty() ? currentFirmware(inputs) : internalVersion);
    info.txtRecord.insert(QLatin1String(BonjourTxt::ReleaseVersionKey), QLatin1String(TessaryProducts::ReleaseVersion));
    // The key is left out for other units rather than set to a negative value.
    if (smartPanel)
        info.txtRecord.insert(QLatin1String(BonjourTxt::SmartPanelKey), QLatin1String(BonjourTxt::SmartPanelYes));
    return info;
}

// A device that asks for a firmware update, as a family's devices may.
class UpdateDevice : public VisibleDevice {
public:
    // The flag selects between two states of the update page: an update on offer, or one just
    // finished.
    UpdateDevice(const QString &name, bool available) : m_name(name), m_available(available) {}
    QString familyName() const override { return QStringLiteral("Sample"); }
    QString modelName() const override { return QStringLiteral("Tessary 16"); }
    QString modelDetails() const override { return QString(); }
    QPixmap galleryImage() const override { return QPixmap(QStringLiteral(":/Tessary16")); }
    QPixmap thumbnail() const override { return QPixmap(); }
    QString name() const override { return m_name; }
    QPixmap launcherBadge() const override { return QPixmap(); }
    QPixmap cardBadge() const override { return QPixmap(); }
    bool isPriority() const override { return false; }
    // True in both states, so the device still asks for the update page after the update is done.
    bool needsFirmwareUpdate() const override { return true; }
    QString updateHeadline() const override
    {
        return m_available ? QStringLiteral("This Tessary's software differs from Tessary Setup's.")
                           : QStringLiteral("This Tessary's software was just updated.");
    }
    bool updateAvailable() const override { return m_available; }
    QString updateVersionText() const override
    {
        return QStringLiteral("Version %1 is ready to install.").arg(QLatin1String(TessaryProducts::ReleaseVersion));
    }
    // Null, so this device can show that an update is ready but has nothing to install it with.
    DeviceFirmwareUpdater *firmwareUpdater() const override { return nullptr; }
    QWidget *deviceWidget() const override { return nullptr; }
    bool canBeConfigured() const override { return true; }
    bool hasControlApp() const override { return false; }
    QPixmap controlAppImage() const override { return QPixmap(); }
    QPixmap controlAppHoverImage() const override { return QPixmap(); }

private:
    QString m_name;
    bool m_available;
};

// The family of UpdateDevice: it takes no discovery record and records the
// window's requests.
class UpdateFamily : public ProductFamilyBase {
public:
    QString familyName() const override { return QStringLiteral("Sample"); }
    void shutdown() override {}
    void start() override {}
    bool canClose() override { return allowClose; }
    // False from all three tells the caller that the record was not taken; devices appear only
    // through add().
    bool networkDeviceFound(const BonjourInfo &) override { return false; }
    bool networkDeviceLost(const BonjourInfo &) override { return false; }
    bool networkDeviceUpdated(const BonjourInfo &) override { return false; }
    // Each request is logged as a verb and the device name, such as "show Studio". The name is
    // read at once, so the device must not be null.
    void showDevice(VisibleDevice *device, QWidget *) override { requests << "show " + device->name(); }
    void showControlApp(VisibleDevice *device, QWidget *) override { requests << "app " + device->name(); }
    void updateFirmware(VisibleDevice *device, QWidget *) override { requests << "update " + device->name(); }
    QString buildDetails() override { return QStringLiteral("\nSample details\n"); }
    // Counts the event whether or not it then claims it.
    bool handleNativeEvent(void *) override
    {
        ++nativeEvents;
        return handlesNativeEvents;
    }
    void addMenuItems(IMainWindowMenu *menu) override
    {
        // qAsConst keeps the loop from detaching the shared list. Entries reach the menu in list
        // order.
        for (const auto &entry : qAsConst(menuEntries))
            menu->addMenuItem(entry.first, entry.second);
    }

    // These only emit: the family neither stores nor deletes the device, so the caller keeps it
    // alive while it is announced and disposes of it after remove().
    void add(VisibleDevice *device) { emit deviceArrived(device); }
    void remove(VisibleDevice *device) { emit deviceRemoved(device); }

    // Set to false to have canClose() refuse.
    bool allowClose = true;
    bool handlesNativeEvents = false;
    int nativeEvents = 0;
    QStringList requests;
    QList<QPair<QString, MainWindowDialogWidget *>> menuEntries;
};

} // namespace SampleUnits
