#pragma once
// The 512-byte receive buffer of an update-protocol connection: new bytes go
// after the held tail, every complete line is handed to the decoder, and the
// unfinished rest moves to the front. The decoder drops a full buffer that
// holds no line end, so the buffer always has room again.

#include "updateprotocoldecoderbase.h"

#include <cstring>

class UpdateProtocolReceiveBuffer {
public:
    static constexpr unsigned Size = UpdateProtocolDecoderBase::LineLimit;

    char *space() { return m_bytes + m_held; }
    unsigned spaceLeft() const { return Size - m_held; }
    unsigned held() const { return m_held; }
    void clear() { m_held = 0; }

    // After `count` new bytes were written at space(): lets the decoder take
    // every complete line and keeps the rest.
    void deliver(unsigned count, UpdateProtocolDecoderBase &decoder)
    {
        const unsigned total = m_held + count;
        unsigned used = decoder.consume(m_bytes, total);
        used = used > total ? total : used;
        m_held = total - used;
        std::memmove(m_bytes, m_bytes + used, m_held);
    }

private:
    char m_bytes[Size];
    unsigned m_held = 0;
};
