#pragma once
// Splits a byte stream into trimmed lines and offers line-cursor operations to
// the parser that handles them. Lines are views into the caller's bytes;
// nothing is copied or allocated per line.

#include "keywordtable.h"
#include "textscan.h"
#include "textsink.h"

#include <QByteArray>

#include <climits>
#include <cstdint>

namespace BlockProtocol {

class DecoderBase : public TextSink {
public:
    // A line whose bytes before the line feed number this many or more is
    // dropped: the caller's receive buffer (setLineLimit) could never hold it
    // together with its line feed.
    static constexpr int DefaultLineLimit = 2048;

    ~DecoderBase() override = default;

    // Hands every complete line in `data` to handleLine() and returns the count
    // of bytes consumed: the position after the last line feed. The caller keeps
    // the rest and presents it again, followed by new bytes. Exception: an
    // unfinished line that already reaches the line limit is consumed and
    // dropped up to its line feed, so a caller whose buffer is full of it is
    // never stuck.
    int acceptText(const char *data, unsigned length) override;

    // Forgets everything of a stream that ended (a closed link): a line being
    // dropped and, in derived decoders, an open block. Called from inside
    // acceptText() it also stops that call, which then consumes everything.
    // The caller drops its unconsumed bytes as well.
    virtual void reset();

    void setLineLimit(int bytes) { m_lineLimit = bytes > 1 ? bytes : 1; }
    int lineLimit() const { return m_lineLimit; }

    // The line cursor: the rest of the current line.
    void setLine(const char *start, int length)
    {
        m_line = start;
        m_lineLength = length;
    }
    const char *lineStart() const { return m_line; }
    int lineLength() const { return m_lineLength; }
    QByteArray lineText() const { return QByteArray::fromRawData(m_line, m_lineLength); }

    // Each operation, when it succeeds, moves the cursor past what it consumed
    // and past the whitespace after it; when it fails the cursor stays.
    bool consumeKeyword(const KeywordEntry *table, int index);
    bool consumeOneOf(const KeywordEntry *table, int count);
    bool matchWhole(const KeywordEntry *table, int count);
    // consumeOneOf() for a table of keys that each end at their only colon
    // ("Layout:"): a line can then start with one key alone, the text up to its
    // first colon, so only entries of that length are compared.
    bool consumeKey(const KeywordEntry *table, int count);
    // An optional sign and at least one digit; fails (the cursor stays) when the
    // value does not fit an int32, so a huge number cannot wrap onto another.
    bool consumeInteger(int &out);
    bool consumeUnsigned(unsigned &out); // digits only, fits 32 bits
    bool consumeToken(const char *&start, int &length);
    bool consumeToken(QByteArray &out); // a view into the line, not a copy
    bool consumeChar(char c);

    int matchedIndex() const { return m_matchIndex; }
    int matchedValue() const { return m_matchValue; }

protected:
    // Called once per line with the cursor set to the trimmed line.
    virtual void handleLine() = 0;
    // Called, in place of handleLine(), for a line that reached the line limit.
    virtual void handleOverlongLine() {}

    // Plain digits at the cursor (no sign) worth at most INT32_MAX, and the
    // white space after them: the common case of consumeInteger(), inline for
    // the parsers' hot paths. Fails, the cursor staying, where the general
    // reader might still succeed or would fail as well.
    bool consumeDigits(int &out)
    {
        const char *p = m_line;
        const char *const end = p + m_lineLength;
        if (p == end || !TextScan::isDigit(*p))
            return false;
        int64_t value = 0;
        do {
            value = value * 10 + (*p - '0');
            if (value > INT32_MAX)
                return false;
            ++p;
        } while (p < end && TextScan::isDigit(*p));
        out = int(value);
        p = TextScan::skipSpace(p, end);
        setLine(p, int(end - p));
        return true;
    }

    void skipWhitespace() { advanceCursor(0); }
    // Works on copies of the cursor: stores to the members inside the loop would
    // have to be repeated, as the compiler must assume a byte of the line may
    // be one of them.
    void advanceCursor(int count)
    {
        const char *p = m_line + count;
        int left = m_lineLength - count;
        while (left > 0 && TextScan::isSpace(*p)) {
            ++p;
            --left;
        }
        m_line = p;
        m_lineLength = left;
    }

    const char *m_line = nullptr;
    int m_lineLength = 0;
    int m_matchIndex = -1;
    int m_matchValue = 0;

private:
    int m_lineLimit = DefaultLineLimit;
    bool m_droppingLine = false; // inside an over-long line, up to its line feed
    bool m_accepting = false;
    bool m_resetRequested = false;
};

} // namespace BlockProtocol
