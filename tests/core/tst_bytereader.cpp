/*
 * Checks that a reader over a byte array decodes both byte orders from consecutive positions and
 * that one request beyond the end fails it for good. The bounds cases come from a table: a row
 * names an operation, the size the reader is told and the expected outcome, and the test turns the
 * name into a call.
 */
#include "bytereader.h"

#include <QtTest>

class tst_ByteReader : public QObject {
    Q_OBJECT

private slots:
    void endianness();
    void boundsFailAndStayFailed_data();
    void boundsFailAndStayFailed();
};

void tst_ByteReader::endianness()
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    ByteReader r(bytes, sizeof bytes);
    uint32_t be = 0;
    uint16_t le = 0;
    QVERIFY(r.u32be(be));
    QVERIFY(r.u16le(le));
    QCOMPARE(be, 0x12345678u);
    QCOMPARE(le, uint16_t(0xBC9A));
    QCOMPARE(r.remaining(), size_t(0));
}

void tst_ByteReader::boundsFailAndStayFailed_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("ok");

    QTest::newRow("u32 from 3 bytes") << 3 << "u32" << false;
    QTest::newRow("u32 from 4 bytes") << 4 << "u32" << true;
    QTest::newRow("skip past end") << 4 << "skip5" << false;
    QTest::newRow("seek to end") << 4 << "seek4" << true;
    QTest::newRow("seek past end") << 4 << "seek5" << false;
    QTest::newRow("bytes past end") << 2 << "bytes3" << false;
    QTest::newRow("huge skip does not wrap") << 4 << "skipmax" << false;
}

void tst_ByteReader::boundsFailAndStayFailed()
{
    QFETCH(int, size);
    QFETCH(QString, op);
    QFETCH(bool, ok);

    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The array has eight bytes, but the reader is told only the size from the row, so "u32 from 3
    // bytes" must fail although the memory behind it exists.
    ByteReader r(bytes, size_t(size));
    uint32_t v = 0;
    uint8_t out[8] = {};
    bool result = false;
    if (op == "u32")
        result = r.u32be(v);
    else if (op == "skip5")
        result = r.skip(5);
    else if (op == "seek4")
        result = r.seek(4);
    else if (op == "seek5")
        result = r.seek(5);
    else if (op == "bytes3")
        result = r.bytes(out, 3);
    else if (op == "skipmax")
        result = r.skip(SIZE_MAX);
    QCOMPARE(result, ok);
    QCOMPARE(r.ok(), ok);
    // On a fresh reader seek(0) and a one-byte read would succeed here, so their refusal shows
    // that the earlier failure sticks; remaining() drops to 0 as well.
    if (!ok) {
        QVERIFY(!r.seek(0));
        uint8_t b = 0;
        QVERIFY(!r.u8(b));
        QCOMPARE(r.remaining(), size_t(0));
    }
}

QTEST_APPLESS_MAIN(tst_ByteReader)
#include "tst_bytereader.moc"
