/*
 * Turns the unit's reply lines into calls on m_sink. handleLine() finds the keyword that opens a
 * line, then m_pending, the request being answered, decides which keywords fit and which handler
 * parses the rest. A keyword that does not fit goes to unexpected(), a line without one to
 * onUnrecognisedLine(). Without a sink, lines are still parsed but nothing is reported.
 */
#include "updateprotocolclientdecoder.h"

#include "textscan.h"

#include <climits>
#include <cstring>

namespace {

// Tried in this order: "ok:" must come before "ok".
const char *const Keywords[] = {"Update Protocol Version:", "ok:", "ok", "error:", "status:", "unknown"};
// An entry's index is the keyword code compared with UpdateProtocolKeyword and given to the sink,
// so the table and those constants must change together.
constexpr int KeywordCount = int(sizeof Keywords / sizeof Keywords[0]);

// In value order; 11 is never produced, 12 stands for any other text.
const char *const ErrorReasons[] = {
    "ok",          "syntax",       "invalid value", "unsupported request", "unsupported parameter",
    "no resource", "invalid size", "invalid state", "checksum mismatch",   "commit failed",
    "rejected",
};

// Reads leading digits; saturates instead of overflowing. False without a digit.
bool decimal(const char *text, unsigned length, int &out, unsigned *used = nullptr)
{
    uint64_t value = 0;
    const TextScan::DigitRun run = TextScan::scanDigits(text, length, INT_MAX, value);
    // Set even when no digit was found (then 0), because handleGreeting() goes on from this
    // position.
    if (used)
        *used = unsigned(run.digits);
    // out stays untouched on failure, so a default set by the caller survives.
    if (run.digits == 0)
        return false;
    out = int(value);
    return true;
}

// The text between the quotes; false without both quotes and one character.
bool quoted(const char *value, unsigned length, const char *&text, unsigned &textLength)
{
    // The length is tested first, so an empty value never reaches value[length - 1].
    if (length < 3 || value[0] != '"' || value[length - 1] != '"')
        return false;
    text = value + 1;
    textLength = length - 2;
    return true;
}

bool quotedInto(const char *value, unsigned length, char *field, unsigned fieldSize)
{
    const char *text = nullptr;
    unsigned textLength = 0;
    if (!quoted(value, length, text, textLength))
        return false;
    // A text too long for the field is cut, not refused: of 20 characters a 16-byte field keeps
    // 15, leaving one byte for the terminator.
    const unsigned kept = textLength < fieldSize - 1 ? textLength : fieldSize - 1;
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text, kept);
    return true;
}

} // namespace

void UpdateProtocolClientDecoder::unexpected(int keyword)
{
    if (m_sink)
        m_sink->onUnexpectedReply(keyword);
}

void UpdateProtocolClientDecoder::handleLine()
{
    const char *text = line();
    const unsigned length = lineLength();
    // Sent before any parsing, so the sink also sees lines that are then rejected.
    if (m_sink)
        m_sink->onLine(text, length + 1);

    int keyword = -1;
    unsigned skip = 0;
    for (int k = 0; k < KeywordCount; ++k) {
        if (TextScan::startsWithNoCase(text, length, Keywords[k])) {
            keyword = k;
            skip = unsigned(std::strlen(Keywords[k]));
            break;
        }
    }
    if (keyword < 0) {
        if (m_sink)
            m_sink->onUnrecognisedLine();
        return;
    }
    // For "OK: a=1" the match on "ok:" sets skip to 3, the space makes it 4, and rest starts at
    // "a=1".
    while (skip < length && TextScan::isSpace(text[skip]))
        ++skip;
    const char *rest = text + skip;
    const unsigned restLength = length - skip;

    using namespace UpdateProtocolKeyword;
    using namespace UpdateProtocolRequest;
    switch (m_pending) {
    case Ping:
    case Prepare:
    case Finish:
    case Reset:
    case Commit:
    case Data:
        // A bare "ok" is the acknowledgement for all these requests; "ok:" with values is a
        // different keyword and counts as unexpected.
        if (keyword == Ok) {
            if (m_sink)
                m_sink->onAck();
        } else if (keyword == Error) {
            // Progress lines are accepted for Commit and Data alone, and do not acknowledge them:
            // that still takes an "ok".
            handleError(rest, restLength);
        } else if (keyword == Status && (m_pending == Commit || m_pending == Data)) {
            handleStatus(rest);
        } else {
            unexpected(keyword);
        }
        return;
    case DeviceInfo:
        // Only "ok:" fits here; even an "error:" line goes to unexpected() and not to onNak().
        if (keyword == OkWithValues)
            handleDeviceInfo(rest);
        else
            unexpected(keyword);
        return;
    case Greeting:
        // Either a version line or device information is accepted as the greeting.
        if (keyword == Version)
            handleGreeting(rest, restLength);
        else if (keyword == OkWithValues)
            handleDeviceInfo(rest);
        else
            unexpected(keyword);
        return;
    default:
        unexpected(keyword);
        return;
    }
}

void UpdateProtocolClientDecoder::handleGreeting(const char *rest, unsigned length)
{
    unsigned used = 0;
    // Cleared first because decimal() writes nothing without a digit. "1.4" gives major 1 and used
    // 1, the loop steps over the dot, and minor becomes 4; "1" alone is reported as 1.0.
    m_major = 0;
    m_minor = 0;
    decimal(rest, length, m_major, &used);
    while (used < length && (rest[used] == ' ' || rest[used] == '.'))
        ++used;
    decimal(rest + used, length - used, m_minor);
    if (m_sink)
        m_sink->onVersion(m_major, m_minor);
}

void UpdateProtocolClientDecoder::handleError(const char *rest, unsigned length)
{
    UpdateProtocolErrorCodeId reason = UpdateProtocolErrorOther;
    // The index is the error code, so "invalid size" gives 6. No entry is the beginning of
    // another, so the order matters for the codes but not for the matching.
    for (int i = 0; i < int(sizeof ErrorReasons / sizeof ErrorReasons[0]); ++i) {
        if (TextScan::startsWithNoCase(rest, length, ErrorReasons[i])) {
            reason = UpdateProtocolErrorCodeId(i);
            break;
        }
    }
    if (m_sink)
        m_sink->onNak(reason);
}

void UpdateProtocolClientDecoder::handleStatus(const char *rest)
{
    // One line may carry several pairs: erase=100 and write=20 during a commit make two calls.
    // Pairs that are unknown or have no number are passed over, and the line is unexpected only if
    // none was usable.
    parsePairs(rest);
    int reported = 0;
    Pair pair;
    while (nextPair(pair)) {
        int percent = 0;
        if (m_pending == UpdateProtocolRequest::Commit) {
            if (TextScan::startsWithNoCase(pair.key, pair.keyLength, "erase=")
                && decimal(pair.value, pair.valueLength, percent)) {
                ++reported;
                if (m_sink)
                    m_sink->onEraseProgress(percent);
            } else if (TextScan::startsWithNoCase(pair.key, pair.keyLength, "write=")
                       && decimal(pair.value, pair.valueLength, percent)) {
                ++reported;
                if (m_sink)
                    m_sink->onWriteProgress(percent);
            }
        } else if (TextScan::startsWithNoCase(pair.key, pair.keyLength, "verify=")
                   && decimal(pair.value, pair.valueLength, percent)) {
            ++reported;
            if (m_sink)
                m_sink->onVerifyProgress(percent);
        }
    }
    if (reported == 0)
        unexpected(UpdateProtocolKeyword::Status);
}

bool UpdateProtocolClientDecoder::storeDeviceInfoValue(const Pair &pair)
{
    const char *key = pair.key;
    const unsigned keyLength = pair.keyLength;
    const char *value = pair.value;
    const unsigned valueLength = pair.valueLength;
    // The names include the "=", which keeps "productId=" from matching the key "productIdType=".
    const auto is = [&](const char *name) { return TextScan::startsWithNoCase(key, keyLength, name); };

    if (is("protocolVersion=")) {
        if (!decimal(value, valueLength, m_info.protocolVersion))
            return false;
        // A presence bit is set only after its value was parsed, so a malformed value counts as
        // missing.
        m_present |= HasProtocolVersion;
        return true;
    }
    if (is("productIdType=")) {
        const char *text = nullptr;
        unsigned textLength = 0;
        if (!quoted(value, valueLength, text, textLength) || textLength != 3)
            return false;
        // Unlike the keys, the type must match in capitals.
        if (std::memcmp(text, "PCI", 3) == 0)
            m_info.productIdType = UpdateProtocolProductIdPci;
        else if (std::memcmp(text, "USB", 3) == 0)
            m_info.productIdType = UpdateProtocolProductIdUsb;
        else if (std::memcmp(text, "REV", 3) == 0)
            m_info.productIdType = UpdateProtocolProductIdRev;
        else
            return false;
        m_present |= HasProductIdType;
        return true;
    }
    if (is("productId=")) {
        if (!TextScan::hexField(value, valueLength, m_info.productId, sizeof m_info.productId))
            return false;
        m_present |= HasProductId;
        return true;
    }
    if (is("uniqueId=")) {
        if (!quotedInto(value, valueLength, m_info.uniqueId, sizeof m_info.uniqueId))
            return false;
        m_present |= HasUniqueId;
        return true;
    }
    if (is("internalVersions=")) {
        if (!quotedInto(value, valueLength, m_info.internalVersions, sizeof m_info.internalVersions))
            return false;
        m_present |= HasInternalVersions;
        return true;
    }
    if (is("challenge=")) {
        if (!TextScan::hexField(value, valueLength, m_info.challenge, sizeof m_info.challenge))
            return false;
        m_present |= HasChallenge;
        return true;
    }
    if (is("releaseVersion=")) {
        if (!quotedInto(value, valueLength, m_info.releaseVersion, sizeof m_info.releaseVersion))
            return false;
        m_present |= HasReleaseVersion;
        return true;
    }
    if (is("maxBlobsAllowed=")) {
        if (!quotedInto(value, valueLength, m_info.maxBlobsAllowed, sizeof m_info.maxBlobsAllowed))
            return false;
        m_present |= HasMaxBlobsAllowed;
        return true;
    }
    // An unknown key is no error for the reply; handleDeviceInfo() goes on with the next pair.
    return false;
}

void UpdateProtocolClientDecoder::handleDeviceInfo(const char *rest)
{
    if (parsePairs(rest) == 0) {
        unexpected(UpdateProtocolKeyword::OkWithValues);
        return;
    }
    // Starts from empty so that no value of an earlier reply is mixed into this one; a reply
    // without pairs has already returned and leaves the old data alone.
    m_info = UpdateProtocolDeviceInfo();
    m_present = 0;
    bool stored = false;
    Pair pair;
    // The call must stand left of the ||: the other way round, the first stored value would
    // short-circuit it and the remaining pairs would be skipped.
    while (nextPair(pair))
        stored = storeDeviceInfoValue(pair) || stored;
    // No usable value at all is an unexpected reply; some values without all the required ones is
    // reported below as incomplete.
    if (!stored) {
        unexpected(UpdateProtocolKeyword::OkWithValues);
        return;
    }
    if (!m_sink)
        return;
    // Compared with the whole mask, since a plain non-zero test would pass with a single required
    // value present.
    if ((m_present & RequiredPresence) == RequiredPresence)
        m_sink->onDeviceInfo(m_info);
    else
        m_sink->onIncompleteDeviceInfo();
}
