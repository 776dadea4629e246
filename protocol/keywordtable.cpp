/*
 * Defines the constant tables that tie the protocol's words to numbers; the matching itself is
 * done by their users. For headers and field keys the row position is the identifier and must
 * agree with the BlockType and FieldKey enumerations, while the value column carries extra data
 * such as a port group. Including the header matters beyond the types: its extern declarations
 * give these const arrays external linkage, which they would otherwise lack in C++.
 */
#include "keywordtable.h"

namespace Patchora {
namespace Protocol {

// sizeof counts the terminating NUL, hence the - 1: "ACK" occupies 4 bytes and gets length 3. This
// works for string literals alone; with a pointer, sizeof would give the pointer's size.
#define KEYWORD(text, value)                                                                                           \
    {                                                                                                                  \
        text, int(sizeof(text) - 1), value                                                                             \
    }

// Row 8, "VIDEO OUTPUT ROUTING:", is VideoOutputRoutingBlock and its value 1 is the output group,
// the same as for "OUTPUT LABELS:". A row inserted in the middle shifts all later types, so the
// enumeration must change with it, and so must the ranges in portLines(), which treats types 8 to
// 11 as routes. The array size catches a surplus row, but a missing one compiles and leaves a null
// text at the end.
const BlockProtocol::KeywordEntry blockHeaders[BlockHeaderCount] = {
    KEYWORD("", 7), // no block open; never matches
    KEYWORD("PROTOCOL PREAMBLE:", 7),
    KEYWORD("PATCHORA DEVICE:", 7),
    KEYWORD("INPUT LABELS:", 0),
    KEYWORD("OUTPUT LABELS:", 1),
    KEYWORD("MONITORING OUTPUT LABELS:", 2),
    KEYWORD("SERIAL PORT LABELS:", 3),
    KEYWORD("FRAME LABELS:", 5),
    KEYWORD("VIDEO OUTPUT ROUTING:", 1),
    KEYWORD("VIDEO MONITORING OUTPUT ROUTING:", 2),
    KEYWORD("SERIAL PORT ROUTING:", 3),
    KEYWORD("PROCESSING UNIT ROUTING:", 4),
    KEYWORD("FRAME BUFFER ROUTING:", 5),
    KEYWORD("VIDEO OUTPUT LOCKS:", 1),
    KEYWORD("MONITORING OUTPUT LOCKS:", 2),
    KEYWORD("SERIAL PORT LOCKS:", 3),
    KEYWORD("PROCESSING UNIT LOCKS:", 4),
    KEYWORD("FRAME BUFFER LOCKS:", 5),
    KEYWORD("SERIAL PORT DIRECTIONS:", 3),
    KEYWORD("VIDEO INPUT STATUS:", 0),
    KEYWORD("VIDEO OUTPUT STATUS:", 1),
    KEYWORD("SERIAL PORT STATUS:", 3),
    KEYWORD("ALARM STATUS:", 6),
    KEYWORD("END PRELUDE:", 7),
    KEYWORD("ENGINEERING:", 7),
    KEYWORD("CONFIGURATION:", 7),
    KEYWORD("INPUT MAPPING:", 0),
    KEYWORD("OUTPUT MAPPING:", 1),
    KEYWORD("IPV TX SESSIONS:", 7),
    KEYWORD("IPV RX SESSIONS:", 7),
    KEYWORD("PING:", 7),
    KEYWORD("ACK", 7),
    KEYWORD("NAK", 7),
    KEYWORD("", 7), // the type given to unknown headers
};

// The value is 0 throughout, so a key is told apart by its position alone: "Layout:" is row 12,
// LayoutKey. Swapping two rows compiles and silently exchanges their meanings.
const BlockProtocol::KeywordEntry fieldKeys[FieldKeyCount] = {
    KEYWORD("Version:", 0),
    KEYWORD("Device present:", 0),
    KEYWORD("Model name:", 0),
    KEYWORD("Friendly name:", 0),
    KEYWORD("Unique ID:", 0),
    KEYWORD("Video inputs:", 0),
    KEYWORD("Video processing units:", 0),
    KEYWORD("Video outputs:", 0),
    KEYWORD("Video monitoring outputs:", 0),
    KEYWORD("Serial ports:", 0),
    KEYWORD("Debug mode:", 0),
    KEYWORD("Power:", 0),
    KEYWORD("Layout:", 0),
    KEYWORD("Output format:", 0),
    KEYWORD("Solo enabled:", 0),
    KEYWORD("Widescreen SD enabled:", 0),
    KEYWORD("Display border:", 0),
    KEYWORD("Display labels:", 0),
    KEYWORD("Display audio meters:", 0),
    KEYWORD("Display SDI tally:", 0),
    KEYWORD("Take Mode:", 0),
};

// "true" is 2 here but 1 in booleanWords, so the two tables are not interchangeable. In this and
// the following tables the value equals the row position; a word added at the end keeps that,
// provided its count in the header is raised too.
const BlockProtocol::KeywordEntry presenceWords[PresenceWordCount] = {KEYWORD("false", 0), KEYWORD("needs_update", 1),
                                                                      KEYWORD("true", 2)};
const BlockProtocol::KeywordEntry lockWords[LockWordCount] = {KEYWORD("U", 0), KEYWORD("O", 1), KEYWORD("L", 2),
                                                              KEYWORD("F", 3)};
const BlockProtocol::KeywordEntry directionWords[DirectionWordCount] = {KEYWORD("control", 0), KEYWORD("slave", 1),
                                                                        KEYWORD("auto", 2)};
const BlockProtocol::KeywordEntry interfaceWords[InterfaceWordCount] = {
    KEYWORD("None", 0), KEYWORD("BNC", 1), KEYWORD("Optical", 2), KEYWORD("Thunderbolt", 3), KEYWORD("RS422", 4)};
// The value is not the grid size but one less than its side: "3x3" gives 2.
const BlockProtocol::KeywordEntry layoutWords[LayoutWordCount] = {KEYWORD("1x1", 0), KEYWORD("2x2", 1),
                                                                  KEYWORD("3x3", 2), KEYWORD("4x4", 3)};
// The short and the long spellings are separate formats with their own values: "50i" is 0 and
// "1080i50" is 4, so neither can stand in for the other.
const BlockProtocol::KeywordEntry outputFormatWords[OutputFormatWordCount] = {
    KEYWORD("50i", 0),     KEYWORD("60i", 1),       KEYWORD("50p", 2),     KEYWORD("60p", 3),
    KEYWORD("1080i50", 4), KEYWORD("1080i5994", 5), KEYWORD("2160p25", 6), KEYWORD("2160p2997", 7)};
const BlockProtocol::KeywordEntry booleanWords[BooleanWordCount] = {KEYWORD("false", 0), KEYWORD("true", 1)};

#undef KEYWORD

} // namespace Protocol
} // namespace Patchora
