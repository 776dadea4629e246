#pragma once
// The worker thread of a USB unit's firmware update: reads the model's full
// package, checks it, and programs it through the unit's device API, telling
// its progress and its end by signals that reach the GUI thread queued.
// Completion codes: 0 programmed, 1 no package for this product, 3 the
// package was refused or programming failed.

#include "firmwareverdict.h"
#include "itessary.h"
#include <memory>

#include <QByteArray>
#include <QMutex>
#include <QThread>

#include <atomic>

struct FirmwareInfoRecord;
class TessaryXmegaLoaderCallbacks;
class TessaryAPIXmegaFirmware;
class TessaryXmegaFirmware;
class XmegaUSBDevice;

class FirmwareUpdater : public QThread {
    Q_OBJECT
public:
    explicit FirmwareUpdater(QObject *parent = nullptr);
    // Waits for a run in progress to end before the device goes.
    ~FirmwareUpdater() override;

    // Takes one reference on the first device given; later calls do nothing.
    void setDevice(CVT::TessaryAPI::ITessary *device);
    int productId() const { return m_productId; }

    // Whether the unit's information record names exactly the package's
    // images; false when the answer could not be read.
    bool isFirmwareCurrent(bool *current);
    // The unit's firmware record against the model's package (FirmwareVersions);
    // Unknown when the unit keeps no record or it cannot be read.
    FirmwareVerdict firmwareVerdict();
    FirmwareVerdict verdictOf(const FirmwareInfoRecord &record) const;

    // Why the package would not be programmed into this unit; empty when it
    // may. Nothing is sent to the unit for this.
    static QString packageProblem(TessaryXmegaFirmware &package, int productId);
    // The last run's status text (the loader's, or the package's problem).
    QByteArray lastStatus() const;
    // The last run refused the package before anything reached the unit.
    bool lastRunRefusedPackage() const { return m_refused; }

    // The staged loader for the device API's LoadFirmware: forwards the
    // loader's percentage to the delegate and keeps its last status text for
    // the calling thread's lastLoaderStatus().
    static bool loadWithStagedLoader(XmegaUSBDevice *unit, TessaryAPIXmegaFirmware &package,
                                     CVT::TessaryAPI::ITessary::XmegaLoadingDelegate *delegate);
    static QByteArray lastLoaderStatus();

signals:
    void firmwareProgress(float fraction);
    void firmwareUpdated(int status);

protected:
    void run() override;

private:
    friend class TessaryXmegaLoaderCallbacks;
    void setLastStatus(const QByteArray &text);

    CVT::TessaryAPI::ITessary *m_device = nullptr;
    std::unique_ptr<TessaryXmegaLoaderCallbacks> m_callbacks;
    int m_productId = 0;
    mutable QMutex m_statusLock;
    QByteArray m_lastStatus;
    std::atomic<bool> m_refused{false};
};
