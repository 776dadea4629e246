#pragma once
// The small text scanners every line parser needs: white space, letter case
// folded in ASCII only, decimal and hexadecimal digits, and integer readers that
// never let a large number wrap onto a small one. All of it works on a pointer
// and a length (no terminating zero needed) and is inline, as the protocol
// decoders call it for every byte of a line.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace TextScan {

// Space, tab, line feed, vertical tab, form feed and carriage return: the C
// locale's white space, the set QByteArray::trimmed() removes as well.
constexpr bool isSpace(char c)
{
    // One bit per white-space byte below 64: a compare and a bit test per byte,
    // where six comparisons would each need a branch.
    constexpr uint64_t spaces =
        (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\v') | (1ull << '\f') | (1ull << '\r');
    return uint8_t(c) <= ' ' && ((spaces >> uint8_t(c)) & 1) != 0;
}

// The first byte at or after `p` that is no white space, or `end`.
inline const char *skipSpace(const char *p, const char *end)
{
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

// Narrows [begin, end) to the text between its leading and trailing white space.
inline void trim(const char *&begin, const char *&end)
{
    const char *b = skipSpace(begin, end);
    const char *e = end;
    while (e > b && isSpace(e[-1]))
        --e;
    begin = b;
    end = e;
}

constexpr char toLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// True when the `length` bytes at a and b are the same letters, ignoring the
// case of A-Z only.
inline bool equalNoCase(const char *a, const char *b, size_t length)
{
    // Peers mostly send words in their documented case: an exact comparison
    // settles most, and case is folded only where that finds a difference.
    // (A call to memcmp costs more than it saves on short words.)
    if (length >= 8 && std::memcmp(a, b, length) == 0)
        return true;
    for (size_t i = 0; i < length; ++i) {
        if (a[i] != b[i] && toLower(a[i]) != toLower(b[i]))
            return false;
    }
    return true;
}

// True when text (of length bytes) begins with the zero-terminated word,
// ignoring letter case.
inline bool startsWithNoCase(const char *text, size_t length, const char *word)
{
    const size_t wordLength = std::strlen(word);
    return length >= wordLength && equalNoCase(text, word, wordLength);
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// 0 to 15 for a hexadecimal digit of either case, -1 for anything else.
constexpr int hexDigit(char c)
{
    return (c >= '0' && c <= '9')   ? c - '0'
           : (c >= 'a' && c <= 'f') ? c - 'a' + 10
           : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                    : -1;
}

// The first 2 * bytes characters as hexadecimal, most significant digit
// first; false (out untouched) when there are fewer or one is no digit.
inline bool hexField(const char *text, size_t length, uint8_t *out, size_t bytes)
{
    if (length < 2 * bytes)
        return false;
    for (size_t i = 0; i < 2 * bytes; ++i) {
        if (hexDigit(text[i]) < 0)
            return false;
    }
    for (size_t i = 0; i < bytes; ++i)
        out[i] = uint8_t((hexDigit(text[2 * i]) << 4) | hexDigit(text[2 * i + 1]));
    return true;
}

// What scanDigits() found: how many digits, and whether their value went
// beyond the cap.
struct DigitRun {
    size_t digits = 0;
    bool overLimit = false;
};

// Reads the leading decimal digits of text into `value`, which stops at `cap`
// (at most 2^60) however many digits follow; every digit is counted.
inline DigitRun scanDigits(const char *text, size_t length, uint64_t cap, uint64_t &value)
{
    DigitRun run;
    uint64_t v = 0;
    while (run.digits < length && isDigit(text[run.digits])) {
        v = v * 10 + unsigned(text[run.digits] - '0');
        if (v > cap) {
            v = cap;
            run.overLimit = true;
        }
        ++run.digits;
    }
    value = v;
    return run;
}

// An optional sign and at least one digit, as an int32. Returns the bytes read,
// or 0 (out untouched) without a digit or when the value does not fit.
inline size_t readInt32(const char *text, size_t length, int32_t &out)
{
    const char *p = text;
    const char *const end = text + length;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || !isDigit(*p))
        return 0;
    // Stops as soon as the value leaves the int32 range of its sign.
    const int64_t limit = negative ? -int64_t(INT32_MIN) : int64_t(INT32_MAX);
    int64_t value = 0;
    do {
        value = value * 10 + (*p - '0');
        if (value > limit)
            return 0;
        ++p;
    } while (p < end && isDigit(*p));
    out = int32_t(negative ? -value : value);
    return size_t(p - text);
}

// At least one digit and nothing before it, as a uint32. Returns the bytes
// read, or 0 (out untouched) without a digit or when the value does not fit.
inline size_t readUInt32(const char *text, size_t length, uint32_t &out)
{
    size_t i = 0;
    uint64_t value = 0;
    while (i < length && isDigit(text[i])) {
        value = value * 10 + unsigned(text[i] - '0');
        if (value > UINT32_MAX)
            return 0;
        ++i;
    }
    if (i > 0)
        out = uint32_t(value);
    return i;
}

} // namespace TextScan
