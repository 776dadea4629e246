#pragma once
// A unit's XMEGA microcontroller on USB: its vendor requests on the claimed
// vendor interface (register pages, bootloader state, restart, memory
// sessions) and bulk OUT writes of memory contents. Reference counted; every
// operation is true when all its transfers succeeded. No lock is taken: each
// request is one transfer, and register reads may run beside a memory write
// on another thread.

#include "xmegastructs.h"

#include <atomic>
#include <cstdint>

namespace CVT {
namespace USB {
class IUSBDevice;
class IUSBInterface;
} // namespace USB
} // namespace CVT

class XmegaUSBDevice {
public:
    enum Request : uint8_t {
        RequestBootloaderFlag = 0x10,
        RequestRestartApplication = 0x12,
        RequestEepromStatus = 0x30,
        RequestOpenSession = 0x31,
        RequestCloseSession = 0x32,
        RequestSelectChip = 0x34,
        RequestGeometry = 0x35,
        RequestStartErase = 0x37,
        RequestEraseStatus = 0x38,
        RequestStartWrite = 0x39,
        RequestSelectPage = 0x50,
        RequestWriteRegisters = 0x52,
        RequestReadRegisters = 0x53,
    };
    static constexpr uint8_t RequestTypeIn = 0xC1;  // vendor, interface, device to host
    static constexpr uint8_t RequestTypeOut = 0x41; // vendor, interface, host to device
    static constexpr uint32_t NoPage = 0xFFFFFFFF;
    static constexpr uint32_t MaxChunkBytes = 0x8000;

    class ProgressCallback {
    public:
        virtual void Report(uint32_t done, uint32_t total) = 0;

    protected:
        virtual ~ProgressCallback() = default;
    };

    // Opens the unit on a transport device; null when it is not a usable unit.
    static XmegaUSBDevice *Create(CVT::USB::IUSBDevice *device);

    int32_t AddRef() { return ++m_refcount; }
    int32_t Release();

    CVT::USB::IUSBDevice *device() const { return m_device; }
    uint8_t interfaceNumber() const { return m_interfaceNumber; }
    uint8_t bulkOutEndpoint() const { return m_bulkOutEndpoint; }
    uint16_t bulkOutPacketSize() const { return m_bulkOutPacketSize; }
    uint8_t bulkInEndpoint() const { return m_bulkInEndpoint; }
    uint16_t bulkInPacketSize() const { return m_bulkInPacketSize; }
    bool hasBulkOut() const { return m_bulkOutEndpoint != m_noEndpoint; }

    bool readRegisters(uint32_t address, uint32_t count, uint8_t *data);
    bool writeRegisters(uint32_t address, uint32_t count, const uint8_t *data);
    bool IsBootloaderRunning(bool *running);
    bool RestartApplication();
    // A session left open is closed first; its flag is polled every
    // SessionPollMs for at most closeWaitMs, then the start fails.
    static constexpr int SessionPollMs = 10;
    static constexpr int DefaultSessionCloseWaitMs = 5000;
    bool StartEepromSession(int closeWaitMs = DefaultSessionCloseWaitMs);
    bool EndEepromSession();
    bool SelectEepromChip(uint16_t chip);
    bool GetEepromGeometry(EepromGeometry *geometry);
    bool StartErase(uint32_t firstSector, uint32_t sectorCount);
    bool GetEraseStatus(EraseStatus *status);
    bool WriteEeprom(uint32_t firstPage, const uint8_t *data, uint32_t size, ProgressCallback *progress);
    bool IsWriteBusy(bool *busy);
    bool GetEepromStatus(EepromStatus *status);

    // The transfer unit and chunk size WriteEeprom uses for a page size and
    // packet size; false for a geometry it must refuse.
    static bool chunkSizeFor(uint32_t pageSize, uint32_t packetSize, uint32_t *unit, uint32_t *chunk);

private:
    explicit XmegaUSBDevice(CVT::USB::IUSBDevice *device);
    ~XmegaUSBDevice();
    bool open();
    bool vendorRequest(uint8_t requestType, uint8_t request, uint16_t value, void *data, uint16_t length);
    bool vendorIn(uint8_t request, uint16_t value, void *data, uint16_t length);
    bool vendorOut(uint8_t request, uint16_t value, const void *data, uint16_t length);
    bool selectPage(uint32_t page);
    // Cut at page boundaries and at the most one control transfer carries.
    bool transferRegisters(uint32_t address, uint32_t count, uint8_t *data, bool toUnit);
    bool writeBulk(const uint8_t *data, uint32_t length, uint32_t timeoutMs);

    std::atomic<int32_t> m_refcount{1};
    CVT::USB::IUSBDevice *m_device;
    CVT::USB::IUSBInterface *m_interface = nullptr;
    uint8_t m_interfaceNumber = 0;
    uint8_t m_noEndpoint = 0;
    uint8_t m_bulkOutEndpoint = 0;
    uint16_t m_bulkOutPacketSize = 0;
    uint8_t m_bulkInEndpoint = 0;
    uint16_t m_bulkInPacketSize = 0;
    std::atomic<uint32_t> m_currentPage{NoPage};
};
