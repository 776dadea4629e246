#include "xmegausbdevice.h"

#include "bytewriter.h"
#include "iusbdevice.h"
#include "iusbinterface.h"
#include "iusbinterfaceiterator.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

using namespace CVT::USB;

namespace {

constexpr uint32_t RequestTimeoutMs = 1000;
constexpr uint32_t ChunkTimeoutMs = 7000;
constexpr uint32_t FinalPacketTimeoutMs = 5000;
// A register address is split in two: the upper 16 bits are the page, the lower 16 bits the offset
// sent as the request's value.
constexpr uint32_t PageBytes = 0x10000;
// Linux's usbfs takes at most 4096 data bytes in one control transfer (and
// wLength has only 16 bits): longer register ranges go as several transfers.
constexpr uint32_t MaxTransferBytes = 4096;

// The unit's vendor-specific interface.
const uint8_t vendorInterfaceSelector[8] = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF};

} // namespace

XmegaUSBDevice::XmegaUSBDevice(IUSBDevice *device) : m_device(device)
{
    m_device->AddRef();
}

// Also cleans up after an open() that stopped midway, when m_interface may still be null. The
// interface is given back before the device under it is closed.
XmegaUSBDevice::~XmegaUSBDevice()
{
    if (m_interface) {
        m_interface->Unclaim();
        m_interface->Release();
    }
    m_device->Close();
    m_device->Release();
}

int32_t XmegaUSBDevice::Release()
{
    const int32_t left = --m_refcount;
    if (left == 0)
        delete this;
    return left;
}

// Null for a null device, when memory runs out or when open() fails; what open() had already taken
// is then given back through Release().
XmegaUSBDevice *XmegaUSBDevice::Create(IUSBDevice *device)
{
    if (!device)
        return nullptr;
    auto *unit = new (std::nothrow) XmegaUSBDevice(device);
    if (!unit)
        return nullptr;
    if (!unit->open()) {
        unit->Release();
        return nullptr;
    }
    return unit;
}

bool XmegaUSBDevice::open()
{
    if (m_device->Open() != 0)
        return false;
    uint8_t configurations = 0;
    if (m_device->GetConfigurationCount(&configurations) != 0 || configurations == 0)
        return false;
    if (m_device->SelectConfiguration(0) != 0)
        return false;
    IUSBInterfaceIterator *iterator = nullptr;
    if (m_device->GetInterfaces(vendorInterfaceSelector, &iterator) != 0 || !iterator)
        return false;
    IUSBInterface *interface = nullptr;
    const bool found = iterator->Next(&interface);
    iterator->Release();
    if (!found)
        return false;
    if (interface->Claim() != 0) {
        interface->Release();
        return false;
    }
    // Kept only once the claim has succeeded, because the destructor unclaims whatever is stored
    // here.
    m_interface = interface;
    uint8_t endpoints = 0;
    if (m_interface->GetInterfaceNumber(&m_interfaceNumber) != 0 || m_interface->GetEndpointCount(&endpoints) != 0)
        return false;
    // One past the last endpoint number stands for "no pipe": with 2 endpoints it is 3, which no
    // endpoint of the interface has.
    m_noEndpoint = uint8_t(endpoints + 1);
    m_bulkOutEndpoint = m_bulkInEndpoint = m_noEndpoint;
    // The test against 0 ends the loop when the 8-bit number wraps after 255; with 255 endpoints
    // the first condition alone would always hold.
    for (uint8_t number = 1; number <= endpoints && number != 0; ++number) {
        EndpointInfo info;
        if (m_interface->GetEndpointInfo(number, &info) != 0)
            return false;
        if (info.type != EndpointTypeBulk)
            continue;
        if (m_interface->PrepareEndpoint(number) != 0)
            return false;
        // The first bulk endpoint in each direction is used; further ones are prepared but not
        // kept.
        if (info.direction == 0 && m_bulkOutEndpoint == m_noEndpoint) {
            m_bulkOutEndpoint = number;
            m_bulkOutPacketSize = info.maxPacketSize;
        } else if (info.direction == 1 && m_bulkInEndpoint == m_noEndpoint) {
            m_bulkInEndpoint = number;
            m_bulkInPacketSize = info.maxPacketSize;
        }
    }
    bool bootloader = false;
    // Asked only now because the request carries m_interfaceNumber, which was read above.
    if (!IsBootloaderRunning(&bootloader))
        return false;
    // A unit in its bootloader is taken as it is; its application needs both bulk pipes.
    return bootloader || (m_bulkOutEndpoint != m_noEndpoint && m_bulkInEndpoint != m_noEndpoint);
}

// The interface number goes into the request's index, so open() must have read it before the first
// call. Commands without data pass null and length 0.
bool XmegaUSBDevice::vendorRequest(uint8_t requestType, uint8_t request, uint16_t value, void *data, uint16_t length)
{
    ControlRequest r;
    r.requestType = requestType;
    r.request = request;
    r.value = value;
    r.index = m_interfaceNumber;
    r.length = length;
    r.data = data;
    r.timeout1Ms = r.timeout2Ms = RequestTimeoutMs;
    return m_device->ControlTransfer(&r) == 0;
}

bool XmegaUSBDevice::vendorIn(uint8_t request, uint16_t value, void *data, uint16_t length)
{
    return vendorRequest(RequestTypeIn, request, value, data, length);
}

bool XmegaUSBDevice::vendorOut(uint8_t request, uint16_t value, const void *data, uint16_t length)
{
    // Only read for a host-to-device transfer.
    return vendorRequest(RequestTypeOut, request, value, const_cast<void *>(data), length);
}

bool XmegaUSBDevice::selectPage(uint32_t page)
{
    // Repeated access within one page costs no extra request. The page is recorded only after the
    // unit has accepted it, so a failed selection is tried again next time.
    if (page == m_currentPage)
        return true;
    if (!vendorOut(RequestSelectPage, uint16_t(page), nullptr, 0))
        return false;
    m_currentPage = page;
    return true;
}

// Cuts a range at 4096 bytes and at page ends. Address 0x1FF00 with count 0x300 goes as 0x100
// bytes at offset 0xFF00 of page 1, then 0x200 bytes at offset 0 of page 2. A failure stops at
// once, and the pieces before it have already been transferred.
bool XmegaUSBDevice::transferRegisters(uint32_t address, uint32_t count, uint8_t *data, bool toUnit)
{
    if (count == 0)
        return true;
    if (!data)
        return false;
    uint32_t page = address >> 16;
    uint32_t offset = address & 0xFFFF;
    while (count > 0) {
        const uint32_t piece = std::min({count, PageBytes - offset, MaxTransferBytes});
        if (!selectPage(page))
            return false;
        const bool done = toUnit ? vendorOut(RequestWriteRegisters, uint16_t(offset), data, uint16_t(piece))
                                 : vendorIn(RequestReadRegisters, uint16_t(offset), data, uint16_t(piece));
        if (!done)
            return false;
        data += piece;
        count -= piece;
        offset += piece;
        // Without this step the room left in the page would be 0, the next piece would be empty
        // and the loop would never end.
        if (offset == PageBytes) {
            offset = 0;
            ++page;
        }
    }
    return true;
}

bool XmegaUSBDevice::readRegisters(uint32_t address, uint32_t count, uint8_t *data)
{
    return transferRegisters(address, count, data, false);
}

bool XmegaUSBDevice::writeRegisters(uint32_t address, uint32_t count, const uint8_t *data)
{
    // Only read: the data go to the unit.
    return transferRegisters(address, count, const_cast<uint8_t *>(data), true);
}

bool XmegaUSBDevice::IsBootloaderRunning(bool *running)
{
    uint8_t flag = 0;
    // On failure the caller's value stays untouched, so the return value must be checked first.
    if (!running || !vendorIn(RequestBootloaderFlag, 0, &flag, 1))
        return false;
    *running = flag != 0;
    return true;
}

bool XmegaUSBDevice::RestartApplication()
{
    if (!vendorOut(RequestRestartApplication, 0, nullptr, 0))
        return false;
    // The device is closed as soon as the unit accepts the restart, so this object should get no
    // more requests afterwards; after a refused request it stays open.
    m_device->Close();
    return true;
}

bool XmegaUSBDevice::GetEepromStatus(EepromStatus *status)
{
    uint8_t bytes[EepromStatus::Size];
    // A null target is refused before any request goes out, and parse() checks the size once more.
    return status && vendorIn(RequestEepromStatus, 0, bytes, sizeof bytes) && status->parse(bytes, sizeof bytes);
}

bool XmegaUSBDevice::StartEepromSession(int closeWaitMs)
{
    EepromStatus status;
    if (!GetEepromStatus(&status))
        return false;
    if (status.sessionOpen) {
        // A session left open by an earlier run is closed first. A unit whose
        // flag never clears must not hold the update (and a core) for ever.
        if (!EndEepromSession())
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(closeWaitMs);
        for (;;) {
            if (!GetEepromStatus(&status))
                return false;
            if (!status.sessionOpen)
                break;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(SessionPollMs));
        }
    }
    return vendorOut(RequestOpenSession, 0, nullptr, 0);
}

bool XmegaUSBDevice::EndEepromSession()
{
    return vendorOut(RequestCloseSession, 0, nullptr, 0);
}

bool XmegaUSBDevice::SelectEepromChip(uint16_t chip)
{
    return vendorOut(RequestSelectChip, chip, nullptr, 0);
}

bool XmegaUSBDevice::GetEepromGeometry(EepromGeometry *geometry)
{
    uint8_t bytes[EepromGeometry::Size];
    return geometry && vendorIn(RequestGeometry, 0, bytes, sizeof bytes) && geometry->parse(bytes, sizeof bytes);
}

bool XmegaUSBDevice::StartErase(uint32_t firstSector, uint32_t sectorCount)
{
    // Sector numbers, not byte addresses: the first sector, then the count, each as 4
    // little-endian bytes.
    uint8_t bytes[8];
    ByteOrder::storeU32le(bytes, firstSector);
    ByteOrder::storeU32le(bytes + 4, sectorCount);
    return vendorOut(RequestStartErase, 0, bytes, sizeof bytes);
}

bool XmegaUSBDevice::GetEraseStatus(EraseStatus *status)
{
    uint8_t bytes[EraseStatus::Size];
    return status && vendorIn(RequestEraseStatus, 0, bytes, sizeof bytes) && status->parse(bytes, sizeof bytes);
}

bool XmegaUSBDevice::IsWriteBusy(bool *busy)
{
    EepromStatus status;
    if (!busy || !GetEepromStatus(&status))
        return false;
    *busy = status.writeBusy;
    return true;
}

// Finds a transfer size that ends on both a page and a packet boundary. The page is rounded up to
// whole packets: page 256 with packet 512 gives unit 512, while page 528 gives 1024, which is no
// multiple of 528 and is refused. The chunk is the largest multiple of the unit within
// MaxChunkBytes.
bool XmegaUSBDevice::chunkSizeFor(uint32_t pageSize, uint32_t packetSize, uint32_t *unit, uint32_t *chunk)
{
    if (pageSize == 0 || packetSize == 0)
        return false;
    // Summed in 64 bits, as a page size near the 32-bit limit would wrap.
    const uint64_t rounded = (uint64_t(pageSize) + packetSize - 1) / packetSize * packetSize;
    // A unit larger than a chunk would make the chunk size 0.
    if (rounded % pageSize != 0 || rounded > MaxChunkBytes)
        return false;
    *unit = uint32_t(rounded);
    *chunk = MaxChunkBytes / *unit * *unit;
    return true;
}

bool XmegaUSBDevice::writeBulk(const uint8_t *data, uint32_t length, uint32_t timeoutMs)
{
    // Null data with length 0 sends a zero-length packet.
    return m_interface && m_interface->WritePipe(m_bulkOutEndpoint, data, length, timeoutMs, timeoutMs) == 0;
}

// Sends the data to the selected memory from page firstPage on, in chunks over the bulk pipe. The
// start request must come before the first bulk data, and the page size is read from the unit
// because it decides the chunk size. A failure returns at once, with earlier chunks already sent.
bool XmegaUSBDevice::WriteEeprom(uint32_t firstPage, const uint8_t *data, uint32_t size, ProgressCallback *progress)
{
    if (size == 0 || !data)
        return false;
    uint8_t first[4];
    ByteOrder::storeU32le(first, firstPage);
    if (!vendorOut(RequestStartWrite, 0, first, sizeof first))
        return false;
    EepromGeometry geometry;
    if (!GetEepromGeometry(&geometry))
        return false;
    const uint32_t packet = m_bulkOutPacketSize;
    uint32_t unit = 0, chunk = 0;
    if (!chunkSizeFor(geometry.pageSize, packet, &unit, &chunk))
        return false;
    // Rounded up: with a chunk of 65536, 150000 bytes make 3 chunks of 65536, 65536 and 18928.
    const uint32_t chunks = uint32_t((uint64_t(size) + chunk - 1) / chunk);
    for (uint32_t k = 0; k < chunks; ++k) {
        // Reports the chunks already sent, so the first call says 0.
        if (progress)
            progress->Report(k, chunks);
        const uint32_t offset = k * chunk;
        // Only the last chunk can be shorter. Full chunks are whole pages, so the extra packet
        // below concerns the last one alone: with page 256 and packet 64, a rest of 320 bytes
        // fills 5 packets but not 2 pages and needs it.
        const uint32_t length = std::min(chunk, size - offset);
        if (!writeBulk(data + offset, length, ChunkTimeoutMs))
            return false;
        // A transfer that ends on a packet boundary but not on a page needs
        // a zero-length packet to end it.
        if (length % geometry.pageSize != 0 && length % packet == 0 && !writeBulk(nullptr, 0, ChunkTimeoutMs))
            return false;
    }
    if (progress)
        progress->Report(chunks, chunks);
    // One empty transfer ends the whole write, even if the last chunk already needed one. True
    // means the data were sent; IsWriteBusy() tells whether the unit is still committing them.
    return writeBulk(nullptr, 0, FinalPacketTimeoutMs);
}
