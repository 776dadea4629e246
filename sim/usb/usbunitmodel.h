#pragma once
// What an emulated unit on USB keeps and how it answers: its descriptors,
// its register map, its bootloader flag and its memory programming engine.
// It refuses (stalls) whatever a unit would not take: unknown requests,
// wrong directions and lengths, writes to read-only registers, requests
// outside a session, data past the end of a memory. Safe to call from the
// emulation's thread and the owner's thread at once.

#include "usbunitoptions.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace Sim {

struct UsbAnswer {
    enum Kind { Data, Stall, NoAnswer, Unplug };
    Kind kind = Data;
    QByteArray data; // what an IN request returns (at most wLength bytes)
};

class UsbUnitModel {
public:
    static constexpr uint8_t InterfaceNumber = 0;
    static constexpr uint8_t BulkOutAddress = 0x01;
    static constexpr uint8_t BulkInAddress = 0x82;
    static constexpr uint8_t InterruptInAddress = 0x81;   // with extra endpoints only
    static constexpr uint8_t SecondBulkOutAddress = 0x03; // with extra endpoints only; takes no data
    static constexpr uint16_t PacketSize = 64;
    static constexpr uint32_t RegisterPageBytes = 0x100; // page 0: the register map
    static constexpr uint32_t ScratchPage = 1;           // page 1: 64 KiB of plain memory
    static constexpr int NameRegister = 0x50;
    static constexpr int NameBytes = 64;
    static constexpr int ConfigurationRegisters = 0xD2; // 0xD2..0xDA
    static constexpr int FirmwareRecordBytes = 72;

    struct Chip {
        uint64_t capacity;
        uint32_t sectorSize;
        uint32_t pageSize;
        std::map<uint64_t, QByteArray> pages; // written pages by number; absent ones read 0xFF
    };

    explicit UsbUnitModel(const UsbUnitOptions &options);

    const UsbUnitOptions &options() const { return m_options; }
    QByteArray deviceDescriptor() const;
    QByteArray configurationDescriptor() const;
    // The descriptors file of sysfs: device then configuration.
    QByteArray sysfsDescriptors() const { return deviceDescriptor() + configurationDescriptor(); }

    // One control request: the 8-byte setup packet and, for OUT, its data.
    UsbAnswer control(const uint8_t setup[8], const uint8_t *data, int length);
    // Memory contents on the bulk OUT endpoint; a zero length ends a transfer.
    UsbAnswer bulkOut(const uint8_t *data, int length);
    bool knownEndpoint(uint8_t address) const;

    void setFaults(const UsbFaults &faults);
    UsbFaults faults() const;

    // For tests and the shared network state.
    QByteArray registers(uint32_t address, int count) const;
    void setRegisters(uint32_t address, const QByteArray &bytes);
    void setFirmwareRecord(const QByteArray &record); // 72 bytes; the state register reads 'H'
    QByteArray memory(uint16_t chip, uint32_t offset, uint32_t length) const;
    bool bootloaderRunning() const;
    // Set once a restart was answered; the unit then leaves the bus and comes back.
    bool takeRestartPending();
    bool sessionOpen() const;
    int restarts() const;
    // "C1 53 0000 6" per vendor request (type, request, value, length); "BULK n" per bulk OUT.
    QStringList requestLog() const;
    void clearRequestLog();

    // Called (from the emulation's thread) after a USB write changed registers
    // the network side shares (the name, the configuration registers).
    void setSharedWriteListener(std::function<void(uint32_t address, int count)> listener);

private:
    UsbAnswer vendor(uint8_t type, uint8_t request, uint16_t value, uint16_t index, uint16_t length,
                     const uint8_t *data);
    UsbAnswer standard(uint8_t type, uint8_t request, uint16_t value, uint16_t index, uint16_t length);
    UsbAnswer readRegisterRange(uint16_t offset, uint16_t length);
    UsbAnswer writeRegisterRange(uint16_t offset, const uint8_t *data, uint16_t length, bool &shared);
    QByteArray eepromStatusBytes();
    QByteArray eraseStatusBytes();
    QByteArray stringDescriptor(uint8_t index) const;
    static bool writable(int address);
    static QByteArray readChip(const Chip &chip, uint32_t offset, uint32_t length);
    void takeWrittenRecord(const Chip &chip);
    // Whether a fault naming this request fires now (after fault-after passes).
    bool faultArmed(int request);

    UsbUnitOptions m_options;
    mutable std::mutex m_mutex;
    std::array<uint8_t, RegisterPageBytes> m_registers{};
    std::vector<uint8_t> m_scratch;
    uint32_t m_page = 0;
    QByteArray m_firmwareRecord;
    int m_readyReadsLeft = 0;
    bool m_mailboxPending = false; // an index written, its answer held back
    uint8_t m_mailboxAnswer[2] = {0, 0};
    int m_mailboxLagLeft = 0;
    bool m_bootloader = false;
    int m_restarts = 0;
    bool m_restartPending = false;
    // Memory engine.
    std::vector<Chip> m_chips;
    bool m_session = false;
    bool m_sessionStuck = false; // stuck-session: a closed session still reads open
    int m_chip = -1;
    bool m_writing = false;
    uint64_t m_writeCursor = 0;
    uint64_t m_writeStart = 0;
    int m_writeBusyLeft = 0;
    uint32_t m_eraseFirst = 0, m_eraseCount = 0, m_eraseDone = 0;
    int m_eraseBusyLeft = 0;
    int m_faultPasses = 0;
    QStringList m_log;
    std::function<void(uint32_t, int)> m_sharedWrite;
};

} // namespace Sim
