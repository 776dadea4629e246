#pragma once
// The few facts of DNS on the wire that the direct query and the emulator's
// responder share: record types and class, the port, the service asked for.

#include <cstddef>
#include <cstdint>

namespace DnsWire {

constexpr uint16_t TypeA = 1;
constexpr uint16_t TypePtr = 12;
constexpr uint16_t TypeTxt = 16;
constexpr uint16_t TypeSrv = 33;
constexpr uint16_t TypeAny = 255;
constexpr uint16_t ClassIn = 1;
constexpr uint16_t ClassAny = 255;
constexpr uint16_t CacheFlush = 0x8000;
constexpr uint16_t Port = 5353;
constexpr size_t MaxNameLength = 255;
// The service type units advertise, and its full name in the local domain
// as a direct query asks for it (without the closing dot).
constexpr const char ServiceType[] = "_corvantide._tcp";
constexpr const char ServiceName[] = "_corvantide._tcp.local";

} // namespace DnsWire

class ByteReader;
class QByteArray;

namespace DnsWire {

// Reads a name written out as labels up to the zero byte, joined by dots. A
// compression pointer, a reserved label type or a name over MaxNameLength
// bytes is refused: questions come first in a message, so nothing earlier
// could be pointed at.
bool readUncompressedName(ByteReader &reader, QByteArray &name);

// Big-endian writers for building messages.
void appendU16(QByteArray &out, uint16_t value);
void appendU32(QByteArray &out, uint32_t value);
// The text of one label: at most 63 bytes, cut between UTF-8 characters.
QByteArray cutLabel(const QByteArray &label);
// One label, cut as cutLabel() does, with its length byte.
void appendLabel(QByteArray &out, const QByteArray &label);
// A dotted name written out as labels and the closing zero byte.
void appendName(QByteArray &out, const QByteArray &dottedName);

} // namespace DnsWire
