/*
 * Writes message-sink calls as protocol text, the reverse of the decoder. The line operations
 * format numbers into small stack buffers, list the parts of the line as pieces and hand them to
 * writeLine(), which measures them, cuts outside text if it must, and copies the result into the
 * base class's buffer. The block type set by beginBlock() matters in between, because routeLine()
 * writes serial port routes differently.
 */
#include "patchoraencoder.h"

#include <cstring>

namespace Patchora {
namespace Protocol {
namespace {

// Room for "4294967295 -2147483648 " and the like.
constexpr int NumberRoom = 16;

int formatUnsigned(char *out, unsigned value)
{
    char digits[NumberRoom];
    int n = 0;
    // Digits come lowest first and are reversed below: 205 is collected as 5, 0, 2. Testing at the
    // end makes zero give one digit. No terminator is written; the caller uses the returned
    // length.
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return n;
}

int formatSigned(char *out, int value)
{
    if (value >= 0)
        return formatUnsigned(out, unsigned(value));
    out[0] = '-';
    // Negating as unsigned also works for the lowest int, whose magnitude does not fit an int:
    // -2147483648 gives 2147483648.
    return 1 + formatUnsigned(out + 1, 0u - unsigned(value));
}

// The length of a text argument as "%.*s" (or "%s" for -1) would print it.
int textLength(const char *text, int length)
{
    if (!text)
        return 0;
    if (length < 0)
        return int(std::strlen(text));
    // The search stays within `length`, so the text needs no terminator; an earlier NUL ends it,
    // as in "abc\0defg" with length 8, which gives 3.
    const void *nul = std::memchr(text, '\0', size_t(length));
    return nul ? int(static_cast<const char *>(nul) - text) : length;
}

const BlockProtocol::KeywordEntry &portCountKey(PortGroup group)
{
    // Indexed by PortGroup, so the row must keep that enum's order. There is no range check here;
    // portCountLine() makes it first.
    static const int keys[] = {VideoInputsKey, VideoOutputsKey, VideoMonitoringOutputsKey, SerialPortsKey,
                               VideoProcessingUnitsKey};
    return fieldKeys[keys[group]];
}

} // namespace

void Encoder::writeLine(const Piece *pieces, int count)
{
    // A copy, since the lengths change below. It has room for four pieces, so no caller may pass
    // more.
    Piece cut[4];
    int total = 1; // the line feed
    for (int i = 0; i < count; ++i) {
        cut[i] = pieces[i];
        if (cut[i].text)
            cut[i].length = textLength(cut[i].data, cut[i].length);
        total += cut[i].length;
    }
    // A line longer than the whole buffer loses the end of its text, never its
    // line feed, and is not cut inside a UTF-8 sequence.
    for (int i = count - 1; i >= 0 && total > m_capacity; --i) {
        if (!cut[i].text || cut[i].length == 0)
            continue;
        // With a capacity of 100 and a total of 112, a text of 30 bytes keeps 18. The loop runs
        // from the last piece, so an earlier text is cut only when emptying the later ones was not
        // enough.
        int keep = cut[i].length - (total - m_capacity);
        if (keep < 0)
            keep = 0;
        // data[keep] is the first byte dropped. While it is a continuation byte (10xxxxxx), the
        // cut moves back, until it falls before the start of a character.
        while (keep > 0 && (static_cast<unsigned char>(cut[i].data[keep]) & 0xC0) == 0x80)
            --keep;
        total -= cut[i].length - keep;
        cut[i].length = keep;
    }
    // The fixed parts alone do not fit, so the whole line is left out rather than sent broken.
    if (total > m_capacity)
        return;

    // Room for the whole line is claimed first, and m_position is read only afterwards, so any
    // move reserve() makes is seen.
    reserve(total);
    char *out = m_position;
    for (int i = 0; i < count; ++i) {
        // Also keeps a null text, whose length is 0, away from memcpy().
        if (cut[i].length <= 0)
            continue;
        std::memcpy(out, cut[i].data, size_t(cut[i].length));
        if (cut[i].text) {
            // A line break inside a text would end the line early on the wire.
            for (int k = 0; k < cut[i].length; ++k) {
                if (out[k] == '\n' || out[k] == '\r')
                    out[k] = ' ';
            }
        }
        out += cut[i].length;
    }
    *out = '\n';
    advance(total);
}

void Encoder::beginBlock(int type)
{
    m_blockType = type;
    if (type <= NoBlock || type >= UnknownBlock)
        return; // no header text: an empty line here would end a block instead
    const Piece line[] = {{blockHeaders[type].text, blockHeaders[type].length, false}};
    writeLine(line, 1);
}

// The flag is ignored: a block without field lines still goes out as its header and the empty
// line. The type is cleared after the flush, so currentBlockType() still names the block while
// flush() runs.
void Encoder::endBlock(bool)
{
    reserve(1);
    if (m_room >= 1) {
        *m_position = '\n';
        advance(1);
    }
    flush();
    m_blockType = NoBlock;
}

void Encoder::version(unsigned major, unsigned minor)
{
    char numbers[2 * NumberRoom];
    int n = formatUnsigned(numbers, major);
    numbers[n++] = '.';
    n += formatUnsigned(numbers + n, minor);
    const Piece line[] = {
        {fieldKeys[VersionKey].text, fieldKeys[VersionKey].length, false}, {" ", 1, false}, {numbers, n, false}};
    writeLine(line, 3);
}

void Encoder::devicePresent(int presence)
{
    keyWordLine(DevicePresentKey, presenceWords, PresenceWordCount, presence);
}

void Encoder::modelName(const char *text, int length)
{
    keyTextLine(ModelNameKey, text, length);
}

void Encoder::friendlyName(const char *text, int length)
{
    keyTextLine(FriendlyNameKey, text, length);
}

void Encoder::uniqueIdText(const char *text, int length)
{
    keyTextLine(UniqueIdKey, text, length);
}

void Encoder::portCountLine(PortGroup group, int count)
{
    // portCountKey() indexes its table with the group, so a value outside the enum's run must stop
    // here.
    if (group < Input || group > ProcessingUnit)
        return;
    const BlockProtocol::KeywordEntry &key = portCountKey(group);
    char number[NumberRoom];
    // Written as unsigned, so the count must not be negative; the values in mappingLine() and
    // sessionLine() follow the same rule.
    const int n = formatUnsigned(number, unsigned(count));
    const Piece line[] = {{key.text, key.length, false}, {" ", 1, false}, {number, n, false}};
    writeLine(line, 3);
}

void Encoder::labelLine(unsigned index, const char *text, int length)
{
    char head[NumberRoom];
    int n = formatUnsigned(head, index);
    head[n++] = ' ';
    const Piece line[] = {{head, n, false}, {text, length, true}};
    writeLine(line, 2);
}

void Encoder::routeLine(unsigned index, int source)
{
    // A serial port routed to itself is written as -1: routeLine(4, 4) gives "4 -1", which the
    // decoder turns back into 4. Other blocks write the source as it is.
    if (m_blockType == SerialPortRoutingBlock && (source < 0 || unsigned(source) == index))
        source = -1;
    char text[2 * NumberRoom];
    int n = formatUnsigned(text, index);
    text[n++] = ' ';
    n += formatSigned(text + n, source);
    const Piece line[] = {{text, n, false}};
    writeLine(line, 1);
}

void Encoder::frameBufferRouteLine(unsigned index, const char *text, int length)
{
    char head[NumberRoom];
    int n = formatUnsigned(head, index);
    head[n++] = ' ';
    // Null text and text that starts with a NUL count as empty too. The length is replaced along
    // with the text, since the old one belongs to the caller's pointer.
    if (textLength(text, length) == 0) {
        text = "-1";
        length = 2;
    }
    const Piece line[] = {{head, n, false}, {text, length, true}};
    writeLine(line, 2);
}

void Encoder::lockLine(unsigned index, int lock)
{
    indexWordLine(index, lockWords, LockWordCount, lock);
}

void Encoder::statusLine(unsigned index, int interfaceType)
{
    indexWordLine(index, interfaceWords, InterfaceWordCount, interfaceType);
}

void Encoder::directionLine(unsigned index, int direction)
{
    indexWordLine(index, directionWords, DirectionWordCount, direction);
}

void Encoder::layoutLine(LayoutId layout)
{
    keyWordLine(LayoutKey, layoutWords, LayoutWordCount, layout);
}

void Encoder::outputFormatLine(OutputFormat format)
{
    keyWordLine(OutputFormatKey, outputFormatWords, OutputFormatWordCount, format);
}

void Encoder::mappingLine(unsigned index, const QByteArray &address, int value)
{
    char head[NumberRoom];
    int n = formatUnsigned(head, index);
    head[n++] = ' ';
    char tail[NumberRoom];
    tail[0] = ' ';
    const int t = 1 + formatUnsigned(tail + 1, unsigned(value));
    // Only the address may be cut, so the number after it survives in an overlong line.
    const Piece line[] = {{head, n, false}, {address.constData(), int(address.size()), true}, {tail, t, false}};
    writeLine(line, 3);
}

void Encoder::sessionLine(const QByteArray &address, int number, const QByteArray &detail)
{
    char middle[NumberRoom + 2];
    middle[0] = ' ';
    int n = 1 + formatUnsigned(middle + 1, unsigned(number));
    middle[n++] = ' ';
    // The detail comes last and is therefore shortened before the address.
    const Piece line[] = {{address.constData(), int(address.size()), true},
                          {middle, n, false},
                          {detail.constData(), int(detail.size()), true}};
    writeLine(line, 3);
}

void Encoder::keyTextLine(int key, const char *text, int length)
{
    const Piece line[] = {{fieldKeys[key].text, fieldKeys[key].length, false}, {" ", 1, false}, {text, length, true}};
    writeLine(line, 3);
}

void Encoder::keyWordLine(int key, const BlockProtocol::KeywordEntry *table, int count, int index)
{
    // A number without a word in the table writes no line at all, rather than a key with no value;
    // indexWordLine() does the same.
    if (index < 0 || index >= count)
        return;
    const Piece line[] = {{fieldKeys[key].text, fieldKeys[key].length, false},
                          {" ", 1, false},
                          {table[index].text, table[index].length, false}};
    writeLine(line, 3);
}

void Encoder::indexWordLine(unsigned index, const BlockProtocol::KeywordEntry *table, int count, int word)
{
    if (word < 0 || word >= count)
        return;
    char head[NumberRoom];
    int n = formatUnsigned(head, index);
    head[n++] = ' ';
    const Piece line[] = {{head, n, false}, {table[word].text, table[word].length, false}};
    writeLine(line, 2);
}

} // namespace Protocol
} // namespace Patchora
