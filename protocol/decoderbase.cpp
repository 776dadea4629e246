/*
 * Cuts incoming bytes at line feeds and gives each trimmed line to handleLine(), where the parser
 * eats it from the left with the consume and match operations. They share one cursor, m_line and
 * m_lineLength, which points into the caller's bytes and so must not be used once those are gone.
 * Searches over a table leave their hit in m_matchIndex and m_matchValue, which keep their old
 * values when nothing matches. Between calls, the only trace of an unfinished line is the flag
 * that it is being dropped.
 */
#include "decoderbase.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace BlockProtocol {
// For "ab\ncd" the result is 3: "ab" has been handled, and the caller presents "cd" again with
// what follows it.
int DecoderBase::acceptText(const char *data, unsigned length)
{
    if (!data || length == 0)
        return 0;
    // The count returned is an int, so one call looks at no more than INT_MAX bytes.
    const size_t n = length > unsigned(INT_MAX) ? size_t(INT_MAX) : size_t(length);
    const size_t limit = size_t(m_lineLimit);
    size_t start = 0;
    m_accepting = true;
    m_resetRequested = false;

    // An earlier call gave up on this line. Its remaining bytes are swallowed, and
    // handleOverlongLine() runs once, when the line feed turns up.
    if (m_droppingLine) {
        const void *lf = std::memchr(data, '\n', n);
        if (!lf) {
            m_accepting = false;
            return int(n);
        }
        m_droppingLine = false;
        start = size_t(static_cast<const char *>(lf) - data) + 1;
        handleOverlongLine();
    }

    while (start < n && !m_resetRequested) {
        const void *found = std::memchr(data + start, '\n', n - start);
        if (!found)
            break;
        const size_t lf = size_t(static_cast<const char *>(found) - data);
        // Measured before trimming, so spaces count. With the default limit, 2047 bytes before the
        // line feed pass and 2048 do not.
        if (lf - start >= limit) {
            handleOverlongLine();
        } else {
            const char *begin = data + start;
            const char *end = data + lf;
            TextScan::trim(begin, end);
            setLine(begin, int(end - begin));
            handleLine();
        }
        start = lf + 1;
    }

    m_accepting = false;
    if (m_resetRequested) {
        m_resetRequested = false;
        return int(n);
    }
    if (n - start >= limit) {
        // This line can never be completed in the caller's buffer: drop it.
        m_droppingLine = true;
        return int(n);
    }
    return int(start);
}

// A handler that calls this still runs to its end; acceptText() looks at the request before it
// takes the next line.
void DecoderBase::reset()
{
    m_droppingLine = false;
    if (m_accepting)
        m_resetRequested = true;
}

bool DecoderBase::consumeKeyword(const KeywordEntry *table, int index)
{
    const KeywordEntry &e = table[index];
    // The length test comes first so that the comparison stays inside the line.
    if (m_lineLength < e.length || !TextScan::equalNoCase(m_line, e.text, e.length))
        return false;
    advanceCursor(e.length);
    return true;
}

// The first fitting entry in table order wins, and the word need not end there: "on" also matches
// the start of "once". A longer word must therefore stand before its own prefix, and an empty
// entry last, since it matches any text.
bool DecoderBase::consumeOneOf(const KeywordEntry *table, int count)
{
    if (m_lineLength <= 0) {
        // Only an empty word matches an empty rest.
        for (int i = 0; i < count; ++i) {
            if (table[i].length == 0) {
                m_matchIndex = i;
                m_matchValue = table[i].value;
                return true;
            }
        }
        return false;
    }
    const char first = TextScan::toLower(*m_line);
    for (int i = 0; i < count; ++i) {
        const KeywordEntry &e = table[i];
        // Most entries differ in their first letter: reject those before comparing.
        if (e.length > m_lineLength || (e.length > 0 && TextScan::toLower(e.text[0]) != first))
            continue;
        // The first letter is already known to match, so an entry of one letter or none needs no
        // comparison.
        if (e.length <= 1 || TextScan::equalNoCase(m_line + 1, e.text + 1, size_t(e.length - 1))) {
            m_matchIndex = i;
            m_matchValue = e.value;
            advanceCursor(e.length);
            return true;
        }
    }
    return false;
}

bool DecoderBase::consumeKey(const KeywordEntry *table, int count)
{
    const void *colon = m_lineLength > 0 ? std::memchr(m_line, ':', size_t(m_lineLength)) : nullptr;
    if (!colon)
        return false;
    // The colon counts as part of the key: "Layout: 2" gives 7, and after a match the cursor
    // stands on the "2".
    const int length = int(static_cast<const char *>(colon) - m_line) + 1;
    for (int i = 0; i < count; ++i) {
        const KeywordEntry &e = table[i];
        if (e.length == length && TextScan::equalNoCase(m_line, e.text, length)) {
            m_matchIndex = i;
            m_matchValue = e.value;
            advanceCursor(length);
            return true;
        }
    }
    return false;
}

// Unlike the consume operations, this leaves the cursor in place even on success.
bool DecoderBase::matchWhole(const KeywordEntry *table, int count)
{
    for (int i = 0; i < count; ++i) {
        const KeywordEntry &e = table[i];
        if (m_lineLength == e.length && TextScan::equalNoCase(m_line, e.text, e.length)) {
            m_matchIndex = i;
            m_matchValue = e.value;
            return true;
        }
    }
    return false;
}

bool DecoderBase::consumeInteger(int &out)
{
    // Signed numbers and values too large for the quick path fall through to the general reader,
    // which decides on them.
    if (consumeDigits(out))
        return true;
    int32_t value = 0;
    const size_t used = TextScan::readInt32(m_line, size_t(m_lineLength), value);
    if (used == 0)
        return false;
    out = value;
    advanceCursor(int(used));
    return true;
}

bool DecoderBase::consumeUnsigned(unsigned &out)
{
    uint32_t value = 0;
    const size_t used = TextScan::readUInt32(m_line, size_t(m_lineLength), value);
    if (used == 0)
        return false;
    out = value;
    advanceCursor(int(used));
    return true;
}

// A token ends at the first white space or at the end of the line; an empty rest is a failure.
bool DecoderBase::consumeToken(const char *&start, int &length)
{
    int i = 0;
    while (i < m_lineLength && !TextScan::isSpace(m_line[i]))
        ++i;
    if (i == 0)
        return false;
    start = m_line;
    length = i;
    advanceCursor(i);
    return true;
}

bool DecoderBase::consumeToken(QByteArray &out)
{
    const char *start = nullptr;
    int length = 0;
    if (!consumeToken(start, length))
        return false;
    out = QByteArray::fromRawData(start, length);
    return true;
}

bool DecoderBase::consumeChar(char c)
{
    if (m_lineLength < 1 || *m_line != c)
        return false;
    advanceCursor(1);
    return true;
}

} // namespace BlockProtocol
