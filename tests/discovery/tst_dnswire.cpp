/*
 * Feeds hand-written bytes to the DNS label walk and the record head reader, and compares the
 * results with values spelled out here. Qt runs a function ending in _data first, then calls the
 * function of the same name once per row, so QFETCH must ask for the same column names and types.
 * The position where a reader stops is checked as well as the text, since the next read starts
 * there. The tests share no state: they build their own buffers and keep them unchanged while a
 * reader over them is in use.
 */
#include "dnswire.h"

#include <QtTest>

// The one walk over DNS labels under each caller's rules, and the record head
// read back from what it writes.
class tst_DnsWire : public QObject {
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void nameLimit();
    void recordHeadRoundTrip();
    void ownerName_data();
    void ownerName();
};

namespace {
// Builds labels without the closing zero byte, so a caller can add a last label of another length
// before ending the name. For example, (3, 63) gives 3 * 64 = 192 bytes.
QByteArray longLabels(int labels, int length)
{
    QByteArray out;
    for (int i = 0; i < labels; ++i)
        out += char(length) + QByteArray(length, 'a');
    return out;
}
} // namespace

void tst_DnsWire::walk_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("end"); // DnsWire::LabelWalkEnd
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position"); // where the reader stands afterwards

    using E = DnsWire::LabelWalkEnd;
    // The explicit length 7 keeps the zero byte in the array: one length byte, five letters and
    // the zero byte, which the walk also consumes.
    const QByteArray name("\x05local\x00", 7);
    QTest::newRow("question: written out") << "question" << name << int(E::ZeroByte) << "local" << 7;
    // The literal is split after \x03 because a, b and c are hex digits and would otherwise be
    // read as part of the escape.
    QTest::newRow("question: pointer refused") << "question"
                                               << QByteArray("\x03"
                                                             "abc\xc0\x0c",
                                                             6)
                                               << int(E::Failed) << "" << 0;
    QTest::newRow("question: reserved type refused")
        << "question" << QByteArray("\x40", 1) << int(E::Failed) << "" << 0;
    QTest::newRow("question: no zero byte") << "question"
                                            << QByteArray("\x03"
                                                          "abc",
                                                          4)
                                            << int(E::Failed) << "" << 0;
    QTest::newRow("question: label past the end") << "question"
                                                  << QByteArray("\x09"
                                                                "abc",
                                                                4)
                                                  << int(E::Failed) << "" << 0;
    // The position stays at 3, just after the label "ab", so the two pointer bytes are left for
    // the caller.
    QTest::newRow("record data: pointer ends, unread") << "recordData"
                                                       << QByteArray("\x02"
                                                                     "ab\xc0\x0c",
                                                                     5)
                                                       << int(E::Pointer) << "ab" << 3;
    QTest::newRow("record data: stops at its end") << "recordData to 3"
                                                   << QByteArray("\x02"
                                                                 "ab\x02"
                                                                 "cd",
                                                                 6)
                                                   << int(E::Limit) << "ab" << 3;
    // 0xC1 has the two top bits that mark a pointer in a name, but here it is a plain length of
    // 193. The walk ends at 2 + 1 + 193 = 196, which is 0xC4.
    QTest::newRow("strings: every length byte counts") << "strings"
                                                       << (QByteArray("\x01"
                                                                      "x")
                                                           + char(0xC1) + QByteArray(0xC1, 'y'))
                                                       << int(E::Limit) << "x." + QString(0xC1, 'y') << 0xC4;
    QTest::newRow("strings: zero ends") << "strings" << QByteArray("\x01x\x00\x01y", 5) << int(E::ZeroByte) << "x" << 3;
    // The second string claims five bytes where one is left. The "x" already walked must not reach
    // the caller either.
    QTest::newRow("strings: overrun fails") << "strings" << QByteArray("\x01x\x05y", 4) << int(E::Failed) << "" << 0;
}

void tst_DnsWire::walk()
{
    QFETCH(QString, rules);
    QFETCH(QByteArray, bytes);
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(int, position);

    ByteReader reader(bytes.constData(), size_t(bytes.size()));
    // Default rules are the question's, so the "question" rows match no branch below. A misspelled
    // rules name would also run under them.
    DnsWire::LabelRules r;
    if (rules == "recordData")
        r = DnsWire::LabelRules::inRecordData(reader.size());
    else if (rules == "recordData to 3")
        r = DnsWire::LabelRules::inRecordData(3);
    else if (rules == "strings")
        r = DnsWire::LabelRules::characterStrings(reader.size());
    // A marker that no row expects as text, so a failed walk that wrote to its output, even an
    // empty string, would be noticed.
    QString got = QStringLiteral("untouched");
    QCOMPARE(int(DnsWire::readLabelText(reader, r, got)), end);
    if (end == int(DnsWire::LabelWalkEnd::Failed))
        QCOMPARE(got, QStringLiteral("untouched"));
    else {
        QCOMPARE(got, text);
        QCOMPARE(int(reader.position()), position);
    }
}

void tst_DnsWire::nameLimit()
{
    // Labels with their length bytes may take 255 bytes: three of 63 and one
    // of 61 take 254, three of 63 and one of 63 take 256.
    QByteArray name = longLabels(3, 63) + char(61) + QByteArray(61, 'b') + '\0';
    QByteArray dotted;
    ByteReader fits(name.constData(), size_t(name.size()));
    QVERIFY(DnsWire::readUncompressedName(fits, dotted));
    name = longLabels(3, 63) + char(63) + QByteArray(63, 'b') + '\0';
    // The first reader was set up over the earlier bytes, so the new name needs its own.
    ByteReader over(name.constData(), size_t(name.size()));
    QVERIFY(!DnsWire::readUncompressedName(over, dotted));
}

void tst_DnsWire::recordHeadRoundTrip()
{
    QByteArray bytes;
    ByteWriter out(bytes);
    DnsWire::RecordHead head;
    // A pointer is 0xC000 plus the offset, so 12 becomes 0xC00C, the first two bytes expected
    // below.
    head.namePointer = DnsWire::pointerTo(12);
    head.type = DnsWire::TypeSrv;
    head.recordClass = DnsWire::CacheFlush | DnsWire::ClassIn;
    head.ttl = 120;
    head.dataLength = 2;
    head.write(out);
    // These two bytes are the record data that dataLength promises; without them the read below
    // would be refused.
    out.u16be(0xABCD);
    QCOMPARE(bytes.left(12), QByteArray("\xc0\x0c\x00\x21\x80\x01\x00\x00\x00\x78\x00\x02", 12));

    ByteReader reader(bytes.constData(), size_t(bytes.size()));
    DnsWire::RecordHead back;
    QVERIFY(back.read(reader));
    QCOMPARE(back.namePointer, uint16_t(0xC00C));
    QCOMPARE(back.type, head.type);
    QCOMPARE(back.recordClass, head.recordClass);
    QCOMPARE(back.ttl, head.ttl);
    QCOMPARE(back.dataLength, head.dataLength);
    // Reading the head stops in front of the record data, leaving it for the caller.
    QCOMPARE(reader.remaining(), size_t(2));

    // Record data longer than what is left is refused.
    bytes.chop(1);
    ByteReader shortData(bytes.constData(), size_t(bytes.size()));
    QVERIFY(!back.read(shortData));
}

void tst_DnsWire::ownerName_data()
{
    QTest::addColumn<QByteArray>("owner");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("namePointer");

    // Only an owner that is nothing but a pointer is reported in namePointer; the accepted rows
    // with labels expect 0.
    QTest::newRow("lone pointer") << QByteArray("\xc0\x2a", 2) << true << 0xC02A;
    QTest::newRow("labels, then a pointer") << QByteArray("\x01x\xc0\x0c", 4) << true << 0;
    QTest::newRow("written out") << QByteArray("\x01x\x00", 3) << true << 0;
    // The first byte after the owner, 0x00, can complete this pointer, but then nine bytes are
    // left for the ten that the fixed fields need.
    QTest::newRow("pointer cut short") << QByteArray("\xc0", 1) << false << 0;
    QTest::newRow("reserved type") << QByteArray("\x80\x00", 2) << false << 0;
}

void tst_DnsWire::ownerName()
{
    QFETCH(QByteArray, owner);
    QFETCH(bool, ok);
    QFETCH(int, namePointer);

    // The fixed fields after the owner: type 1, class 1, a TTL of 0 and a data length of 0. With
    // no record data, a good read must end exactly at the end of the buffer.
    const QByteArray bytes = owner + QByteArray("\x00\x01\x00\x01\x00\x00\x00\x00\x00\x00", 10);
    ByteReader reader(bytes.constData(), size_t(bytes.size()));
    DnsWire::RecordHead head;
    QCOMPARE(head.read(reader), ok);
    if (ok) {
        QCOMPARE(int(head.namePointer), namePointer);
        QCOMPARE(head.type, DnsWire::TypeA);
        QCOMPARE(reader.remaining(), size_t(0));
    }
}

QTEST_APPLESS_MAIN(tst_DnsWire)
#include "tst_dnswire.moc"
