#pragma once
// The emulated USB bus: a umockdev testbed (fake /sys and /dev) on which
// emulated units are plugged and unplugged. Every process that must see the
// units, this one included, runs with the umockdev preload; the bus must
// exist before anyone starts libusb.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace Sim {

class SimUsbUnit;
struct UsbUnitOptions;

class UsbBus : public QObject {
    Q_OBJECT
public:
    static constexpr const char *PreloadLibrary = "libumockdev-preload.so.0";

    // Whether this process runs under the preload (decided by LD_PRELOAD).
    static bool preloadActive();
    // The environment a program needs to see the units: LD_PRELOAD and the testbed.
    QStringList environment() const;

    // `fifoNodes`: device nodes that wake their reader only when a transfer
    // completed (near-zero idle CPU); false keeps umockdev's plain files.
    explicit UsbBus(bool fifoNodes = true, QObject *parent = nullptr);
    ~UsbBus() override;

    // False with a sentence when the emulation cannot run here.
    bool start(QString *error);
    QString rootDirectory() const;

    // A unit of the bus, not yet plugged in; the bus owns it.
    SimUsbUnit *addUnit(const UsbUnitOptions &options);
    const std::vector<std::unique_ptr<SimUsbUnit>> &units() const { return m_units; }

    UMockdevTestbed *testbed() const { return m_testbed; }
    bool fifoNodes() const { return m_fifoNodes; }
    // For units plugged in from now on.
    void setFifoNodes(bool fifo) { m_fifoNodes = fifo; }
    // Device numbers and ports are handed out once, as the kernel does.
    int nextDeviceNumber() { return m_nextDevice++; }

signals:
    void unitPlugged(Sim::SimUsbUnit *unit);
    void unitUnplugged(Sim::SimUsbUnit *unit);

private:
    UMockdevTestbed *m_testbed = nullptr;
    bool m_fifoNodes;
    int m_nextDevice = 2;
    std::vector<std::unique_ptr<SimUsbUnit>> m_units;
};

} // namespace Sim
