#pragma once
// One unit reachable both ways: a USB unit whose name and configuration
// registers are the network unit's state. A USB write changes that state by
// the network unit's own rules and is reported to its clients; a change
// accepted on the network shows in the registers.

#include <QObject>

namespace Sim {

class SimUnit;
class SimUsbUnit;

class UsbNetworkLink : public QObject {
    Q_OBJECT
public:
    // Both must outlive the link; it lives on the network unit's thread.
    UsbNetworkLink(SimUsbUnit &usb, SimUnit &network, QObject *parent = nullptr);
    ~UsbNetworkLink() override;

    // The registers as the network state says.
    void copyNetworkToRegisters();

private:
    void copyRegistersToNetwork();

    SimUsbUnit &m_usb;
    SimUnit &m_network;
};

} // namespace Sim
