/*
 * Keeps the name and configuration registers of a USB unit in step with the state of a network
 * unit. The network state fills the registers at construction and again after an accepted network
 * block. A shared register write on the USB side is announced on the emulation's thread, queued to
 * this object's thread, and there read back from the registers and applied to the state as a
 * client's block. Setting registers from here does not call the write listener, so a copy never
 * comes back as a USB change.
 */
#include "usbnetworklink.h"

#include "keywordtable.h"
#include "simunit.h"
#include "simusbunit.h"

#include <QMetaObject>

namespace Sim {

namespace {

// The connection id the network state sees for changes made over USB.
constexpr int UsbClientId = 1 << 30;

constexpr int FormatBits = 0xD2, LayoutRegister = 0xD3, AudioMeters = 0xD5, Widescreen = 0xD6, Border = 0xD7,
              Labels = 0xD8, SdiTally = 0xD9, Solo = 0xDA;
constexpr uint8_t Bit5994 = 0x08, BitProgressive = 0x10;

// The output format is this base plus a number from 0 to 3: 1 for Bit5994, 2 for BitProgressive.
// Base plus 3 thus sets both bits, 0x18.
int formatBase(int inputs)
{
    return inputs == 4 ? Patchora::Format1080i50 : Patchora::Format50i;
}

} // namespace

UsbNetworkLink::UsbNetworkLink(SimUsbUnit &usb, SimUnit &network, QObject *parent)
    : QObject(parent)
    , m_usb(usb)
    , m_network(network)
{
    copyNetworkToRegisters();
    // Called on the emulation's thread: only hand the news over.
    m_usb.model().setSharedWriteListener([this](uint32_t, int) {
        QMetaObject::invokeMethod(
            this, [this] { copyRegistersToNetwork(); }, Qt::QueuedConnection);
    });
    connect(&m_network, &SimUnit::blockAnswered, this, [this](int, const QByteArray &, bool accepted) {
        if (accepted)
            copyNetworkToRegisters();
    });
}

UsbNetworkLink::~UsbNetworkLink()
{
    // Setting the listener takes the model's mutex, which is also held while a listener runs, so
    // after this line no call can reach the dying link.
    m_usb.model().setSharedWriteListener(nullptr);
}

void UsbNetworkLink::copyNetworkToRegisters()
{
    UsbUnitModel &model = m_usb.model();
    const UnitState &state = m_network.state();
    QByteArray name = state.friendlyName().left(UsbUnitModel::NameBytes - 1);
    name.append(QByteArray(UsbUnitModel::NameBytes - name.size(), '\0'));
    model.setRegisters(UsbUnitModel::NameRegister, name);
    const Patchora::Configuration &c = state.configuration();
    // Only the two format bits are replaced; the rest of this register keeps what it held.
    QByteArray bits = model.registers(FormatBits, 1);
    const int number = c.outputFormat - formatBase(m_usb.model().options().inputs);
    uint8_t b = uint8_t(bits.isEmpty() ? 0 : bits[0]) & ~(Bit5994 | BitProgressive);
    if (number & 1)
        b |= Bit5994;
    if (number & 2)
        b |= BitProgressive;
    model.setRegisters(FormatBits, QByteArray(1, char(b)));
    model.setRegisters(LayoutRegister, QByteArray(1, char(c.layout)));
    const char flags[] = {char(c.displayAudioMeters), char(c.widescreenSD),    char(c.displayBorder),
                          char(c.displayLabels),      char(c.displaySdiTally), char(c.soloEnabled)};
    model.setRegisters(AudioMeters, QByteArray(flags, sizeof flags));
}

void UsbNetworkLink::copyRegistersToNetwork()
{
    const UsbUnitModel &model = m_usb.model();
    UnitChanges changes;
    const QByteArray nameBytes = model.registers(UsbUnitModel::NameRegister, UsbUnitModel::NameBytes);
    const QByteArray name = nameBytes.left(nameBytes.indexOf('\0') < 0 ? nameBytes.size() : nameBytes.indexOf('\0'));
    if (!name.isEmpty()) {
        UnitBlock device;
        device.type = Patchora::Protocol::DeviceBlock;
        device.lines = 1;
        device.friendlyName = name;
        const UnitAnswer a = m_network.state().apply(device, UsbClientId);
        changes.name = a.accepted && a.changes.name;
    }
    // Nine registers, 0xD2 to 0xDA, in one locked read, so they belong to the same moment; at()
    // takes a register's address.
    const QByteArray r = model.registers(FormatBits, Solo - FormatBits + 1);
    const auto at = [&](int address) { return uint8_t(r[address - FormatBits]); };
    UnitBlock config;
    config.type = Patchora::Protocol::ConfigurationBlock;
    config.lines = 1;
    const int number = ((at(FormatBits) & Bit5994) ? 1 : 0) + ((at(FormatBits) & BitProgressive) ? 2 : 0);
    config.config.outputFormat = Patchora::OutputFormat(formatBase(model.options().inputs) + number);
    config.flags = Patchora::OutputFormatFlag | Patchora::SoloFlag | Patchora::WidescreenFlag | Patchora::BorderFlag
                   | Patchora::LabelsFlag | Patchora::AudioMetersFlag | Patchora::SdiTallyFlag;
    // A layout number out of range is not passed on; without LayoutFlag the other settings are
    // still sent.
    if (at(LayoutRegister) <= Patchora::Layout4x4) {
        config.config.layout = Patchora::LayoutId(at(LayoutRegister));
        config.flags |= Patchora::LayoutFlag;
    }
    config.config.soloEnabled = at(Solo) != 0;
    config.config.widescreenSD = at(Widescreen) != 0;
    config.config.displayBorder = at(Border) != 0;
    config.config.displayLabels = at(Labels) != 0;
    config.config.displayAudioMeters = at(AudioMeters) != 0;
    config.config.displaySdiTally = at(SdiTally) != 0;
    const UnitAnswer a = m_network.state().apply(config, UsbClientId);
    changes.configuration = a.accepted && a.changes.configuration;
    // Name and configuration changes share one broadcast, and a write that changed nothing causes
    // none.
    if (changes.any()) {
        m_network.broadcast(changes);
        m_network.saveState();
    }
}

} // namespace Sim
