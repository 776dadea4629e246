/*
 * Checks the exact bytes the appending writer and the fixed-position stores produce in both byte
 * orders. The writer appends to a QByteArray owned by the test, which then compares that array
 * directly or hands it to a ByteReader. Lengths not known in advance are written as zeros and
 * patched through offsets taken from position().
 */
#include "bytereader.h"
#include "bytewriter.h"

#include <QtTest>

class tst_ByteWriter : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void readsBackWhatItWrites();
    void patchLengthLater();
    void fixedStores();
};

void tst_ByteWriter::layout_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("u8") << "u8" << QByteArray("\xfe", 1);
    QTest::newRow("u16be") << "u16be" << QByteArray("\x12\x34", 2);
    QTest::newRow("u32be") << "u32be" << QByteArray("\x12\x34\x56\x78", 4);
    QTest::newRow("u16le") << "u16le" << QByteArray("\x34\x12", 2);
    QTest::newRow("u32le") << "u32le" << QByteArray("\x78\x56\x34\x12", 4);
    QTest::newRow("zeros") << "zeros" << QByteArray(3, '\0');
    // The explicit length keeps the zero; without it the array would end after "a".
    QTest::newRow("bytes with a zero inside") << "bytes" << QByteArray("a\0b", 3);
    // Takes the last branch of layout(), where a null pointer with length 0 must append nothing.
    QTest::newRow("no bytes") << "none" << QByteArray();
}

void tst_ByteWriter::layout()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, expected);

    // Appends after what the buffer already holds.
    QByteArray out("head");
    ByteWriter w(out);
    if (op == "u8")
        w.u8(0xFE);
    else if (op == "u16be")
        w.u16be(0x1234);
    else if (op == "u32be")
        w.u32be(0x12345678);
    else if (op == "u16le")
        w.u16le(0x1234);
    else if (op == "u32le")
        w.u32le(0x12345678);
    else if (op == "zeros")
        w.zeros(3);
    else if (op == "bytes")
        w.bytes("a\0b", 3);
    else
        w.bytes(nullptr, 0);
    // The position counts from the start of the array, not from where the writer began: after
    // u32be it is 4 + 4 = 8.
    QCOMPARE(out, QByteArray("head") + expected);
    QCOMPARE(w.position(), size_t(out.size()));
}

void tst_ByteWriter::readsBackWhatItWrites()
{
    QByteArray out;
    ByteWriter(out).u8(7).u16be(0xBEEF).u32be(0xDEADBEEF).u16le(0xCAFE).u32le(0x01020304).bytes(QByteArray("xy"));

    ByteReader r(out.constData(), size_t(out.size()));
    uint8_t a = 0;
    uint16_t b = 0, d = 0;
    uint32_t c = 0, e = 0;
    char text[2] = {};
    // The reads must follow the order of the writes, 1 + 2 + 4 + 2 + 4 + 2 = 15 bytes, and &&
    // stops at the first one that fails.
    QVERIFY(r.u8(a) && r.u16be(b) && r.u32be(c) && r.u16le(d) && r.u32le(e) && r.bytes(text, 2));
    QCOMPARE(a, uint8_t(7));
    QCOMPARE(b, uint16_t(0xBEEF));
    QCOMPARE(c, 0xDEADBEEFu);
    QCOMPARE(d, uint16_t(0xCAFE));
    QCOMPARE(e, 0x01020304u);
    QCOMPARE(QByteArray(text, 2), QByteArray("xy"));
    QCOMPARE(r.remaining(), size_t(0));
}

void tst_ByteWriter::patchLengthLater()
{
    QByteArray out;
    ByteWriter w(out);
    w.u8(1);
    // The position before a placeholder is the offset to patch later: 1 for the 16-bit length, 3
    // for the 32-bit one.
    const size_t length16 = w.position();
    w.u16be(0);
    const size_t length32 = w.position();
    w.u32be(0).bytes("abc", 3);
    w.patchU16be(length16, 0xA1B2);
    // Patching overwrites in place, so the size stays 1 + 2 + 4 + 3 = 10, which gives the bytes 00
    // 00 00 0a.
    w.patchU32be(length32, uint32_t(out.size()));
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the \x0a escape.
    QCOMPARE(out, QByteArray("\x01\xa1\xb2\x00\x00\x00\x0a"
                             "abc",
                             10));
}

void tst_ByteWriter::fixedStores()
{
    uint8_t p[12] = {};
    ByteOrder::storeU16le(p, 0x1234);
    ByteOrder::storeU32le(p + 2, 0x12345678);
    ByteOrder::storeU16be(p + 6, 0x1234);
    ByteOrder::storeU32be(p + 8, 0x12345678);
    const uint8_t expected[12] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x12, 0x34, 0x56, 0x78};
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(p), 12),
             QByteArray(reinterpret_cast<const char *>(expected), 12));
}

QTEST_APPLESS_MAIN(tst_ByteWriter)
#include "tst_bytewriter.moc"
