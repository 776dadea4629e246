/*
 * Tests the direct DNS query on bare byte arrays, over loopback sockets answered by hand, and
 * against a real UnitDnsResponder. The byte tests start from sampleReply(), a good reply that the
 * rows then alter at fixed offsets; the decoder must refuse the result as a whole or yield the
 * stated records. The socket tests take the ID from a query they received and put it into their
 * reply, since a reply counts by its ID and its sender's address. The search tests check that
 * BonjourInfoQuery reports one result, and none after a cancellation or for a refused address.
 */
#include "bonjourinfoquery.h"
#include "dnsquery.h"
#include "unicastaddress.h"
#include "unitdnsresponder.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>
#include <functional>

using Mutation = std::function<void(QByteArray &)>;
// Lets a test row carry a function: addColumn and QFETCH pass the values through the meta type
// system, which does not know this type by itself.
Q_DECLARE_METATYPE(Mutation)

namespace {
const QString serviceType = QStringLiteral("_corvantide._tcp.local");
const QHostAddress unitAddress(QStringLiteral("127.0.0.77"));
const QHostAddress otherAddress(QStringLiteral("127.0.0.78"));
constexpr uint16_t queryId = 0x4D2A;

// The offsets below depend on this unit: another length of its name or host name moves the records
// that the mutations alter.
UnitServiceInfo sampleUnit()
{
    UnitServiceInfo unit =
        UnitServiceInfo::forUnit("Studio B Multiview", true, true, "7C2E0D0A11F3", "0x4302", "8.1.2");
    unit.hostName = "tessary-7c2e";
    unit.address = unitAddress;
    return unit;
}

// No socket is involved: the responder turns the bytes of a query into the bytes of its reply. The
// ID must be one that the decoding query expects.
QByteArray sampleReply(uint16_t id = queryId)
{
    UnitDnsResponder responder;
    responder.setService(sampleUnit());
    return responder.replyTo(DNSQuery::buildQuery(id, serviceType));
}

// Writes in network byte order, high byte first: the value 2 at offset 6 becomes 00 02. Both bytes
// must already exist.
void set16(QByteArray &d, int offset, uint16_t v)
{
    d[offset] = char(v >> 8);
    d[offset + 1] = char(v & 0xFF);
}

// Offsets in the responder's reply: question 12..39, answer from 40 (its data
// length at 50, its data at 52: the instance label and a pointer), then the
// SRV, TXT and A records.
constexpr int answerData = 52;
// One length byte, the 18 characters of "Studio B Multiview" and a pointer of 2 bytes: 21 in all.
constexpr int answerDataLength = 1 + 18 + 2;
// 52 + 21 = 73, where the SRV record begins with a 2-byte pointer as its owner name. Its type is
// therefore at +2, its data length at +10 and its data at +12.
constexpr int srvHead = answerData + answerDataLength;
} // namespace

class tst_DNSQuery : public QObject {
    Q_OBJECT

private slots:
    void queryDatagramLayout();
    void decodesUnitReply();
    void refusedReplies_data();
    void refusedReplies();
    void acceptedVariants_data();
    void acceptedVariants();
    void everyTruncationIsRefused();
    void lateReplyToEarlierRetryStillCounts();
    void replyFromAnotherAddressIsIgnored();
    void bonjourInfoQueryAgainstResponder();
    void unansweredQueryKeepsAskingUntilCancelled();
    void searchReportsOnce_data();
    void searchReportsOnce();
    void addressesOfNoSingleHostAreRefused_data();
    void addressesOfNoSingleHostAreRefused();
};

void tst_DNSQuery::queryDatagramLayout()
{
    const QByteArray query = DNSQuery::buildQuery(0xBEEF, serviceType);
    // The header takes 12 bytes, the name 12 + 5 + 6 + 1 = 24 with its length bytes and closing
    // zero, type and class 4.
    QCOMPARE(query.size(), 40);
    // After the ID come the flags 0x0100 (recursion desired), a count of one question and three
    // zero counts. The tail is the name's closing zero, type 12 (PTR) and class 1 (IN).
    const QByteArray expected = QByteArray::fromHex("beef01000001000000000000") + "\x0b_corvantide\x04_tcp\x05local"
                                + QByteArray::fromHex("00000c0001");
    QCOMPARE(query, expected);
}

void tst_DNSQuery::decodesUnitReply()
{
    DNSQuery query;
    // Nothing was sent, so no ID is awaited yet; without this line the decoder would refuse the
    // reply.
    query.expectIdForTesting(queryId);
    QVERIFY(query.decodeReply(sampleReply()));
    QCOMPARE(query.id, queryId);
    QCOMPARE(query.questionName, serviceType);
    QCOMPARE(query.questionType, uint16_t(12));
    QCOMPARE(query.answer.type, uint16_t(12));
    // The two top bits mark a pointer, the rest is the offset 12: the question's name, right
    // behind the header.
    QCOMPARE(query.answer.namePointer, uint16_t(0xC00C));
    QCOMPARE(query.answer.instanceName, QStringLiteral("Studio B Multiview"));
    QCOMPARE(int(query.additionalRecords().size()), 3);

    const auto *srv = dynamic_cast<const DNSSRVRecord *>(query.additionalRecords().at(0).get());
    const auto *txt = dynamic_cast<const DNSTXTRecord *>(query.additionalRecords().at(1).get());
    const auto *host = dynamic_cast<const DNSHostAddressRecord *>(query.additionalRecords().at(2).get());
    // A record of another kind, or in another order, gives a null pointer from its cast and must
    // stop the test before the fields are read.
    QVERIFY(srv && txt && host);
    QCOMPARE(srv->port, uint16_t(9990));
    QCOMPARE(srv->target, QStringLiteral("tessary-7c2e"));
    QCOMPARE(QByteArray(txt->recordData(), txt->recordLength()), sampleUnit().txtRecord());
    QCOMPARE(host->address, unitAddress);
}

void tst_DNSQuery::refusedReplies_data()
{
    QTest::addColumn<Mutation>("mutate");
    QTest::newRow("other ID") << Mutation([](QByteArray &d) { set16(d, 0, queryId + 1); });
    QTest::newRow("no question") << Mutation([](QByteArray &d) { set16(d, 4, 0); });
    QTest::newRow("two answers") << Mutation([](QByteArray &d) { set16(d, 6, 2); });
    // The three records that are there can be read; the fourth would begin at the end of the
    // datagram.
    QTest::newRow("more additional records than present") << Mutation([](QByteArray &d) { set16(d, 10, 4); });
    QTest::newRow("answer data past the end") << Mutation([](QByteArray &d) { set16(d, 50, 0xFFFF); });
    // The label claims 48 bytes, while the answer's data has 21.
    QTest::newRow("instance label past its data") << Mutation([](QByteArray &d) { d[answerData] = char(0x30); });
    QTest::newRow("reserved label type in question") << Mutation([](QByteArray &d) { d[12] = char(0x80); });
    // The bytes C0 0C at offset 12 point to offset 12, that is, to themselves. Following them
    // would go round for ever.
    QTest::newRow("pointer in question") << Mutation([](QByteArray &d) {
        d[12] = char(0xC0);
        d[13] = char(0x0C);
    });
    QTest::newRow("host address shorter than 4 bytes") << Mutation([](QByteArray &d) {
        // Last record: A with 4 data bytes; claim 2 and drop the rest.
        set16(d, d.size() - 6, 2);
        // The claimed length and the bytes present agree again, so the reply is refused for the
        // size of the address and not for running past the end.
        d.chop(2);
    });
    QTest::newRow("SRV data too short for its fields") << Mutation([](QByteArray &d) {
        const int srvDataLength = 6 + 1 + 12 + 2;
        set16(d, srvHead + 10, 4);
        // Keeps 4 of the 21 data bytes, as the new length says, so the records behind still line
        // up. The port, in bytes 4 and 5 of the data, is gone.
        d.remove(srvHead + 12 + 4, srvDataLength - 4);
    });
    QTest::newRow("empty datagram") << Mutation([](QByteArray &d) { d.clear(); });
    QTest::newRow("endless name in additional record") << Mutation([](QByteArray &d) {
        // An owner name of labels that never ends before the datagram does.
        d.truncate(srvHead);
        // 0x3F is 63, the longest a label can be. Ten of them make 640 bytes without the zero that
        // would end the name.
        for (int i = 0; i < 10; ++i)
            d.append("\x3f" + QByteArray(63, 'a'));
    });
}

void tst_DNSQuery::refusedReplies()
{
    QFETCH(Mutation, mutate);
    QByteArray reply = sampleReply();
    mutate(reply);
    DNSQuery query;
    query.expectIdForTesting(queryId);
    QVERIFY(!query.decodeReply(reply));
    // A refusal must leave nothing half read. In the row with too many records announced, three
    // good ones come before the failure, and they may not remain either.
    QVERIFY(query.additionalRecords().empty());
    QVERIFY(query.questionName.isEmpty());
}

void tst_DNSQuery::acceptedVariants_data()
{
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<int>("records");

    QTest::newRow("as sent") << Mutation([](QByteArray &) {}) << "Studio B Multiview" << 3;
    // Writes 0xC049 at offset 73, a pointer to itself. An owner name is merely stepped over, so
    // the record and the two after it are still read.
    QTest::newRow("pointer loop in an owner name is not followed")
        << Mutation([](QByteArray &d) { set16(d, srvHead, uint16_t(0xC000 | srvHead)); }) << "Studio B Multiview" << 3;
    QTest::newRow("uncompressed PTR data keeps the type labels") << Mutation([](QByteArray &d) {
        QByteArray data = "\x12Studio B Multiview\x0b_corvantide\x04_tcp\x05local";
        // The literal's own closing zero is not copied into the array, so the byte that ends the
        // name is added here.
        data.append('\0');
        set16(d, 50, uint16_t(data.size()));
        d.replace(answerData, answerDataLength, data);
        // With no additional records announced and the tail cut off, the datagram ends where the
        // answer's data ends.
        set16(d, 10, 0);
        d.truncate(answerData + data.size());
    }) << "Studio B Multiview._corvantide._tcp.local" << 0;
    QTest::newRow("PTR data shorter than 3 bytes") << Mutation([](QByteArray &d) {
        set16(d, 50, 2);
        // Takes away the length byte and the 18 characters and leaves the pointer alone as data.
        // That is accepted, with an empty instance name.
        d.remove(answerData, 19);
        set16(d, 10, 0);
        d.truncate(answerData + 2);
    }) << "" << 0;
    // The unknown record is passed over by its data length, so TXT and A are still found behind
    // it.
    QTest::newRow("unknown record type skipped")
        << Mutation([](QByteArray &d) { set16(d, srvHead + 2, 99); }) << "Studio B Multiview" << 2;
    // No authority records are present; a decoder that tried to skip three would eat up the
    // additional ones.
    QTest::newRow("unrelated authority count not looked at")
        << Mutation([](QByteArray &d) { set16(d, 8, 3); }) << "Studio B Multiview" << 3;
}

void tst_DNSQuery::acceptedVariants()
{
    QFETCH(Mutation, mutate);
    QFETCH(QString, instance);
    QFETCH(int, records);
    QByteArray reply = sampleReply();
    mutate(reply);
    DNSQuery query;
    query.expectIdForTesting(queryId);
    QVERIFY(query.decodeReply(reply));
    QCOMPARE(query.answer.instanceName, instance);
    QCOMPARE(int(query.additionalRecords().size()), records);
}

void tst_DNSQuery::everyTruncationIsRefused()
{
    const QByteArray reply = sampleReply();
    // Stops one byte short of the whole reply, which is a good one.
    for (int length = 0; length < reply.size(); ++length) {
        DNSQuery query;
        query.expectIdForTesting(queryId);
        // A heap copy of exactly `length` bytes, so that the sanitizer sees any over-read.
        const QByteArray cut(reply.constData(), length);
        QVERIFY2(!query.decodeReply(cut), qPrintable(QString::number(length)));
        QVERIFY(query.additionalRecords().empty());
    }
}

// A socket standing in for the unit: receives the queries, answers by hand.
struct FakeUnit {
    QUdpSocket socket;
    // Port 0 lets the system choose a free port; the tests read it back with localPort().
    bool bind(const QHostAddress &a) { return socket.bind(a, 0); }
    // Looks for a waiting datagram first, since one that came earlier need not be announced again.
    // After 2 s without any it returns an invalid datagram, which callers have to check before
    // they take bytes from it.
    QNetworkDatagram nextQuery()
    {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(2000))
            return {};
        return socket.receiveDatagram();
    }
};

void tst_DNSQuery::lateReplyToEarlierRetryStillCounts()
{
    FakeUnit unit;
    QVERIFY(unit.bind(unitAddress));
    DNSQuery query;
    QSignalSpy received(&query, &DNSQuery::DNSResponseReceived);

    QVERIFY(query.sendQuery(unitAddress, unit.socket.localPort(), serviceType));
    const QNetworkDatagram first = unit.nextQuery();
    QVERIFY(query.sendQuery(unitAddress, unit.socket.localPort(), serviceType));
    const QNetworkDatagram retry = unit.nextQuery();
    QVERIFY(first.isValid() && retry.isValid());
    // The ID is the first two bytes, high byte first. The casts to uint8_t keep a byte above 0x7F
    // from becoming negative before the shift.
    const uint16_t firstId = uint16_t(uint8_t(first.data()[0]) << 8 | uint8_t(first.data()[1]));

    // The unit answers the first query only after the retry went out.
    unit.socket.writeDatagram(sampleReply(firstId), first.senderAddress(), uint16_t(first.senderPort()));
    QVERIFY(received.wait(2000));
    QCOMPARE(received.at(0).at(0).toBool(), true);
    QCOMPARE(query.answer.instanceName, QStringLiteral("Studio B Multiview"));
}

void tst_DNSQuery::replyFromAnotherAddressIsIgnored()
{
    FakeUnit unit;
    QVERIFY(unit.bind(unitAddress));
    QUdpSocket impostor;
    // Takes the unit's own port number, so the address is all that tells the two senders apart.
    QVERIFY(impostor.bind(otherAddress, unit.socket.localPort()));
    DNSQuery query;
    QSignalSpy received(&query, &DNSQuery::DNSResponseReceived);

    QVERIFY(query.sendQuery(unitAddress, unit.socket.localPort(), serviceType));
    const QNetworkDatagram asked = unit.nextQuery();
    QVERIFY(asked.isValid());
    // Carries the awaited ID, so nothing but its sender can be the reason for dropping it.
    const QByteArray reply = sampleReply(query.expectedId);

    // Same port, other address: dropped without a signal.
    impostor.writeDatagram(reply, asked.senderAddress(), uint16_t(asked.senderPort()));
    // Here the wait is meant to run out: it returns false when no signal came within 300 ms.
    QVERIFY(!received.wait(300));

    unit.socket.writeDatagram(reply, asked.senderAddress(), uint16_t(asked.senderPort()));
    QVERIFY(received.wait(2000));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toBool(), true);
}

void tst_DNSQuery::bonjourInfoQueryAgainstResponder()
{
    UnitDnsResponder responder;
    responder.setService(sampleUnit());
    BonjourInfoQuery search;
    if (!responder.listen(unitAddress, 5353)) {
        // Something holds port 5353 on loopback exclusively: any port shows the same.
        QVERIFY2(responder.listen(unitAddress, 0), qPrintable(responder.errorString()));
        search.setPortForTesting(responder.localPort());
    }
    QSignalSpy replied(&responder, &UnitDnsResponder::replied);
    QSignalSpy done(&search, &BonjourInfoQuery::bonjourInfoQueryReceived);
    QVERIFY(search.queryAt(unitAddress));
    QVERIFY(done.wait(3000));
    QCOMPARE(done.at(0).at(0).toBool(), true);

    const BonjourInfo info = search.info();
    QCOMPARE(info.ipAddress, QStringLiteral("127.0.0.77"));
    QCOMPARE(info.serviceName(), QStringLiteral("Studio B Multiview"));
    // Type and domain are stored apart and each with a closing dot, unlike the joined name that
    // the query asks for.
    QCOMPARE(info.device.registeredType, QByteArray("_corvantide._tcp."));
    QCOMPARE(info.device.replyDomain, QByteArray("local."));
    QCOMPARE(info.deviceClass(), QStringLiteral("Tessary"));
    QCOMPARE(info.deviceName(), QStringLiteral("Corvantide Tessary 4"));
    QCOMPARE(info.txtValue("unique id"), QStringLiteral("7C2E0D0A11F3"));
    QCOMPARE(info.internalVersion(), QStringLiteral("0x4302"));
    QCOMPARE(info.releaseVersion(), QStringLiteral("8.1.2"));
    QCOMPARE(info.txtValue("smart panel"), QStringLiteral("yes"));
    QVERIFY(!info.announced);

    // Seeds for the reply decoder's fuzz target, from the real exchange.
    const QString seeds = qEnvironmentVariable("TESSARY_WRITE_DNS_SEEDS");
    // An ordinary run writes no files: the variable must name a directory, and the responder must
    // have answered.
    if (!seeds.isEmpty() && !replied.isEmpty()) {
        QDir().mkpath(seeds + "/corpus-fuzz_dnsreply");
        QDir().mkpath(seeds + "/corpus-fuzz_dnsquestion");
        QFile reply(seeds + "/corpus-fuzz_dnsreply/unit-reply-4-panel.bin");
        QVERIFY(reply.open(QIODevice::WriteOnly));
        reply.write(replied.at(0).at(0).toByteArray());
        QFile query(seeds + "/corpus-fuzz_dnsquestion/direct-query.bin");
        QVERIFY(query.open(QIODevice::WriteOnly));
        query.write(DNSQuery::buildQuery(0x2F1C, serviceType));
    }
}

// No limit: a typed address is asked until the search is cancelled, and
// nothing is reported after that.
void tst_DNSQuery::unansweredQueryKeepsAskingUntilCancelled()
{
    FakeUnit silent;
    QVERIFY(silent.bind(unitAddress));
    BonjourInfoQuery search;
    // A short interval gets past 40 queries quickly, enough to show that the search does not give
    // up after a few.
    search.setRetryIntervalForTesting(5);
    search.setPortForTesting(silent.socket.localPort());
    QSignalSpy done(&search, &BonjourInfoQuery::bonjourInfoQueryReceived);
    QVERIFY(search.queryAt(unitAddress));
    QTRY_VERIFY_WITH_TIMEOUT(search.queriesSent() > 40, 5000);
    QCOMPARE(done.count(), 0);
    search.cancel();
    QVERIFY(search.isFinished());

    QNetworkDatagram last;
    // The queries have piled up unread in the socket. The last one is kept because its ID is the
    // most recent, so the reply below would have counted before the cancellation.
    while (silent.socket.hasPendingDatagrams()) {
        last = silent.socket.receiveDatagram();
        QCOMPARE(last.data().size(), 40);
    }
    const int sent = search.queriesSent();
    // A reply that comes after the cancellation is no result.
    const uint16_t lastId = uint16_t(uint8_t(last.data()[0]) << 8 | uint8_t(last.data()[1]));
    silent.socket.writeDatagram(sampleReply(lastId), last.senderAddress(), uint16_t(last.senderPort()));
    QTest::qWait(100);
    QCOMPARE(done.count(), 0);
    // The count was taken after cancel(); had the retries gone on, it would have grown during the
    // wait.
    QCOMPARE(search.queriesSent(), sent);
}

void tst_DNSQuery::searchReportsOnce_data()
{
    QTest::addColumn<bool>("foreignFirst");
    QTest::addColumn<bool>("malformedAfter");
    QTest::addColumn<bool>("goodAfter");
    QTest::newRow("a reply with a foreign ID first is ignored") << true << false << false;
    QTest::newRow("a refused reply after the result changes nothing") << false << true << false;
    QTest::newRow("a duplicate reply gives no second result") << false << false << true;
}

// Whatever else arrives, a search gives one result, the same whatever the timing.
void tst_DNSQuery::searchReportsOnce()
{
    QFETCH(bool, foreignFirst);
    QFETCH(bool, malformedAfter);
    QFETCH(bool, goodAfter);
    FakeUnit unit;
    QVERIFY(unit.bind(unitAddress));
    BonjourInfoQuery search;
    search.setPortForTesting(unit.socket.localPort());
    QSignalSpy done(&search, &BonjourInfoQuery::bonjourInfoQueryReceived);
    QVERIFY(search.queryAt(unitAddress));
    const QNetworkDatagram asked = unit.nextQuery();
    QVERIFY(asked.isValid());
    const uint16_t id = uint16_t(uint8_t(asked.data()[0]) << 8 | uint8_t(asked.data()[1]));
    const auto reply = [&](const QByteArray &d) {
        unit.socket.writeDatagram(d, asked.senderAddress(), uint16_t(asked.senderPort()));
    };
    if (foreignFirst)
        reply(sampleReply(uint16_t(id ^ 0x5A5A)));
    reply(sampleReply(id));
    QByteArray malformed = sampleReply(id);
    set16(malformed, 6, 2); // two answers: refused
    if (malformedAfter)
        reply(malformed);
    if (goodAfter)
        reply(sampleReply(id));
    // The event loop has not run since the query went out, so all replies are already on their way
    // when the search first gets to read.
    QVERIFY(done.wait(2000));
    // Leaves time for a second result, which would raise the count checked next.
    QTest::qWait(100);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(search.info().serviceName(), QStringLiteral("Studio B Multiview"));
}

void tst_DNSQuery::addressesOfNoSingleHostAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why"); // empty: accepted
    QTest::newRow("unit") << "192.168.10.20" << QString();
    QTest::newRow("loopback") << "127.0.0.77" << QString();
    QTest::newRow("unspecified") << "0.0.0.0"
                                 << "0.0.0.0 is not the address of a unit";
    QTest::newRow("this network") << "0.1.2.3"
                                  << "an address beginning with 0 names no host";
    QTest::newRow("broadcast") << "255.255.255.255"
                               << "255.255.255.255 is the broadcast address";
    QTest::newRow("multicast DNS group") << "224.0.0.251"
                                         << "224.0.0.251 is a multicast address";
    QTest::newRow("top of multicast") << "239.255.255.255"
                                      << "is a multicast address";
    QTest::newRow("five parts") << "10.0.0.1.5"
                                << "is not an IPv4 address";
    QTest::newRow("past 255") << "10.0.0.256"
                              << "is not an IPv4 address";
    QTest::newRow("short form") << "127.1"
                                << "is not an IPv4 address";
    QTest::newRow("sign") << "10.0.0.+1"
                          << "is not an IPv4 address";
}

// One check, made before anything is sent, by the direct query and by the
// other callers (the connection, tessaryctl, the add-by-IP dialog).
void tst_DNSQuery::addressesOfNoSingleHostAreRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, why);
    QHostAddress parsed;
    QString error;
    // An empty reason stands for an accepted address, so the return value must be true in just
    // those rows.
    QCOMPARE(UnicastAddress::parse(text, &parsed, &error), why.isEmpty());
    if (why.isEmpty()) {
        QCOMPARE(parsed.toString(), text);
        QCOMPARE(UnicastAddress::refusal(parsed), QString());
        return;
    }
    QVERIFY2(error.contains(why), qPrintable(error));
    if (why.contains("not an IPv4 address"))
        return; // a text error: the query takes addresses, not texts
    const QHostAddress address(text);
    BonjourInfoQuery search;
    QSignalSpy done(&search, &BonjourInfoQuery::bonjourInfoQueryReceived);
    // The refusal comes as the return value with an error text, not as a signal; the wait below
    // makes sure that none follows later.
    QVERIFY(!search.queryAt(address));
    QVERIFY2(search.errorString().contains(why), qPrintable(search.errorString()));
    QCOMPARE(search.queriesSent(), 0);
    QTest::qWait(50);
    QCOMPARE(done.count(), 0);
}

// Sockets, timers and the waiting spies need an event loop, which this main provides without a
// GUI.
QTEST_GUILESS_MAIN(tst_DNSQuery)
#include "tst_dnsquery.moc"
