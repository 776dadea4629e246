#include "dnsquery.h"

#include "bytereader.h"
#include "dnswire.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QStringList>

namespace {
using namespace DnsWire;

// Moves past a record's owner name: written-out labels ending in a zero byte or
// in a compression pointer. The pointer is not followed, so a pointer loop
// cannot hold the decoder. `pointer` gets the name's first two bytes when the
// name is only a pointer.
bool skipOwnerName(ByteReader &reader, uint16_t &pointer)
{
    pointer = 0;
    size_t total = 0;
    bool first = true;
    for (;;) {
        uint8_t length = 0;
        if (!reader.u8(length))
            return false;
        if (length == 0)
            return true;
        if ((length & 0xC0) == 0xC0) {
            uint8_t low = 0;
            if (!reader.u8(low))
                return false;
            if (first)
                pointer = uint16_t((length << 8) | low);
            return true;
        }
        if (length >= 0x40)
            return false;
        total += 1 + length;
        if (total > MaxNameLength || !reader.skip(length))
            return false;
        first = false;
    }
}

struct FixedPart {
    uint16_t namePointer = 0;
    uint16_t type = 0;
    uint16_t recordClass = 0;
    uint32_t ttl = 0;
    uint16_t dataLength = 0;
};

bool readFixedPart(ByteReader &reader, FixedPart &part)
{
    return skipOwnerName(reader, part.namePointer) && reader.u16be(part.type) && reader.u16be(part.recordClass)
           && reader.u32be(part.ttl) && reader.u16be(part.dataLength) && part.dataLength <= reader.remaining();
}

// The instance name: labels from the start of the PTR data while the position
// is before its last two bytes (the pointer to the service type).
bool readInstanceName(const uint8_t *data, uint16_t dataLength, QString &name)
{
    ByteReader reader(data, dataLength);
    QStringList labels;
    while (dataLength >= 3 && reader.position() < size_t(dataLength - 2)) {
        uint8_t length = 0;
        if (!reader.u8(length))
            return false;
        if (length == 0 || length >= 0xC0)
            break;
        if (length >= 0x40)
            return false;
        const uint8_t *label = nullptr;
        if (!reader.view(label, length))
            return false;
        labels.append(QString::fromUtf8(reinterpret_cast<const char *>(label), length));
    }
    name = labels.join(QLatin1Char('.'));
    return true;
}
} // namespace

DNSQuery::DNSQuery(QObject *parent) : QObject(parent)
{
    m_socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    connect(&m_socket, &QUdpSocket::readyRead, this, &DNSQuery::readPendingDatagrams);
}

DNSQuery::~DNSQuery() = default;

QByteArray DNSQuery::buildQuery(uint16_t queryId, const QString &name)
{
    QByteArray datagram;
    appendU16(datagram, queryId);
    appendU16(datagram, 0x0100); // a standard query, recursion desired
    appendU16(datagram, 1);
    appendU16(datagram, 0);
    appendU16(datagram, 0);
    appendU16(datagram, 0);
    appendName(datagram, name.toUtf8());
    appendU16(datagram, TypePtr);
    appendU16(datagram, ClassIn);
    return datagram;
}

bool DNSQuery::sendQuery(const QHostAddress &address, uint16_t port, const QString &name)
{
    if (!(address.isEqual(expectedAddress, QHostAddress::TolerantConversion) && port == expectedPort))
        m_sentIds.clear();
    expectedId = uint16_t(QRandomGenerator::global()->generate() & 0xFFFF);
    expectedPort = port;
    expectedAddress = address;
    m_sentIds.append(expectedId);
    while (m_sentIds.size() > RememberedIds)
        m_sentIds.removeFirst();
    return m_socket.writeDatagram(buildQuery(expectedId, name), address, port) > 0;
}

void DNSQuery::expectIdForTesting(uint16_t queryId)
{
    expectedId = queryId;
    m_sentIds.append(queryId);
}

bool DNSQuery::decodeReply(const QByteArray &datagram)
{
    ByteReader reader(datagram.constData(), size_t(datagram.size()));
    uint16_t header[6] = {};
    for (uint16_t &field : header) {
        if (!reader.u16be(field))
            return false;
    }
    if (header[2] != 1 || header[3] != 1 || !m_sentIds.contains(header[0]))
        return false;

    QByteArray name;
    uint16_t qType = 0;
    uint16_t qClass = 0;
    if (!readUncompressedName(reader, name) || !reader.u16be(qType) || !reader.u16be(qClass))
        return false;

    FixedPart fixed;
    const uint8_t *data = nullptr;
    AnswerRecord decodedAnswer;
    if (!readFixedPart(reader, fixed) || !reader.view(data, fixed.dataLength)
        || !readInstanceName(data, fixed.dataLength, decodedAnswer.instanceName))
        return false;
    decodedAnswer.namePointer = fixed.namePointer;
    decodedAnswer.type = fixed.type;
    decodedAnswer.recordClass = fixed.recordClass;
    decodedAnswer.ttl = fixed.ttl;
    decodedAnswer.dataLength = fixed.dataLength;

    std::vector<std::unique_ptr<DNSAdditionalRecord>> records;
    for (uint16_t i = 0; i < header[5]; ++i) {
        if (!readFixedPart(reader, fixed) || !reader.view(data, fixed.dataLength))
            return false;
        std::unique_ptr<DNSAdditionalRecord> record;
        if (fixed.type == TypeA)
            record = std::make_unique<DNSHostAddressRecord>();
        else if (fixed.type == TypeTxt)
            record = std::make_unique<DNSTXTRecord>();
        else if (fixed.type == TypeSrv)
            record = std::make_unique<DNSSRVRecord>();
        if (!record)
            continue;
        record->namePointer = fixed.namePointer;
        record->type = fixed.type;
        record->recordClass = fixed.recordClass;
        record->ttl = fixed.ttl;
        record->dataLength = fixed.dataLength;
        // The next record starts after the whole record data, whatever the
        // decoder of this one needed of it.
        if (record->parse(reinterpret_cast<const char *>(data)) < 0)
            return false;
        records.push_back(std::move(record));
    }

    id = header[0];
    flags = header[1];
    questionCount = header[2];
    answerCount = header[3];
    authorityCount = header[4];
    additionalCount = header[5];
    questionName = QString::fromLatin1(name);
    questionType = qType;
    questionClass = qClass;
    answer = decodedAnswer;
    for (auto &record : records)
        m_records.push_back(std::move(record));
    return true;
}

void DNSQuery::readPendingDatagrams()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        if (!datagram.isValid())
            continue;
        // Only the address and port that were asked may answer.
        if (datagram.senderPort() != expectedPort
            || !datagram.senderAddress().isEqual(expectedAddress, QHostAddress::TolerantConversion))
            continue;
        // A reply to a query this object did not send (another program's, or
        // forged) is no answer to ours, whenever it comes.
        const QByteArray data = datagram.data();
        if (data.size() < 2 || !m_sentIds.contains(uint16_t(uint8_t(data[0]) << 8 | uint8_t(data[1]))))
            continue;
        emit DNSResponseReceived(decodeReply(data));
    }
}
