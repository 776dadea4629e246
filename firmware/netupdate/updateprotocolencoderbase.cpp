#include "updateprotocolencoderbase.h"

#include <cstring>

namespace {
// Room kept free after each piece, so the line end always fits.
constexpr unsigned Margin = 8;
} // namespace

bool UpdateProtocolEncoderBase::flush()
{
    const unsigned length = m_used;
    m_used = 0;
    if (length == 0)
        return true;
    return m_sender && m_sender->send(m_buffer, length);
}

bool UpdateProtocolEncoderBase::append(const char *text, unsigned length)
{
    while (length > 0) {
        if (BufferSize - m_used < length + Margin && m_used > 0 && !flush())
            return false;
        // A piece larger than the whole buffer goes out in buffer-sized parts.
        const unsigned room = BufferSize - Margin - m_used;
        const unsigned piece = length < room ? length : room;
        std::memcpy(m_buffer + m_used, text, piece);
        m_used += piece;
        text += piece;
        length -= piece;
    }
    return true;
}

bool UpdateProtocolEncoderBase::append(const char *text)
{
    return append(text, unsigned(std::strlen(text)));
}

bool UpdateProtocolEncoderBase::endLine()
{
    m_buffer[m_used++] = '\r';
    m_buffer[m_used++] = '\n';
    return flush();
}
