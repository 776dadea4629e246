#include "updateprotocoldecoderbase.h"

#include "textscan.h"

#include <cstring>

using TextScan::isSpace;

unsigned UpdateProtocolDecoderBase::consume(char *buffer, unsigned length)
{
    if (!buffer)
        return 0;
    unsigned used = 0;
    if (m_dropping) {
        const char *newline = static_cast<const char *>(std::memchr(buffer, '\n', length));
        if (!newline)
            return length;
        m_dropping = false;
        used = unsigned(newline - buffer) + 1;
    }
    for (;;) {
        char *start = buffer + used;
        char *newline = static_cast<char *>(std::memchr(start, '\n', length - used));
        if (!newline)
            break;
        used = unsigned(newline - buffer) + 1;
        char *end = newline;
        *end = '\0';
        while (end > start && isSpace(end[-1]))
            *--end = '\0';
        while (start < end && isSpace(*start))
            *start++ = '\0';
        m_line = start;
        m_lineLength = unsigned(end - start);
        m_pairCount = 0;
        m_cursor = 0;
        handleLine();
    }
    m_line = nullptr;
    m_lineLength = 0;
    if (used == 0 && length >= LineLimit) {
        m_dropping = true;
        return length;
    }
    return used;
}

int UpdateProtocolDecoderBase::parsePairs(const char *text)
{
    m_pairCount = 0;
    m_cursor = 0;
    if (!m_line || text < m_line)
        return 0;
    const char *end = m_line + m_lineLength;
    const char *pos = text;
    while (pos < end && m_pairCount < MaximumPairs) {
        const char *equals = static_cast<const char *>(std::memchr(pos, '=', size_t(end - pos)));
        if (!equals)
            break;
        Pair pair;
        pair.key = pos;
        pair.keyLength = unsigned(equals + 1 - pos);
        const char *value = equals + 1;
        value = TextScan::skipSpace(value, end);
        if (value == end)
            break;
        const char *valueEnd;
        if (*value == '"') {
            const char *close = static_cast<const char *>(std::memchr(value + 1, '"', size_t(end - value - 1)));
            if (!close)
                break;
            valueEnd = close + 1;
        } else {
            valueEnd = value;
            while (valueEnd < end && !isSpace(*valueEnd))
                ++valueEnd;
        }
        pair.value = value;
        pair.valueLength = unsigned(valueEnd - value);
        m_pairs[m_pairCount++] = pair;
        pos = TextScan::skipSpace(valueEnd, end);
    }
    return m_pairCount;
}

bool UpdateProtocolDecoderBase::nextPair(Pair &out)
{
    if (m_cursor >= m_pairCount)
        return false;
    out = m_pairs[m_cursor++];
    return true;
}
