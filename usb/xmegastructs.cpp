/*
 * Decodes the little-endian replies of the memory programming engine. Each parse() insists on the
 * exact record size and fills the members only after all reads have succeeded, so a failure leaves
 * the record as it was.
 */
#include "xmegastructs.h"

#include "bytereader.h"

bool EepromStatus::parse(const uint8_t *data, size_t size)
{
    ByteReader reader(data, size);
    uint8_t session = 0, busy1 = 0, busy2 = 0;
    // Only the first three of the six bytes are read; either busy byte alone marks a write as
    // pending.
    if (size != Size || !reader.u8(session) || !reader.u8(busy1) || !reader.u8(busy2))
        return false;
    sessionOpen = session != 0;
    writeBusy = busy1 != 0 || busy2 != 0;
    return true;
}

bool EepromGeometry::parse(const uint8_t *data, size_t size)
{
    ByteReader reader(data, size);
    uint32_t low = 0, high = 0, sector = 0, page = 0;
    if (size != Size || !reader.u32le(low) || !reader.u32le(high) || !reader.u32le(sector) || !reader.u32le(page))
        return false;
    // The low word comes first: low 0 and high 1 make 0x100000000 bytes, 4 GiB.
    capacity = uint64_t(high) << 32 | low;
    sectorSize = sector;
    pageSize = page;
    return true;
}

bool EraseStatus::parse(const uint8_t *data, size_t size)
{
    ByteReader reader(data, size);
    EraseStatus read;
    if (size != Size || !reader.u32le(read.word0) || !reader.u32le(read.word1) || !reader.u32le(read.word2)
        || !reader.u16le(read.busy) || !reader.u8(read.progressValid))
        return false;
    *this = read;
    return true;
}

bool EraseStatus::percent(uint32_t *out) const
{
    // With word0 100, word2 350 and word1 1000 the result is 25; fractions are cut off.
    if (word1 == 0 || !out)
        return false;
    *out = uint32_t(uint32_t(word2 - word0) * 100u) / word1;
    return true;
}
