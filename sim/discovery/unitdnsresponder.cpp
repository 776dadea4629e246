#include "unitdnsresponder.h"

#include "bytereader.h"
#include "dnswire.h"

#include <QNetworkDatagram>

namespace {
using namespace DnsWire;
constexpr uint16_t MdnsPort = Port;

const QByteArray serviceType = QByteArray(ServiceName);


void putRecordHead(QByteArray &out, uint16_t namePointer, uint16_t type, uint16_t recordClass, uint32_t ttl,
                   int dataLength)
{
    appendU16(out, uint16_t(0xC000 | namePointer));
    appendU16(out, type);
    appendU16(out, recordClass);
    appendU32(out, ttl);
    appendU16(out, uint16_t(dataLength));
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
    appendU16(reply, id);
    appendU16(reply, 0x8400); // response, authoritative
    appendU16(reply, 1);
    appendU16(reply, 1);
    appendU16(reply, 0);
    appendU16(reply, 3);
    // The question, written out in full at offset 12.
    appendName(reply, serviceType);
    // Where the last label ("local") of the question starts, for the SRV target.
    const uint16_t localOffset = uint16_t(12 + serviceType.lastIndexOf('.') + 1);
    appendU16(reply, TypePtr);
    appendU16(reply, ClassIn);

    // Answer: PTR to the instance, whose label is followed by a pointer to
    // the service type.
    const QByteArray instance = cutLabel(m_service.instanceName.toUtf8());
    putRecordHead(reply, 12, TypePtr, ClassIn, 4500, 1 + instance.size() + 2);
    const uint16_t instanceOffset = uint16_t(reply.size());
    appendLabel(reply, instance);
    appendU16(reply, 0xC000 | 12);

    // SRV: port and target host "<host>.local".
    const QByteArray host = cutLabel(m_service.hostName.toUtf8());
    putRecordHead(reply, instanceOffset, TypeSrv, CacheFlush | ClassIn, 120, 6 + 1 + host.size() + 2);
    appendU16(reply, 0);
    appendU16(reply, 0);
    appendU16(reply, m_service.port);
    const uint16_t hostOffset = uint16_t(reply.size());
    appendLabel(reply, host);
    appendU16(reply, 0xC000 | localOffset);

    const QByteArray txt = m_service.txtRecord();
    putRecordHead(reply, instanceOffset, TypeTxt, CacheFlush | ClassIn, 4500, txt.size());
    reply.append(txt);

    putRecordHead(reply, hostOffset, TypeA, CacheFlush | ClassIn, 120, 4);
    appendU32(reply, m_service.address.toIPv4Address());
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
