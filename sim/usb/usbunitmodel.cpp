/*
 * Plays the device side of one USB unit in memory: descriptors, a register page, a scratch page
 * and flash chips. control() splits a setup packet and hands it to standard() or vendor(). A flash
 * write goes through vendor() in steps: open a session (0x31), select a chip (0x34), set the start
 * page (0x39); bulkOut() then carries the bytes and an empty transfer ends the write. Faults that
 * swallow, unplug or stall a request are tested before it changes any flash or register.
 * control(), bulkOut() and the state accessors lock m_mutex; the private helpers expect it held
 * and must not lock it again.
 */
#include "usbunitmodel.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

namespace Sim {

namespace {

// The request type byte combines direction (0x80 for device to host), vendor type (0x40) and
// interface recipient (0x01), so 0xC1 reads and 0x41 writes.
constexpr uint8_t VendorIn = 0xC1;
constexpr uint8_t VendorOut = 0x41;
constexpr uint16_t UsbLanguageEnglish = 0x0409;
constexpr uint8_t FirmwareRecordState = 0xB8;
constexpr uint8_t MailboxData = 0xB9;
constexpr uint8_t MailboxEcho = 0xBA;
constexpr uint8_t ReadyRegister = 0x10;

UsbAnswer stall()
{
    UsbAnswer a;
    a.kind = UsbAnswer::Stall;
    return a;
}

UsbAnswer data(const QByteArray &bytes = QByteArray())
{
    UsbAnswer a;
    a.data = bytes;
    return a;
}

// Appends the low bytes first: 0x0200 in 2 bytes becomes 00 02. At most 8 bytes may be asked for,
// since a 64-bit value cannot be shifted by 64 or more.
void putLe(QByteArray &out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
}

// Reads four bytes without a length check, so callers test the transfer's length first. Each byte
// is widened before its shift, which keeps a high top byte out of signed arithmetic.
uint32_t getLe32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The constructor copies exactly six bytes of the result, so a configured id must decode to at
// least that many. Without one, three prefix bytes and three hash bytes make up the six, and the
// same serial gives the same id on every run.
QByteArray uniqueIdBytes(const UsbUnitOptions &options)
{
    if (!options.uniqueId.isEmpty())
        return QByteArray::fromHex(options.uniqueId.toLatin1());
    // A fixed maker prefix and three bytes from the serial number.
    const QByteArray hash = QCryptographicHash::hash(options.serial.toUtf8(), QCryptographicHash::Sha1);
    return QByteArray::fromHex("7c2e0d") + hash.left(3);
}

} // namespace

UsbUnitModel::UsbUnitModel(const UsbUnitOptions &options)
    : m_options(options)
    , m_scratch(0x10000, 0)
    , m_readyReadsLeft(options.readyAfterReads)
    , m_bootloader(options.bootloader)
{
    const bool four = options.inputs == 4;
    m_registers[0x00] = four ? 0x0E : 0x2A;
    const QByteArray id = uniqueIdBytes(options);
    std::memcpy(&m_registers[0x02], id.constData(), 6);
    m_registers[ReadyRegister] = 0x01;
    // Cut to NameBytes - 1 bytes of UTF-8, counted in bytes and not characters, so the copy leaves
    // the last byte of the name field untouched.
    const QByteArray name =
        (options.name.isEmpty() ? QString("Tessary %1 (%2)").arg(options.inputs).arg(options.serial) : options.name)
            .toUtf8()
            .left(NameBytes - 1);
    std::memcpy(&m_registers[NameRegister], name.constData(), size_t(name.size()));
    m_registers[0x90] = 1; // DHCP
    // Address, mask and gateway, four bytes each, at 0x94 to 0x9F. readRegisterRange() copies them
    // to 0xA0 whenever the mode in 0x90 is not 1.
    const uint8_t staticSettings[12] = {192, 168, 10, 50, 255, 255, 255, 0, 192, 168, 10, 1};
    std::memcpy(&m_registers[0x94], staticSettings, sizeof staticSettings);
    // 16 inputs start at 625p50 in the 4x4 layout, 4 inputs at 1080i50 in 2x2.
    m_registers[0xD2] = four ? 0x00 : 0x10;
    m_registers[0xD3] = four ? 1 : 3;
    // Capacity, sector size, page size, and no stored pages, which means fully erased. The
    // position in the list is the chip number request 0x34 takes: chip 0 has 64 MiB in 1024
    // sectors, chip 1 has 2 MiB in 512 sectors.
    m_chips.push_back({64u << 20, 0x10000, 256, {}});
    m_chips.push_back({2u << 20, 0x1000, 256, {}});
}

QByteArray UsbUnitModel::deviceDescriptor() const
{
    QByteArray d;
    d.append(char(18)).append(char(1));
    putLe(d, 0x0200, 2);                               // USB 2.0
    d.append(char(0)).append(char(0)).append(char(0)); // class per interface
    d.append(char(64));                                // endpoint 0 packet size
    putLe(d, uint16_t(m_options.vendorId), 2);
    putLe(d, m_options.product(), 2);
    putLe(d, 0x0100, 2);
    // String indexes for maker, product and serial number, which stringDescriptor() must answer
    // under the same numbers, then the count of configurations.
    d.append(char(1)).append(char(2)).append(char(3)).append(char(1));
    return d;
}

// Builds the configuration, its one interface and the endpoints as a single block, as a host reads
// them. The endpoints follow the unit's options and must agree with knownEndpoint().
QByteArray UsbUnitModel::configurationDescriptor() const
{
    struct Endpoint {
        uint8_t address;
        uint8_t attributes;
        uint8_t interval;
    };
    std::vector<Endpoint> endpoints;
    if (m_options.extraEndpoints)
        endpoints.push_back({InterruptInAddress, 3, 10});
    if (m_options.bulkEndpoints) {
        endpoints.push_back({BulkOutAddress, 2, 0});
        endpoints.push_back({BulkInAddress, 2, 0});
    }
    if (m_options.extraEndpoints)
        endpoints.push_back({SecondBulkOutAddress, 2, 0});
    QByteArray d;
    d.append(char(9)).append(char(2));
    // The total covers all that follows too: two bulk endpoints give 9 + 9 + 14 = 32 bytes, all
    // four endpoints 46. A host reads this field first to learn how much to ask for.
    putLe(d, uint16_t(9 + 9 + 7 * endpoints.size()), 2);
    d.append(char(1)).append(char(1)).append(char(0)).append(char(0x80)).append(char(250));
    // The vendor-specific interface.
    d.append(char(9)).append(char(4)).append(char(InterfaceNumber)).append(char(0)).append(char(endpoints.size()));
    d.append(char(0xFF)).append(char(0xFF)).append(char(0xFF)).append(char(0));
    for (const Endpoint &e : endpoints) {
        d.append(char(7)).append(char(5)).append(char(e.address)).append(char(e.attributes));
        putLe(d, PacketSize, 2);
        d.append(char(e.interval));
    }
    return d;
}

QByteArray UsbUnitModel::stringDescriptor(uint8_t index) const
{
    QByteArray d;
    if (index == 0) {
        d.append(char(4)).append(char(3));
        putLe(d, UsbLanguageEnglish, 2);
        return d;
    }
    QString text;
    if (index == 1)
        text = QStringLiteral("Corvantide Design");
    else if (index == 2)
        text = QString("Tessary %1").arg(m_options.inputs);
    else if (index == 3)
        text = m_options.serial;
    else
        return QByteArray();
    // The length byte counts the two header bytes and two bytes per UTF-16 unit, so a serial of 4
    // characters gives 10.
    d.append(char(2 + 2 * text.size())).append(char(3));
    for (const QChar c : text)
        putLe(d, c.unicode(), 2);
    return d;
}

bool UsbUnitModel::knownEndpoint(uint8_t address) const
{
    if (m_options.extraEndpoints && (address == InterruptInAddress || address == SecondBulkOutAddress))
        return true;
    return m_options.bulkEndpoints && (address == BulkOutAddress || address == BulkInAddress);
}

// Handles one control transfer under the lock. The setup fields are little-endian; bytes holds the
// payload of a write and is not looked at for a read.
UsbAnswer UsbUnitModel::control(const uint8_t setup[8], const uint8_t *bytes, int length)
{
    const uint8_t type = setup[0];
    const uint8_t request = setup[1];
    const uint16_t value = uint16_t(setup[2] | setup[3] << 8);
    const uint16_t index = uint16_t(setup[4] | setup[5] << 8);
    const uint16_t wanted = uint16_t(setup[6] | setup[7] << 8);
    // A write must bring exactly the length its setup packet announces. vendor() later checks only
    // the announced length before it reads from bytes, so this test is what ties the two together.
    if (!(type & 0x80) && length != wanted)
        return stall();
    std::lock_guard<std::mutex> lock(m_mutex);
    if ((type & 0x60) == 0)
        return standard(type, request, value, index, wanted);
    if ((type & 0x60) != 0x40)
        return stall();
    // Logged before the faults are tested, so a request that is swallowed or stalled still shows.
    // The length is decimal and the rest hex: a read of 32 bytes at offset 0x20 gives "C1 53 0020
    // 32".
    m_log << QString("%1 %2 %3 %4")
                 .arg(type, 2, 16, QChar('0'))
                 .arg(request, 2, 16, QChar('0'))
                 .arg(value, 4, 16, QChar('0'))
                 .arg(wanted)
                 .toUpper();
    const UsbFaults &f = m_options.faults;
    // faultArmed() counts as it tests, so it is called once per request. It says only that one of
    // three faults matches, hence the comparisons below; when several name the same request, no
    // answer wins over unplug, and unplug over stall.
    const bool armed = faultArmed(request);
    if (armed && request == f.noAnswerRequest)
        return UsbAnswer{UsbAnswer::NoAnswer, {}};
    if (armed && request == f.unplugAtRequest)
        return UsbAnswer{UsbAnswer::Unplug, {}};
    if (armed && request == f.stallRequest)
        return stall();
    UsbAnswer answer = vendor(type, request, value, index, wanted, bytes);
    // Corruption comes after vendor() has done its work and is not delayed by faultAfter. It
    // inverts the first byte of the answer, 0x01 to 0xFE, and leaves the stored state as it was.
    if (answer.kind == UsbAnswer::Data && request == f.corruptRequest && !answer.data.isEmpty())
        answer.data[0] = char(~answer.data[0]);
    return answer;
}

UsbAnswer UsbUnitModel::standard(uint8_t type, uint8_t request, uint16_t value, uint16_t, uint16_t length)
{
    constexpr uint8_t GetStatus = 0x00, GetDescriptor = 0x06, GetConfiguration = 0x08;
    if (type == 0x80 && request == GetDescriptor) {
        QByteArray d;
        // The high byte of value is the descriptor type, the low byte its index. An unknown type
        // or index leaves d empty, which becomes a stall.
        switch (value >> 8) {
        case 1:
            d = deviceDescriptor();
            break;
        case 2:
            d = (value & 0xFF) == 0 ? configurationDescriptor() : QByteArray();
            break;
        case 3:
            d = stringDescriptor(uint8_t(value));
            break;
        }
        // A descriptor longer than asked for is cut, as every device does.
        return d.isEmpty() ? stall() : data(d.left(length));
    }
    if (type == 0x80 && request == GetStatus && length == 2)
        return data(QByteArray(2, '\0'));
    // Matches the configuration value 1 given in configurationDescriptor().
    if (type == 0x80 && request == GetConfiguration && length == 1)
        return data(QByteArray(1, '\1'));
    return stall();
}

UsbAnswer UsbUnitModel::vendor(uint8_t type, uint8_t request, uint16_t value, uint16_t index, uint16_t length,
                               const uint8_t *bytes)
{
    if (index != InterfaceNumber || (type != VendorIn && type != VendorOut))
        return stall();
    const bool in = type == VendorIn;
    // What each request must look like: direction, value, length (-1 for any).
    const auto shaped = [&](bool wantIn, int wantLength, bool anyValue = false) {
        return in == wantIn && (wantLength < 0 || length == wantLength) && (anyValue || value == 0);
    };
    if (request == 0x10)
        return shaped(true, 1) ? data(QByteArray(1, char(m_bootloader ? 1 : 0))) : stall();
    if (request == 0x12) {
        if (!shaped(false, 0))
            return stall();
        // A restart is accepted in the bootloader as well and leaves it. It closes the session and
        // deselects the chip, while registers and flash pages keep their contents;
        // takeRestartPending() passes the event on.
        ++m_restarts;
        m_restartPending = true;
        m_bootloader = false;
        m_session = false;
        m_chip = -1;
        m_writing = false;
        return data();
    }
    // The bootloader answers nothing else.
    if (m_bootloader)
        return stall();
    switch (request) {
    case 0x30:
        return shaped(true, 6) ? data(eepromStatusBytes()) : stall();
    case 0x31:
        if (!shaped(false, 0) || m_session || m_sessionStuck)
            return stall();
        m_session = true;
        return data();
    case 0x32:
        if (!shaped(false, 0))
            return stall();
        // A stuck unit keeps reporting the session it was told to close.
        m_sessionStuck = (m_session || m_sessionStuck) && m_options.faults.stuckSession;
        // Cleared after the line above has read it; the other way round, closing an open session
        // could not leave it stuck.
        m_session = false;
        m_chip = -1;
        m_writing = false;
        return data();
    case 0x34:
        if (!shaped(false, 0, true) || !m_session || value >= m_chips.size())
            return stall();
        // A chip is selected only inside an open session, and closing or restarting sets it back
        // to -1. That is why the requests below test m_chip alone. m_writing is dropped so that a
        // write start on the previous chip cannot carry over.
        m_chip = value;
        m_writing = false;
        return data();
    case 0x35: {
        if (!shaped(true, 16) || m_chip < 0)
            return stall();
        const Chip &c = m_chips[size_t(m_chip)];
        QByteArray g;
        putLe(g, c.capacity, 8);
        putLe(g, c.sectorSize, 4);
        putLe(g, c.pageSize, 4);
        return data(g);
    }
    case 0x37: {
        if (!shaped(false, 8) || m_chip < 0)
            return stall();
        Chip &c = m_chips[size_t(m_chip)];
        const uint32_t first = getLe32(bytes), count = getLe32(bytes + 4);
        // Computed in 64 bits, so a huge first sector cannot wrap around and pass. An erase of no
        // sectors is refused.
        if (count == 0 || (uint64_t(first) + count) * c.sectorSize > c.capacity)
            return stall();
        // Sectors become a half-open range of page numbers. On chip 0, first 2 and count 3 remove
        // pages 512 up to, but not including, 1280. Removing a page erases it, since readChip()
        // gives 0xFF where none is stored.
        const uint64_t from = uint64_t(first) * c.sectorSize / c.pageSize;
        const uint64_t to = (uint64_t(first) + count) * c.sectorSize / c.pageSize;
        c.pages.erase(c.pages.lower_bound(from), c.pages.lower_bound(to));
        m_eraseFirst = first;
        m_eraseCount = count;
        m_eraseDone = 0;
        // The pages are gone already; this only sets how many status reads still report the erase
        // as busy.
        m_eraseBusyLeft = m_options.faults.busyAfterErase ? m_options.faults.busyPolls : 0;
        return data();
    }
    case 0x38:
        return shaped(true, 15) && m_chip >= 0 ? data(eraseStatusBytes()) : stall();
    case 0x39: {
        if (!shaped(false, 4) || m_chip < 0)
            return stall();
        const Chip &c = m_chips[size_t(m_chip)];
        // The request names a page, not a byte: page 0x100 of chip 0 starts at byte 0x10000.
        // m_writeStart keeps this place for takeWrittenRecord() while m_writeCursor moves on.
        const uint64_t start = uint64_t(getLe32(bytes)) * c.pageSize;
        if (start >= c.capacity)
            return stall();
        m_writing = true;
        m_writeCursor = start;
        m_writeStart = start;
        return data();
    }
    case 0x50:
        // The choice lasts until the next 0x50. ScratchPage leads to m_scratch; each lower page
        // number reaches the same m_registers.
        if (!shaped(false, 0, true) || value > ScratchPage)
            return stall();
        m_page = value;
        return data();
    case 0x52: {
        bool shared = false;
        UsbAnswer a = in || length == 0 ? stall() : writeRegisterRange(value, bytes, length, shared);
        // Called with m_mutex held, so a listener that calls back into a locking method such as
        // registers() would deadlock.
        if (a.kind == UsbAnswer::Data && shared && m_sharedWrite)
            m_sharedWrite(value, length);
        return a;
    }
    case 0x53:
        return in && length > 0 ? readRegisterRange(value, length) : stall();
    default:
        return stall();
    }
}

// Reading has side effects: it refreshes the derived registers and counts down the mailbox and
// ready delays.
UsbAnswer UsbUnitModel::readRegisterRange(uint16_t offset, uint16_t length)
{
    if (m_page == ScratchPage) {
        if (uint32_t(offset) + length > m_scratch.size())
            return stall();
        return data(QByteArray(reinterpret_cast<const char *>(&m_scratch[offset]), length));
    }
    if (uint32_t(offset) + length > RegisterPageBytes)
        return stall();
    // The addresses in use follow the address mode.
    const bool dhcp = m_registers[0x90] == 1;
    const uint8_t assigned[12] = {192, 168, 10, 77, 255, 255, 255, 0, 192, 168, 10, 1};
    std::memcpy(&m_registers[0xA0], dhcp ? assigned : &m_registers[0x94], 12);
    m_registers[FirmwareRecordState] = m_firmwareRecord.size() == FirmwareRecordBytes ? 'H' : 0;
    // Only reads that cover the echo register count. With a lag of 2, two such reads still show
    // the previous answer and the third brings the new one.
    if (m_mailboxPending && offset <= MailboxEcho && MailboxEcho < offset + length) {
        if (m_mailboxLagLeft > 0) {
            --m_mailboxLagLeft;
        } else {
            m_registers[MailboxData] = m_mailboxAnswer[0];
            m_registers[MailboxEcho] = m_mailboxAnswer[1];
            m_mailboxPending = false;
        }
    }
    QByteArray out(reinterpret_cast<const char *>(&m_registers[offset]), length);
    // The zero goes into the copy, not the register, so the stored 1 appears once the countdown
    // ends. With readyAfterReads at 3, three reads covering this register show 0.
    if (offset <= ReadyRegister && ReadyRegister < offset + length && m_readyReadsLeft > 0) {
        --m_readyReadsLeft;
        out[ReadyRegister - offset] = 0;
    }
    return data(out);
}

bool UsbUnitModel::writable(int a)
{
    return (a >= NameRegister && a < NameRegister + NameBytes) || a == 0x90 || (a >= 0x94 && a < 0xA0) || a == 0xB0
           || a == MailboxData || a == 0xD2 || a == 0xD3 || (a >= 0xD5 && a <= 0xDA);
}

UsbAnswer UsbUnitModel::writeRegisterRange(uint16_t offset, const uint8_t *bytes, uint16_t length, bool &shared)
{
    if (m_page == ScratchPage) {
        if (uint32_t(offset) + length > m_scratch.size())
            return stall();
        std::memcpy(&m_scratch[offset], bytes, length);
        return data();
    }
    if (uint32_t(offset) + length > RegisterPageBytes)
        return stall();
    // Every address is checked before anything is copied, so a refused write changes nothing. Five
    // bytes from 0x90 stall because 0x91 is not writable.
    for (int a = offset; a < offset + length; ++a)
        if (!writable(a))
            return stall();
    std::memcpy(&m_registers[offset], bytes, length);
    if (offset == MailboxData && length == 1) {
        // The unit answers an index with the record's byte and the index as its echo.
        const uint8_t i = bytes[0];
        // An index past the end of the record, or any index while there is none, reads as 0xFF.
        const uint8_t answer = i < m_firmwareRecord.size() ? uint8_t(m_firmwareRecord[i]) : 0xFF;
        m_mailboxLagLeft = m_options.faults.mailboxLagReads;
        m_mailboxPending = m_mailboxLagLeft > 0;
        if (m_mailboxPending) {
            // A slow unit: the mailbox keeps its last answer for a few reads.
            m_registers[MailboxData] = m_mailboxAnswer[0];
            // The old pair goes back into the registers, where the copy above has just put the
            // index, before m_mailboxAnswer takes the new pair. Reversed, the answer would show
            // without any lag.
            m_registers[MailboxEcho] = m_mailboxAnswer[1];
            m_mailboxAnswer[0] = answer;
            m_mailboxAnswer[1] = i;
        } else {
            m_registers[MailboxData] = answer;
            m_registers[MailboxEcho] = i;
            // Kept equal to the registers so that a later, lagging request has a last answer to
            // show.
            m_mailboxAnswer[0] = answer;
            m_mailboxAnswer[1] = i;
        }
    }
    // One past the last byte written. A write counts as shared if it overlaps either field, even
    // in part.
    const int end = offset + length;
    shared =
        (offset < NameRegister + NameBytes && end > NameRegister) || (offset <= 0xDA && end > ConfigurationRegisters);
    return data();
}

QByteArray UsbUnitModel::eepromStatusBytes()
{
    QByteArray s(6, '\0');
    s[0] = char(m_session || m_sessionStuck ? 1 : 0);
    // Each status read uses up one busy poll: a count of 2 reports busy twice, then idle. A
    // negative count is not decremented and stays busy until setFaults() ends it.
    if (m_writeBusyLeft != 0) {
        if (m_writeBusyLeft > 0)
            --m_writeBusyLeft;
        s[1] = 1;
    }
    return s;
}

QByteArray UsbUnitModel::eraseStatusBytes()
{
    QByteArray s;
    const bool busy = m_eraseBusyLeft != 0;
    if (busy) {
        if (m_eraseBusyLeft > 0)
            --m_eraseBusyLeft;
        // Progress moves by half the count, at least one sector, per busy read: an erase of 5
        // sectors shows 2, 4, then 5 done.
        m_eraseDone = std::min(m_eraseCount, m_eraseDone + std::max(1u, m_eraseCount / 2));
    } else {
        m_eraseDone = m_eraseCount;
    }
    putLe(s, m_eraseFirst, 4);
    putLe(s, m_eraseCount, 4);
    putLe(s, m_eraseFirst + m_eraseDone, 4);
    putLe(s, busy ? 1 : 0, 2);
    s.append(char(m_eraseCount ? 1 : 0));
    return s;
}

UsbAnswer UsbUnitModel::bulkOut(const uint8_t *bytes, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log << QString("BULK %1").arg(length);
    const UsbFaults &f = m_options.faults;
    const bool armed = faultArmed(UsbFaults::BulkOut);
    if (armed && f.noAnswerRequest == UsbFaults::BulkOut)
        return UsbAnswer{UsbAnswer::NoAnswer, {}};
    if (armed && f.unplugAtRequest == UsbFaults::BulkOut)
        return UsbAnswer{UsbAnswer::Unplug, {}};
    if ((armed && f.stallRequest == UsbFaults::BulkOut) || !m_writing || m_chip < 0)
        return stall();
    Chip &c = m_chips[size_t(m_chip)];
    // An empty transfer marks the end of the written data; only now is the flash searched for a
    // firmware record.
    if (length == 0) {
        m_writeBusyLeft = f.busyAfterWrite ? f.busyPolls : 0;
        takeWrittenRecord(c);
        return data();
    }
    // A transfer that would run past the end of the chip is refused whole, and the cursor stays.
    if (m_writeCursor + uint64_t(length) > c.capacity)
        return stall();
    for (int done = 0; done < length;) {
        const uint64_t at = m_writeCursor + uint64_t(done);
        QByteArray &page = c.pages[at / c.pageSize];
        if (page.isEmpty())
            page = QByteArray(int(c.pageSize), char(0xFF));
        const int start = int(at % c.pageSize);
        // Transfers need not line up with pages. After 100 bytes from a page start, a transfer of
        // 512 is split into 156, 256 and 100.
        const int span = std::min(length - done, int(c.pageSize) - start);
        // Flash only clears bits: writing over unerased bytes shows.
        for (int i = 0; i < span; ++i)
            page[start + i] = char(uint8_t(page[start + i]) & bytes[done + i]);
        done += span;
    }
    m_writeCursor += uint64_t(length);
    return data();
}

void UsbUnitModel::setFaults(const UsbFaults &faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_options.faults = faults;
    // The count towards faultAfter starts again with each new set of faults.
    m_faultPasses = 0;
    // A fault taken away ends what it left behind.
    if (!faults.stuckSession)
        m_sessionStuck = false;
    // Turns an endless, negative count into 0, so the next status read is idle; a positive count
    // runs on.
    if (faults.busyPolls != UsbFaults::Forever) {
        m_writeBusyLeft = std::max(0, m_writeBusyLeft);
        m_eraseBusyLeft = std::max(0, m_eraseBusyLeft);
    }
}

// One counter serves all three faults. With faultAfter at 2, the first two matching requests pass,
// and the third and later ones are hit.
bool UsbUnitModel::faultArmed(int request)
{
    const UsbFaults &f = m_options.faults;
    if (request != f.noAnswerRequest && request != f.unplugAtRequest && request != f.stallRequest)
        return false;
    if (m_faultPasses < f.faultAfter) {
        ++m_faultPasses;
        return false;
    }
    return true;
}

UsbFaults UsbUnitModel::faults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options.faults;
}

// Looks at the registers without the side effects of a USB read, so no delay is counted down and
// 0xA0 to 0xAB are not refreshed here.
QByteArray UsbUnitModel::registers(uint32_t address, int count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (address + uint32_t(count) > RegisterPageBytes || count < 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(&m_registers[address]), count);
}

// Bypasses writable() and does not call the shared-write listener, so a caller is not told of its
// own change. Bytes that do not fit the page are ignored as a whole.
void UsbUnitModel::setRegisters(uint32_t address, const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (address + uint32_t(bytes.size()) <= RegisterPageBytes)
        std::memcpy(&m_registers[address], bytes.constData(), size_t(bytes.size()));
}

void UsbUnitModel::setFirmwareRecord(const QByteArray &record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firmwareRecord = record;
}

QByteArray UsbUnitModel::memory(uint16_t chip, uint32_t offset, uint32_t length) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (chip >= m_chips.size())
        return QByteArray();
    return readChip(m_chips[chip], offset, length);
}

void UsbUnitModel::takeWrittenRecord(const Chip &c)
{
    // A unit keeps the information record of the firmware it was given: a
    // write that starts with one (magic 0xABEDABED, 1 to 4 entries) becomes
    // what its mailbox reports.
    if (m_writeCursor - m_writeStart < uint64_t(FirmwareRecordBytes) || m_writeStart > 0xFFFFFFFFu)
        return;
    // Read back from flash, not from the transfer, so the record is what the chip really holds;
    // written over unerased bytes, its magic may no longer match.
    const QByteArray record = readChip(c, uint32_t(m_writeStart), FirmwareRecordBytes);
    const bool magic = uint8_t(record[0]) == 0xED && uint8_t(record[1]) == 0xAB && uint8_t(record[2]) == 0xED
                       && uint8_t(record[3]) == 0xAB;
    if (magic && record[4] >= 1 && record[4] <= 4)
        m_firmwareRecord = record;
}

QByteArray UsbUnitModel::readChip(const Chip &c, uint32_t offset, uint32_t length)
{
    QByteArray out(int(length), char(0xFF));
    for (uint32_t done = 0; done < length;) {
        const uint64_t at = uint64_t(offset) + done;
        const uint32_t start = uint32_t(at % c.pageSize);
        const uint32_t span = std::min(length - done, c.pageSize - start);
        // Looked up with find(), as reading must not create pages. From offset 250, 20 bytes take
        // 6 from the first page and 14 from the next.
        const auto page = c.pages.find(at / c.pageSize);
        if (page != c.pages.end())
            std::memcpy(out.data() + done, page->second.constData() + start, span);
        done += span;
    }
    return out;
}

bool UsbUnitModel::bootloaderRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bootloader;
}

bool UsbUnitModel::sessionOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session;
}

// Reads and clears the flag under one lock, so a restart is reported once. Two restarts between
// calls give a single true, while restarts() counts both.
bool UsbUnitModel::takeRestartPending()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool pending = m_restartPending;
    m_restartPending = false;
    return pending;
}

int UsbUnitModel::restarts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_restarts;
}

QStringList UsbUnitModel::requestLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

void UsbUnitModel::clearRequestLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}

// The listener runs under this same lock, so when this returns the previous one has finished and
// will not be called again.
void UsbUnitModel::setSharedWriteListener(std::function<void(uint32_t, int)> listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sharedWrite = std::move(listener);
}

} // namespace Sim
