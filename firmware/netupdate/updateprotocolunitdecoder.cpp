#include "updateprotocolunitdecoder.h"

#include "textscan.h"

#include <cstring>

namespace {

// Only digits, and a value that fits in 32 bits.
bool unsigned32(const char *text, unsigned length, uint32_t &out)
{
    uint32_t value = 0;
    if (length == 0 || length > 10 || TextScan::readUInt32(text, length, value) != length)
        return false;
    out = value;
    return true;
}

} // namespace

void UpdateProtocolUnitDecoder::handleLine()
{
    const char *text = line();
    const unsigned length = lineLength();
    if (!m_sink)
        return;
    m_sink->onRequestLine(text, length + 1);
    if (length == 0)
        return; // a unit ignores empty lines
    const auto isWord = [](const char *text, unsigned length, const char *word) {
        return std::strlen(word) == length && TextScan::startsWithNoCase(text, length, word);
    };
    if (isWord(text, length, "ping"))
        m_sink->onPing();
    else if (isWord(text, length, "deviceInfo"))
        m_sink->onDeviceInfoRequest();
    else if (isWord(text, length, "commit"))
        m_sink->onCommit();
    else if (isWord(text, length, "finish"))
        m_sink->onFinish();
    else if (isWord(text, length, "reset"))
        m_sink->onReset();
    else if (TextScan::startsWithNoCase(text, length, "prepare:")) {
        const char *rest = text + std::strlen("prepare:");
        while (*rest && TextScan::isSpace(*rest))
            ++rest;
        handlePrepare(rest);
    } else
        m_sink->onBadRequest(UpdateProtocolErrorUnsupportedRequest);
}

void UpdateProtocolUnitDecoder::handlePrepare(const char *rest)
{
    enum { ChipId = 1, Address = 2, Size = 4, Signature = 8, All = 15 };
    UpdateProtocolPrepare request;
    unsigned seen = 0;
    bool invalid = false;
    bool unsupported = false;
    const int pairs = parsePairs(rest);
    // A line with more pairs than the table holds has pairs beyond it.
    const char *end = line() + lineLength();
    Pair pair;
    const char *last = rest;
    while (nextPair(pair)) {
        last = pair.value + pair.valueLength;
        const auto is = [&](const char *name) {
            return pair.keyLength == std::strlen(name) && TextScan::startsWithNoCase(pair.key, pair.keyLength, name);
        };
        unsigned bit = 0;
        if (is("chipId="))
            bit = ChipId;
        else if (is("address="))
            bit = Address;
        else if (is("size="))
            bit = Size;
        else if (is("signature="))
            bit = Signature;
        if (bit == 0) {
            unsupported = true;
            continue;
        }
        if (seen & bit) {
            m_sink->onBadRequest(UpdateProtocolErrorSyntax);
            return;
        }
        seen |= bit;
        bool ok = true;
        if (bit == ChipId)
            ok = unsigned32(pair.value, pair.valueLength, request.chipId);
        else if (bit == Address)
            ok = unsigned32(pair.value, pair.valueLength, request.address);
        else if (bit == Size)
            ok = unsigned32(pair.value, pair.valueLength, request.size);
        else {
            ok = pair.valueLength == 2 * sizeof request.signature
                 && TextScan::hexField(pair.value, pair.valueLength, request.signature, sizeof request.signature);
        }
        invalid = invalid || !ok;
    }
    // Text the pair reader could not take (a key without "=", an open quote,
    // more pairs than the table holds) is a syntax error.
    last = TextScan::skipSpace(last, end);
    if (last != end || pairs == 0 || seen != All) {
        m_sink->onBadRequest(UpdateProtocolErrorSyntax);
        return;
    }
    if (unsupported) {
        m_sink->onBadRequest(UpdateProtocolErrorUnsupportedParameter);
        return;
    }
    if (invalid) {
        m_sink->onBadRequest(UpdateProtocolErrorInvalidValue);
        return;
    }
    m_sink->onPrepare(request);
}
