/*
 * Passes USB units from the notifier's callbacks to the family through two waiting lists that one
 * timer polls. An arriving unit waits in m_pending, owned here. onTimer hands it to the family
 * once it identifies itself or its ticks run out, and in the second case keeps a plain pointer in
 * m_settling for further polling. The timer stops at the first tick that leaves both lists empty.
 */
#include "usbconnectioncontroller.h"

#include "devicechangemessage.h"
#include "firmwareupdater.h"
#include "tessaryfamily.h"
#include "tessarynotifier.h"
#include "visibleusbtessary.h"

#include <QTimer>

using CVT::TessaryAPI::ITessary;

USBConnectionController::USBConnectionController(TessaryFamily *family)
    : QObject(family)
    , m_family(family)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &USBConnectionController::onTimer);
}

USBConnectionController::~USBConnectionController()
{
    // The notifier reports every unit still present as removed, which frees
    // the devices still pending.
    if (m_notifier)
        m_notifier->Release();
    m_notifier = nullptr;
    m_pending.clear();
    m_settling.clear();
}

bool USBConnectionController::isPolling() const
{
    return m_timer->isActive();
}

// Does nothing while a notifier is held. A failed Start gives the notifier back and clears the
// pointer, so a later call can try again.
void USBConnectionController::start()
{
    if (m_notifier)
        return;
    m_notifier = CVT::TessaryAPI::CreateTessaryNotifier(&FirmwareUpdater::createTessaryAPI);
    if (!m_notifier)
        return; // another part of the program holds the process's notifier
    if (!m_notifier->Start(onDeviceArrived, this, onDeviceRemoved, this, m_family->nativeWindowHandle())) {
        m_notifier->Release();
        m_notifier = nullptr;
    }
}

bool USBConnectionController::handleNativeEvent(const CVT::USB::DeviceChangeMessage *message)
{
    if (!m_notifier || !message)
        return false;
    return m_notifier->HandleDeviceChange(message->event, message->broadcast);
}

void USBConnectionController::onDeviceArrived(ITessary *device, void *controller)
{
    static_cast<USBConnectionController *>(controller)->deviceArrived(device);
}

void USBConnectionController::onDeviceRemoved(ITessary *device, void *controller)
{
    static_cast<USBConnectionController *>(controller)->deviceRemoved(device);
}

void USBConnectionController::deviceArrived(ITessary *device)
{
    m_pending.push_back({std::make_unique<VisibleUSBTessary>(device), PendingTicks});
    if (!m_timer->isActive())
        m_timer->start();
}

void USBConnectionController::deviceRemoved(ITessary *device)
{
    // The family does not know a pending unit yet, so erasing the entry, which deletes the device,
    // is enough.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->device->device() == device) {
            m_pending.erase(it);
            return;
        }
    }
    // The family owns a settling unit: its entry goes first, so that no later tick polls a removed
    // device, and the family is still told below.
    for (int i = 0; i < m_settling.size(); ++i) {
        if (m_settling.at(i).device->device() == device) {
            m_settling.removeAt(i);
            break;
        }
    }
    if (VisibleUSBTessary *shown = m_family->findUsbDevice(device))
        m_family->removeDevice(shown);
}

void USBConnectionController::onTimer()
{
    // Settling units go before pending ones, so a unit moved over in this tick is not polled
    // twice.
    for (int i = 0; i < m_settling.size();) {
        Settling &entry = m_settling[i];
        if (entry.ticks > 0)
            --entry.ticks;
        const bool identified = entry.device->isIdentified() || entry.device->identify();
        if (!identified && entry.ticks > 0) {
            ++i;
            continue;
        }
        VisibleUSBTessary *device = entry.device;
        if (!identified)
            device->giveUpIdentify();
        m_settling.removeAt(i);
        m_family->usbDeviceChanged(device);
    }
    for (size_t i = 0; i < m_pending.size();) {
        Pending &entry = m_pending[i];
        // Counting down before the poll gives the last tick its try too: from 5, the fifth poll
        // runs at 0 and the unit is shown whatever the result.
        if (entry.ticks > 0)
            --entry.ticks;
        const bool identified = entry.device->identify();
        if (!identified && entry.ticks > 0) {
            ++i;
            continue;
        }
        // The family owns it from here on.
        VisibleUSBTessary *device = entry.device.release();
        // The entry's owner is already empty, so erasing it leaves the device alive.
        m_pending.erase(m_pending.begin() + std::ptrdiff_t(i));
        if (!identified)
            m_settling.append({device, SettlingTicks});
        m_family->addUsbDevice(device);
    }
    if (m_pending.empty() && m_settling.isEmpty())
        m_timer->stop();
}
