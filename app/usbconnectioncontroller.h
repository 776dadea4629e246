#pragma once
// Brings units attached by USB into the family: owns the process's notifier,
// wraps every arriving unit in a visible device and polls it every 200 ms
// until it identifies itself. A unit that is slow to do so is shown after one
// second under its placeholder name and announced again once it identifies
// itself, or after twenty more seconds under a generic name.

#include <QList>
#include <QObject>
#include <memory>
#include <vector>

class QTimer;
class TessaryFamily;
class VisibleUSBTessary;

namespace CVT {
namespace TessaryAPI {
class ITessary;
class ITessaryNotifier;
} // namespace TessaryAPI
namespace USB {
struct DeviceChangeMessage;
}
} // namespace CVT

class USBConnectionController : public QObject {
    Q_OBJECT

public:
    static constexpr int TickMs = 200;
    static constexpr int PendingTicks = 5;
    static constexpr int SettlingTicks = 100;

    explicit USBConnectionController(TessaryFamily *family);
    ~USBConnectionController() override;

    virtual void start();
    virtual bool handleNativeEvent(const CVT::USB::DeviceChangeMessage *message);

    int pendingCount() const { return int(m_pending.size()); }
    int settlingCount() const { return m_settling.size(); }
    bool isPolling() const;

private slots:
    void onTimer();

private:
    // A unit not shown yet, owned here until the family takes it.
    struct Pending {
        std::unique_ptr<VisibleUSBTessary> device;
        int ticks;
    };
    // A unit shown (owned by the family) that has not identified itself yet.
    struct Settling {
        VisibleUSBTessary *device;
        int ticks;
    };

    static void onDeviceArrived(CVT::TessaryAPI::ITessary *device, void *controller);
    static void onDeviceRemoved(CVT::TessaryAPI::ITessary *device, void *controller);
    void deviceArrived(CVT::TessaryAPI::ITessary *device);
    void deviceRemoved(CVT::TessaryAPI::ITessary *device);

    TessaryFamily *m_family;
    CVT::TessaryAPI::ITessaryNotifier *m_notifier = nullptr;
    std::vector<Pending> m_pending;
    QList<Settling> m_settling;
    QTimer *m_timer;
};
