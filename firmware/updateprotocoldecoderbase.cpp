#include "updateprotocoldecoderbase.h"

#include <cstring>

bool UpdateProtocolDecoderBase::isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int UpdateProtocolDecoderBase::hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool UpdateProtocolDecoderBase::hexField(const char *text, unsigned length, uint8_t *out, unsigned bytes)
{
    if (length < 2 * bytes)
        return false;
    for (unsigned i = 0; i < 2 * bytes; ++i) {
        if (hexDigit(text[i]) < 0)
            return false;
    }
    for (unsigned i = 0; i < bytes; ++i)
        out[i] = uint8_t((hexDigit(text[2 * i]) << 4) | hexDigit(text[2 * i + 1]));
    return true;
}

bool UpdateProtocolDecoderBase::startsWithNoCase(const char *text, unsigned length, const char *word)
{
    const unsigned wordLength = unsigned(std::strlen(word));
    if (length < wordLength)
        return false;
    for (unsigned i = 0; i < wordLength; ++i) {
        char a = text[i];
        char b = word[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

unsigned UpdateProtocolDecoderBase::consume(char *buffer, unsigned length)
{
    if (!buffer)
        return 0;
    unsigned used = 0;
    // An over-long line is still being skipped from an earlier call; normal reading resumes just
    // behind its line end.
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
        // Keeps nextPair() from returning pairs of the previous line.
        m_pairCount = 0;
        m_cursor = 0;
        handleLine();
    }
    // From here on parsePairs() finds no line and returns 0.
    m_line = nullptr;
    m_lineLength = 0;
    // 512 bytes without a line end are all reported as used; 300 would return 0, so the caller
    // keeps them and adds more.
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
        while (value < end && isSpace(*value))
            ++value;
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
        pos = valueEnd;
        while (pos < end && isSpace(*pos))
            ++pos;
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
