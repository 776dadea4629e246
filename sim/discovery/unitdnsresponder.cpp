#include "unitdnsresponder.h"

#include "bytereader.h"
#include "dnswire.h"

#include <QNetworkDatagram>

namespace {
using namespace DnsWire;
constexpr uint16_t MdnsPort = Port;

const QByteArray serviceType = QByteArray(ServiceName);

// The head of a record whose owner name is the name at `nameOffset`.
void putRecordHead(ByteWriter &out, uint16_t nameOffset, uint16_t type, uint16_t recordClass, uint32_t ttl,
                   int dataLength)
{
    RecordHead head;
    head.namePointer = pointerTo(nameOffset);
    head.type = type;
    head.recordClass = recordClass;
    head.ttl = ttl;
    head.dataLength = uint16_t(dataLength);
    head.write(out);
}

} // namespace

UnitDnsResponder::UnitDnsResponder(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &UnitDnsResponder::readPendingDatagrams);
}

bool UnitDnsResponder::listen(const QHostAddress &address, uint16_t port)
{
    // Shared, because a multicast responder of the host may hold the wildcard
    // address of the same port; unicast to this address still reaches us.
    return m_socket.bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
}

QByteArray UnitDnsResponder::replyTo(const QByteArray &query) const
{
    ByteReader reader(query.constData(), size_t(query.size()));
    uint16_t id = 0, flags = 0, questions = 0;
    if (!reader.u16be(id) || !reader.u16be(flags) || !reader.u16be(questions) || !reader.skip(6))
        return {};
    if ((flags & 0x8000) || questions < 1)
        return {};
    QByteArray name;
    uint16_t type = 0, recordClass = 0;
    if (!readUncompressedName(reader, name) || !reader.u16be(type) || !reader.u16be(recordClass))
        return {};
    if (name.toLower() != serviceType || (type != TypePtr && type != TypeAny)
        || ((recordClass & 0x7FFF) != ClassIn && (recordClass & 0x7FFF) != ClassAny))
        return {};

    QByteArray reply;
    ByteWriter out(reply);
    out.u16be(id).u16be(0x8400); // response, authoritative
    out.u16be(1).u16be(1).u16be(0).u16be(3);
    // The question, written out in full at offset 12.
    appendName(out, serviceType);
    // Where the last label ("local") of the question starts, for the SRV target.
    const uint16_t localOffset = uint16_t(12 + serviceType.lastIndexOf('.') + 1);
    out.u16be(TypePtr).u16be(ClassIn);

    // Answer: PTR to the instance, whose label is followed by a pointer to
    // the service type.
    const QByteArray instance = cutLabel(m_service.instanceName.toUtf8());
    putRecordHead(out, 12, TypePtr, ClassIn, 4500, 1 + instance.size() + 2);
    const uint16_t instanceOffset = uint16_t(out.position());
    appendLabel(out, instance);
    out.u16be(pointerTo(12));

    // SRV: port and target host "<host>.local".
    const QByteArray host = cutLabel(m_service.hostName.toUtf8());
    putRecordHead(out, instanceOffset, TypeSrv, CacheFlush | ClassIn, 120, 6 + 1 + host.size() + 2);
    out.u16be(0).u16be(0).u16be(m_service.port);
    const uint16_t hostOffset = uint16_t(out.position());
    appendLabel(out, host);
    out.u16be(pointerTo(localOffset));

    const QByteArray txt = m_service.txtRecord();
    putRecordHead(out, instanceOffset, TypeTxt, CacheFlush | ClassIn, 4500, txt.size());
    out.bytes(txt);

    putRecordHead(out, hostOffset, TypeA, CacheFlush | ClassIn, 120, 4);
    out.u32be(m_service.address.toIPv4Address());
    return reply;
}

void UnitDnsResponder::readPendingDatagrams()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        // A query from port 5353 is ordinary multicast DNS, answered by the
        // DNS-SD daemon; only direct (legacy unicast) queries are ours.
        if (!datagram.isValid() || datagram.senderPort() == MdnsPort || datagram.senderPort() <= 0)
            continue;
        const QByteArray reply = replyTo(datagram.data());
        if (reply.isEmpty())
            continue;
        if (m_socket.writeDatagram(reply, datagram.senderAddress(), uint16_t(datagram.senderPort())) > 0) {
            ++m_replies;
            emit replied(reply);
        }
    }
}
