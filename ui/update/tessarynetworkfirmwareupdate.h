#pragma once

#include "firmwareupdatedialog.h"
#include "networkfirmwareupdateflow.h"

#include <QObject>
#include <QPointer>
#include <QString>

class UnitRestartWatch;
class VisibleNetworkFirmwareUpdater;
class QWidget;

// The update of a unit on the network, started from its card: progress at
// once, then the restart, followed until the unit answers again with the new
// versions. Only a unit that came back counts as updated; one that does not
// within the wait ends in the failure state. "Done" ends the flow.
class TessaryNetworkFirmwareUpdate : public NetworkFirmwareUpdateFlow {
    Q_OBJECT
public:
    TessaryNetworkFirmwareUpdate(QWidget *window, int productId, const QString &ipAddress);
    ~TessaryNetworkFirmwareUpdate() override;
    void setPackageFile(const QString &file) override { m_packageFile = file; }

    FirmwareUpdateDialog *dialog() const { return m_dialog; }
    VisibleNetworkFirmwareUpdater *updater() const { return m_updater; }
    bool succeeded() const { return m_succeeded; }

    // How long a restarting unit may take to answer again; tests shorten it.
    static void setRestartWaitMs(int ms);
    // Whether the window may close now: without an update under way (USB or
    // network), yes; otherwise the user is asked first.
    static bool mayCloseWindow(QWidget *window);

public slots:
    void start() override;
    void onFirmwareUpdated(int status);
    void onFirmwareUpdateCloseClicked();

signals:
    void newVersionsSignal(QString firmwareVersions, QString releaseVersions);

private slots:
    void onUnitBack();
    void onUnitLost();

private:
    void release();

    int m_productId;
    QString m_ipAddress;
    QString m_packageFile;
    QPointer<QWidget> m_window;
    VisibleNetworkFirmwareUpdater *m_updater = nullptr;
    QPointer<FirmwareUpdateDialog> m_dialog; // a child of the window, which may go first
    UnitRestartWatch *m_watch = nullptr;
    bool m_succeeded = false;
};
