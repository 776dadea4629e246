/*
 * Checks record fields whose offset, type and byte order are fixed at compile time, both one at a
 * time and bound to the members of a struct. Values are stored into a plain byte array, compared
 * as hex, then read back through a ByteReader from a base offset. Reads that don't fit must fail
 * the reader and leave the outputs alone.
 */
#include "recordfield.h"

#include <QtTest>

#include <cstring>

namespace {
// A made-up record of every kind of field, out of order on purpose.
using Word = RecordField<4, uint32_t>;
using LittleWord = RecordField<0, uint32_t, Endian::Little>;
using Half = RecordField<8, uint16_t>;
using LittleHalf = RecordField<10, uint16_t, Endian::Little>;
using Byte = RecordField<12, uint8_t>;
using Text = RecordBytes<13, 3>;
// Text starts at 13 and is 3 bytes long, so the record ends at 16; the expected hex strings below
// have 16 bytes for that reason.
constexpr size_t Size = Text::end;

struct Values {
    uint32_t word = 0;
    uint16_t littleHalf = 0;
    char text[3] = {};
};
using ValuesLayout = RecordLayout<Values, BoundField<Word, &Values::word>, BoundField<LittleHalf, &Values::littleHalf>,
                                  BoundField<Text, &Values::text>>;
} // namespace

class tst_RecordField : public QObject {
    Q_OBJECT

private slots:
    void storesAndReadsAtTheirOffsets();
    void fieldsBeyondTheEndFail();
    void boundFieldsTravelTogether();
};

void tst_RecordField::storesAndReadsAtTheirOffsets()
{
    uint8_t record[Size] = {};
    // A store goes by the field's own offset, so call order doesn't matter: Word is written first
    // but lands at bytes 4 to 7, after LittleWord.
    Word::store(record, 0x11223344);
    LittleWord::store(record, 0x55667788);
    Half::store(record, 0x99AA);
    LittleHalf::store(record, 0xBBCC);
    Byte::store(record, 0xDD);
    // The literal has a fourth byte, its terminator, but the field takes three; a fourth would
    // land past the end of the record.
    Text::store(record, "xyz");
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(record), Size).toHex(' '),
             QByteArray("88 77 66 55 11 22 33 44 99 aa cc bb dd 78 79 7a"));

    // A record that starts after other bytes is read from its base.
    const QByteArray file = QByteArray("ab") + QByteArray(reinterpret_cast<const char *>(record), Size);
    ByteReader reader(file.constData(), size_t(file.size()));
    uint32_t word = 0, littleWord = 0;
    uint16_t half = 0, littleHalf = 0;
    uint8_t byte = 0;
    char text[3] = {};
    // The base is added to the field's offset, so Byte is read at 2 + 12 = 14. Reading it first
    // shows that a field doesn't depend on where the previous read stopped.
    QVERIFY(Byte::read(reader, 2, byte) && Word::read(reader, 2, word) && LittleWord::read(reader, 2, littleWord)
            && Half::read(reader, 2, half) && LittleHalf::read(reader, 2, littleHalf) && Text::read(reader, 2, text));
    QCOMPARE(word, 0x11223344u);
    QCOMPARE(littleWord, 0x55667788u);
    QCOMPARE(half, uint16_t(0x99AA));
    QCOMPARE(littleHalf, uint16_t(0xBBCC));
    QCOMPARE(byte, uint8_t(0xDD));
    QCOMPARE(QByteArray(text, 3), QByteArray("xyz"));
}

void tst_RecordField::fieldsBeyondTheEndFail()
{
    // With 15 bytes, Byte at 12 still fits, while Text needs 13 to 15 and misses its last one.
    const uint8_t bytes[Size - 1] = {};
    ByteReader reader(bytes, sizeof bytes);
    uint8_t byte = 0;
    QVERIFY(Byte::read(reader, 0, byte));
    char text[3] = {'k', 'k', 'k'};
    // Two of the three bytes are there: nothing is copied, and the reader stays failed.
    QVERIFY(!Text::read(reader, 0, text));
    QCOMPARE(QByteArray(text, 3), QByteArray("kkk"));
    // The same read succeeded above, so this failure comes from the reader's state, not from the
    // range.
    QVERIFY(!Byte::read(reader, 0, byte));
    // A base past the end fails without wrapping around.
    ByteReader fresh(bytes, sizeof bytes);
    uint32_t word = 0;
    // The sum SIZE_MAX - 2 + 4 would wrap to 1, where four bytes do exist. The reader has to be a
    // fresh one, since the first would refuse any read by now.
    QVERIFY(!Word::read(fresh, SIZE_MAX - 2, word));
}

void tst_RecordField::boundFieldsTravelTogether()
{
    static_assert(ValuesLayout::Size == Size, "a layout ends with its last field");
    Values values;
    values.word = 0x01020304;
    values.littleHalf = 0x0506;
    std::memcpy(values.text, "abc", 3);
    uint8_t record[Size] = {};
    // Only bound fields are written, so bytes 0 to 3, 8, 9 and 12 keep the zeros the record
    // started with.
    ValuesLayout::store(record, values);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(record), Size).toHex(' '),
             QByteArray("00 00 00 00 01 02 03 04 00 00 06 05 00 61 62 63"));

    const QByteArray file = QByteArray("z") + QByteArray(reinterpret_cast<const char *>(record), Size);
    ByteReader reader(file.constData(), size_t(file.size()));
    Values read;
    QVERIFY(ValuesLayout::read(reader, 1, read));
    QCOMPARE(read.word, 0x01020304u);
    QCOMPARE(read.littleHalf, uint16_t(0x0506));
    QCOMPARE(QByteArray(read.text, 3), QByteArray("abc"));

    // One byte short: the reader fails and no field is set.
    ByteReader shortReader(file.constData(), size_t(file.size() - 1));
    Values untouched;
    QVERIFY(!ValuesLayout::read(shortReader, 1, untouched));
    QVERIFY(!shortReader.ok());
    // Word and LittleHalf lie wholly inside the shortened file and could be read on their own;
    // their zeros show that the record is taken whole or not at all.
    QCOMPARE(untouched.word, 0u);
    QCOMPARE(untouched.littleHalf, uint16_t(0));
}

QTEST_GUILESS_MAIN(tst_RecordField)
#include "tst_recordfield.moc"
