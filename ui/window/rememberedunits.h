#pragma once
// Units added by address ("Find a Tessary", --add) are remembered in the
// settings store and asked for again at the next start. Until one answers it
// is listed by its last known name as a unit that does not answer, never
// silently dropped; forgetting one takes it out of the store (and the list,
// while it does not answer).

#include "productfamily.h"
#include "visibledevice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class AdminUtilityWindow;
class BonjourInfo;
class BonjourInfoQuery;
class DeviceList;

// A remembered unit that has not answered (yet).
class RememberedUnitDevice : public VisibleDevice {
public:
    RememberedUnitDevice(const QString &address, const QString &name, const QString &model);

    QString address() const { return m_address; }
    bool isAsking() const { return m_asking; }
    void setAsking(bool asking) { m_asking = asking; }
    // The Connection column's words.
    QString stateText() const;

    QString familyName() const override;
    QString modelName() const override { return m_model; }
    QString modelDetails() const override { return QString(); }
    QPixmap galleryImage() const override;
    QPixmap thumbnail() const override { return QPixmap(); }
    QString name() const override { return m_name; }
    QPixmap launcherBadge() const override { return QPixmap(); }
    QPixmap cardBadge() const override { return QPixmap(); }
    bool isPriority() const override { return false; }
    bool needsFirmwareUpdate() const override { return false; }
    QString updateHeadline() const override { return QString(); }
    bool updateAvailable() const override { return false; }
    QString updateVersionText() const override { return QString(); }
    DeviceFirmwareUpdater *firmwareUpdater() const override { return nullptr; }
    QWidget *deviceWidget() const override { return nullptr; }
    bool canBeConfigured() const override { return false; }
    bool hasControlApp() const override { return false; }
    QPixmap controlAppImage() const override { return QPixmap(); }
    QPixmap controlAppHoverImage() const override { return QPixmap(); }

private:
    QString m_address;
    QString m_name;
    QString m_model;
    bool m_asking = true;
};

class RememberedUnits : public QObject, public ProductFamily {
    Q_OBJECT
public:
    struct Entry {
        QString address;
        QString name;
        QString model;
    };

    // How long one address is asked (10 s) before it is listed as not answering.
    static int askMs();
    static void setAskMsForTesting(int ms);

    explicit RememberedUnits(AdminUtilityWindow *window);
    ~RememberedUnits() override;

    // What the settings store holds, in the order the units were added.
    static QList<Entry> stored();
    static QString settingsKey();

    // Asks every remembered address once; those that do not answer stay listed.
    void askAll();
    // The remembered address of a listed unit (answering or not), or empty.
    QString addressOf(const VisibleDevice *device) const;
    void forget(const QString &address);
    // Asks a unit that did not answer again.
    void askAgain(const QString &address);
    RememberedUnitDevice *placeholder(const QString &address) const;

    // ProductFamily, for the placeholders in the device list: they cannot be opened.
    QString familyName() const override { return QStringLiteral("Remembered"); }
    void shutdown() override {}
    void start() override {}
    bool canClose() override { return true; }
    bool networkDeviceFound(const BonjourInfo &) override { return false; }
    bool networkDeviceLost(const BonjourInfo &) override { return false; }
    bool networkDeviceUpdated(const BonjourInfo &) override { return false; }
    void showDevice(VisibleDevice *, QWidget *) override {}
    void showControlApp(VisibleDevice *, QWidget *) override {}
    void updateFirmware(VisibleDevice *, QWidget *) override {}
    QString buildDetails() override { return QString(); }
    bool handleNativeEvent(void *) override { return false; }
    void addMenuItems(IMainWindowMenu *) override {}

signals:
    void changed();

private:
    void onDeviceAdded(VisibleDevice *device);
    void onAddedByAddress(const BonjourInfo &info);
    void remember(const Entry &entry);
    static void store(const QList<Entry> &entries);
    void ask(RememberedUnitDevice *device);

    AdminUtilityWindow *m_window;
    QPointer<DeviceList> m_list;
    std::vector<std::unique_ptr<RememberedUnitDevice>> m_placeholders;
};
