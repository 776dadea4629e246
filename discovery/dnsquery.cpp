/*
 * Sends PTR queries over UDP and decodes the replies into the public fields. sendQuery() records
 * the target and a random ID; readPendingDatagrams() drops datagrams whose sender or ID does not
 * match, and passes the others to decodeReply(). Decoding works on local values first and stores
 * them only once the whole reply has been read.
 */
#include "dnsquery.h"

#include "bytereader.h"
#include "dnswire.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>

namespace {
using namespace DnsWire;

// The instance name: labels from the start of the PTR data while the position
// is before its last two bytes (the pointer to the service type).
bool readInstanceName(const uint8_t *data, uint16_t dataLength, QString &name)
{
    ByteReader reader(data, dataLength);
    // For 9 bytes of data, a length byte of 6, six letters and a two-byte pointer, the walk ends
    // at position 7 with one label. Under 3 bytes the end is 0, which gives an empty name and
    // still succeeds.
    const LabelRules rules = LabelRules::inRecordData(dataLength >= 3 ? size_t(dataLength - 2) : 0);
    return readLabelText(reader, rules, name) != LabelWalkEnd::Failed;
}
} // namespace

DNSQuery::DNSQuery(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system pick a free local port, to which the replies come back.
    m_socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    connect(&m_socket, &QUdpSocket::readyRead, this, &DNSQuery::readPendingDatagrams);
}

DNSQuery::~DNSQuery() = default;

QByteArray DNSQuery::buildQuery(uint16_t queryId, const QString &name)
{
    QByteArray datagram;
    ByteWriter out(datagram);
    out.u16be(queryId).u16be(0x0100); // a standard query, recursion desired
    // One question, and no answer, authority or additional records.
    out.u16be(1).u16be(0).u16be(0).u16be(0);
    appendName(out, name.toUtf8());
    out.u16be(TypePtr).u16be(ClassIn);
    return datagram;
}

bool DNSQuery::sendQuery(const QHostAddress &address, uint16_t port, const QString &name)
{
    // A new target forgets the old IDs, so late replies to them no longer count; a retry to the
    // same target keeps them. The tolerant comparison treats an IPv4 address and its IPv6-mapped
    // form as equal.
    if (!(address.isEqual(expectedAddress, QHostAddress::TolerantConversion) && port == expectedPort))
        m_sentIds.clear();
    expectedId = uint16_t(QRandomGenerator::global()->generate() & 0xFFFF);
    expectedPort = port;
    expectedAddress = address;
    m_sentIds.append(expectedId);
    // The 33rd query to one target pushes out the oldest ID.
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
    // In order: ID, flags, then the question, answer, authority and additional counts.
    uint16_t header[6] = {};
    for (uint16_t &field : header) {
        if (!reader.u16be(field))
            return false;
    }
    // Exactly one question and one answer are accepted, which is why neither is read in a loop
    // below.
    if (header[2] != 1 || header[3] != 1 || !m_sentIds.contains(header[0]))
        return false;

    QByteArray name;
    uint16_t qType = 0;
    uint16_t qClass = 0;
    if (!readUncompressedName(reader, name) || !reader.u16be(qType) || !reader.u16be(qClass))
        return false;

    const uint8_t *data = nullptr;
    AnswerRecord decodedAnswer;
    if (!decodedAnswer.read(reader) || !reader.view(data, decodedAnswer.dataLength)
        || !readInstanceName(data, decodedAnswer.dataLength, decodedAnswer.instanceName))
        return false;

    // Kept apart from m_records, so a bad record further on discards the earlier ones with it.
    std::vector<std::unique_ptr<DNSAdditionalRecord>> records;
    for (uint16_t i = 0; i < header[5]; ++i) {
        RecordHead head;
        if (!head.read(reader) || !reader.view(data, head.dataLength))
            return false;
        std::unique_ptr<DNSAdditionalRecord> record;
        if (head.type == TypeA)
            record = std::make_unique<DNSHostAddressRecord>();
        else if (head.type == TypeTxt)
            record = std::make_unique<DNSTXTRecord>();
        else if (head.type == TypeSrv)
            record = std::make_unique<DNSSRVRecord>();
        // Other record types are skipped; view() has already moved the reader past their data.
        if (!record)
            continue;
        // Must precede parse(), which takes its length limit from dataLength.
        static_cast<RecordHead &>(*record) = head;
        // The next record starts after the whole record data, whatever the
        // decoder of this one needed of it.
        if (record->parse(reinterpret_cast<const char *>(data)) < 0)
            return false;
        records.push_back(std::move(record));
    }

    // Nothing can be refused from here on, so the members change together or not at all.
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
        // The ID is big-endian: bytes 0x12 0x34 give 0x1234. Testing it here keeps foreign
        // datagrams silent, while a malformed reply with a known ID is still signalled, as false.
        if (data.size() < 2 || !m_sentIds.contains(uint16_t(uint8_t(data[0]) << 8 | uint8_t(data[1]))))
            continue;
        emit DNSResponseReceived(decodeReply(data));
    }
}
