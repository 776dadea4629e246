/*
 * Checks the scanners that pick numbers, hex bytes, words and white space out of text given by
 * pointer and length. The number readers return how many characters they used, with 0 for a
 * refusal, and a refused text must leave the output as it was. For that reason the tests fill the
 * outputs with a recognisable value before the call. Most cases sit on a limit: the ends of the
 * 32-bit ranges, a cap, a text one character short.
 */
#include "textscan.h"

#include <QtTest>

class tst_TextScan : public QObject {
    Q_OBJECT

private slots:
    void readInteger_data();
    void readInteger();
    void scanDigitsHoldsAtCap_data();
    void scanDigitsHoldsAtCap();
    void hexField_data();
    void hexField();
    void caseBlind_data();
    void caseBlind();
    void spaceAndTrim();
};

void tst_TextScan::readInteger_data()
{
    QTest::addColumn<bool>("isSigned"); // readInt32, else readUInt32
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("used"); // 0: refused
    QTest::addColumn<qlonglong>("value");

    QTest::newRow("empty") << true << QByteArray() << 0 << 0ll;
    QTest::newRow("sign alone") << true << QByteArray("-") << 0 << 0ll;
    QTest::newRow("sign then letter") << true << QByteArray("+x") << 0 << 0ll;
    // White space is not skipped by the number readers; a caller that allows it has to step over
    // it first.
    QTest::newRow("leading space is no digit") << true << QByteArray(" 5") << 0 << 0ll;
    QTest::newRow("zero") << true << QByteArray("0") << 1 << 0ll;
    QTest::newRow("plus") << true << QByteArray("+42") << 3 << 42ll;
    QTest::newRow("minus, stops at text") << true << QByteArray("-17 dB") << 3 << -17ll;
    // Leading zeros count as used characters but not towards the range, so twelve digits can still
    // give 7.
    QTest::newRow("leading zeros") << true << QByteArray("000000000007") << 12 << 7ll;
    QTest::newRow("largest") << true << QByteArray("2147483647") << 10 << qlonglong(INT32_MAX);
    QTest::newRow("one over largest") << true << QByteArray("2147483648") << 0 << 0ll;
    // The negative side reaches one further than the positive: 2147483648 is refused above, but
    // accepted with a minus.
    QTest::newRow("smallest") << true << QByteArray("-2147483648") << 11 << qlonglong(INT32_MIN);
    QTest::newRow("one under smallest") << true << QByteArray("-2147483649") << 0 << 0ll;
    // This is 2^32 + 5, which arithmetic in 32 bits would turn into 5.
    QTest::newRow("would wrap to a small value") << true << QByteArray("4294967301") << 0 << 0ll;
    // Twenty nines exceed 64 bits too, so a wider accumulator alone would not catch this one.
    QTest::newRow("twenty digits") << true << QByteArray("99999999999999999999") << 0 << 0ll;
    QTest::newRow("double sign") << true << QByteArray("--1") << 0 << 0ll;

    QTest::newRow("unsigned: empty") << false << QByteArray() << 0 << 0ll;
    // Unlike the signed reader, which takes "+42", the unsigned one accepts no sign at all.
    QTest::newRow("unsigned: plus is refused") << false << QByteArray("+1") << 0 << 0ll;
    QTest::newRow("unsigned: minus is refused") << false << QByteArray("-1") << 0 << 0ll;
    QTest::newRow("unsigned: digits then text") << false << QByteArray("512k") << 3 << 512ll;
    QTest::newRow("unsigned: largest") << false << QByteArray("4294967295") << 10 << 4294967295ll;
    QTest::newRow("unsigned: one over largest") << false << QByteArray("4294967296") << 0 << 0ll;
    QTest::newRow("unsigned: leading zeros") << false << QByteArray("0000000000001") << 13 << 1ll;
}

void tst_TextScan::readInteger()
{
    QFETCH(bool, isSigned);
    QFETCH(QByteArray, text);
    QFETCH(int, used);
    QFETCH(qlonglong, value);

    // The output is left untouched when the text is refused.
    const qlonglong untouched = 777;
    size_t got = 0;
    qlonglong out = 0;
    if (isSigned) {
        int32_t v = int32_t(untouched);
        got = TextScan::readInt32(text.constData(), size_t(text.size()), v);
        out = v;
    } else {
        uint32_t v = uint32_t(untouched);
        got = TextScan::readUInt32(text.constData(), size_t(text.size()), v);
        out = v;
    }
    QCOMPARE(int(got), used);
    // The count tells a refusal from a real zero: "0" uses one character and yields 0, while a
    // refused text uses none and must leave 777.
    QCOMPARE(out, used ? value : untouched);
}

void tst_TextScan::scanDigitsHoldsAtCap_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qulonglong>("cap");
    QTest::addColumn<int>("digits");
    QTest::addColumn<qulonglong>("value");
    QTest::addColumn<bool>("overLimit");

    QTest::newRow("no digit") << QByteArray("x1") << 100ull << 0 << 0ull << false;
    QTest::newRow("at the cap") << QByteArray("100") << 100ull << 3 << 100ull << false;
    // Past the cap the value stays at the cap: 101 with cap 100 gives 100, three digits and the
    // flag.
    QTest::newRow("over the cap") << QByteArray("101") << 100ull << 3 << 100ull << true;
    // Counting goes on after the value has reached the cap, so the caller learns the whole length
    // of the run, 30, and can continue at the comma.
    QTest::newRow("every digit counted") << QByteArray("123456789012345678901234567890,") << 1000000000ull << 30
                                         << 1000000000ull << true;
}

void tst_TextScan::scanDigitsHoldsAtCap()
{
    QFETCH(QByteArray, text);
    QFETCH(qulonglong, cap);
    QFETCH(int, digits);
    QFETCH(qulonglong, value);
    QFETCH(bool, overLimit);

    uint64_t out = 0;
    const TextScan::DigitRun run = TextScan::scanDigits(text.constData(), size_t(text.size()), cap, out);
    QCOMPARE(int(run.digits), digits);
    QCOMPARE(qulonglong(out), value);
    QCOMPARE(run.overLimit, overLimit);
}

void tst_TextScan::hexField_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QByteArray>("expected"); // empty: refused

    QTest::newRow("lower case") << QByteArray("0a1b") << 2 << QByteArray("\x0a\x1b", 2);
    QTest::newRow("upper case") << QByteArray("FFE0") << 2 << QByteArray("\xff\xe0", 2);
    // Two bytes need four digits; the rest of the text is not looked at.
    QTest::newRow("mixed case, longer text") << QByteArray("aBcD99") << 2 << QByteArray("\xab\xcd", 2);
    // The first byte, ab, could be decoded, but the field is refused as a whole and nothing may be
    // written.
    QTest::newRow("too short") << QByteArray("abc") << 2 << QByteArray();
    QTest::newRow("not a digit") << QByteArray("0g") << 1 << QByteArray();
    QTest::newRow("letter past f") << QByteArray("G0") << 1 << QByteArray();
    QTest::newRow("space inside") << QByteArray("1 2") << 1 << QByteArray();
}

void tst_TextScan::hexField()
{
    QFETCH(QByteArray, text);
    QFETCH(int, bytes);
    QFETCH(QByteArray, expected);

    // The filler shows whether a refused field wrote anything before the bad digit or the missing
    // end was found.
    QByteArray out(bytes, '\x55');
    const bool ok = TextScan::hexField(text.constData(), size_t(text.size()), reinterpret_cast<uint8_t *>(out.data()),
                                       size_t(bytes));
    QCOMPARE(ok, !expected.isEmpty());
    QCOMPARE(out, ok ? expected : QByteArray(bytes, '\x55'));
}

void tst_TextScan::caseBlind_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<bool>("startsWith");

    QTest::newRow("same") << QByteArray("ok") << QByteArray("ok") << true;
    QTest::newRow("other case") << QByteArray("OK: a=1") << QByteArray("ok:") << true;
    QTest::newRow("long word, exact") << QByteArray("Update Protocol Version: 1.0")
                                      << QByteArray("Update Protocol Version:") << true;
    QTest::newRow("long word, other case")
        << QByteArray("UPDATE PROTOCOL version: 1.0") << QByteArray("Update Protocol Version:") << true;
    // The comparison has to stop at the given length instead of running on to the terminator.
    QTest::newRow("text shorter than word") << QByteArray("o") << QByteArray("ok") << false;
    QTest::newRow("empty word") << QByteArray("x") << QByteArray("") << true;
    QTest::newRow("different letter") << QByteArray("on") << QByteArray("ok") << false;
    // Only A-Z fold: '@' and '`' sit next to them and must not match.
    QTest::newRow("no folding outside letters") << QByteArray("@") << QByteArray("`") << false;
    // These bytes are also 0x20 apart, and in Latin-1 they are one letter in two cases, yet they
    // count as different.
    QTest::newRow("no folding of non-ASCII") << QByteArray("\xc4") << QByteArray("\xe4") << false;
}

void tst_TextScan::caseBlind()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, word);
    QFETCH(bool, startsWith);

    QCOMPARE(TextScan::startsWithNoCase(text.constData(), size_t(text.size()), word.constData()), startsWith);
    // equalNoCase has one length for both sides, so it can be called only when the sizes agree;
    // then starting with the word and being equal to it are the same thing.
    if (text.size() == word.size())
        QCOMPARE(TextScan::equalNoCase(text.constData(), word.constData(), size_t(text.size())), startsWith);
}

// A string of one byte trims to nothing exactly when that byte is white space, which gives the
// expected answer for all 256 values without listing them.
void tst_TextScan::spaceAndTrim()
{
    // The six white-space bytes of the C locale, and nothing else.
    for (int c = 0; c < 256; ++c)
        QCOMPARE(TextScan::isSpace(char(c)), QByteArray(1, char(c)).trimmed().isEmpty());

    const QByteArray line(" \t\r\v\fword  two\r\n");
    const char *begin = line.constData();
    const char *end = line.constData() + line.size();
    // Both pointers are moved inwards and the text itself is not changed; the two spaces between
    // the words stay.
    TextScan::trim(begin, end);
    QCOMPARE(QByteArray(begin, int(end - begin)), QByteArray("word  two"));

    const QByteArray blank(" \t ");
    begin = blank.constData();
    end = blank.constData() + blank.size();
    TextScan::trim(begin, end);
    // With nothing but white space the pointers must meet and not cross, or end - begin would turn
    // negative.
    QCOMPARE(begin, end);
    // skipSpace likewise stops at the end pointer when it finds no other character.
    QCOMPARE(TextScan::skipSpace(blank.constData(), blank.constData() + blank.size()),
             blank.constData() + blank.size());
}

QTEST_APPLESS_MAIN(tst_TextScan)
#include "tst_textscan.moc"
