#pragma once
// The USB unit's firmware updater as the update flows see it: whether the
// unit carries the package's firmware, and the update on its worker thread,
// reported back on the GUI thread (0 success, 1 failure).

#include "devicefirmwareupdater.h"

#include <QMetaObject>
#include <memory>

class FirmwareUpdater;

namespace CVT {
namespace TessaryAPI {
class ITessary;
}
} // namespace CVT

class VisibleUSBFirmwareUpdater : public DeviceFirmwareUpdater {
    Q_OBJECT
public:
    explicit VisibleUSBFirmwareUpdater(CVT::TessaryAPI::ITessary *device, QObject *parent = nullptr);
    // Waits for an update in progress to end.
    ~VisibleUSBFirmwareUpdater() override;

    bool firmwareIsCurrent() override;
    void startUpdate() override;
    // Tells a flow still listening that the update failed (the unit went),
    // then deletes this object (once its worker has ended, when it runs).
    void deviceGone();

    FirmwareUpdater *worker() const { return m_updater.get(); }

public slots:
    void onFirmwareUpdateCompletion(int status);
    void firmwareUpdateProgress_fl(float fraction);

private:
    void disconnectWorker();

    CVT::TessaryAPI::ITessary *m_device;
    std::unique_ptr<FirmwareUpdater> m_updater;
    QMetaObject::Connection m_progress;
    QMetaObject::Connection m_completion;
    bool m_updating = false; // started, and its end not yet reported
};
