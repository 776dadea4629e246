#pragma once
// The fixed receive buffer of a link: new bytes go into the space after the
// held tail, everything held is handed to a text sink (the decoder), and what
// it did not take, an unfinished line, moves to the front for the next read.

#include "textsink.h"

#include <cstring>

namespace BlockProtocol {

class ReceiveBuffer {
public:
    static constexpr int Size = 2048;

    char *space() { return m_bytes + m_held; }
    int spaceLeft() const { return Size - m_held; }
    int held() const { return m_held; }
    void clear() { m_held = 0; }

    // After `count` new bytes were written at space(): gives everything held
    // to the sink and keeps what it did not take. The sink may clear() the
    // buffer from inside the call (a link that ends there).
    void deliver(int count, TextSink &sink)
    {
        const int total = m_held + count;
        m_held = total;
        int used = sink.acceptText(m_bytes, unsigned(total));
        if (m_held == 0)
            return;
        used = used < 0 ? 0 : used > total ? total : used;
        m_held = total - used;
        std::memmove(m_bytes, m_bytes + used, size_t(m_held));
    }

private:
    char m_bytes[Size];
    int m_held = 0;
};

} // namespace BlockProtocol
