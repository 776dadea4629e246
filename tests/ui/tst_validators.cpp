/*
 * Runs three input validators against tables of text and expected state, first by calling
 * validate() directly, then by typing into a real QLineEdit. Each _data function fills the rows
 * that the test of the same name fetches, so column names and types must agree within a pair. The
 * direct tests build a new validator for each row, so nothing carries over between rows. The
 * keyboard test adds what they can't show: a key whose result would be Invalid is dropped, and the
 * keys after it are still tried.
 */
#include "ipaddressvalidator.h"
#include "maxutf8lengthvalidator.h"
#include "nonemptyvalidator.h"

#include <QLineEdit>
#include <QtTest>

// Needed before the state can be a column type in addColumn and QFETCH. It has to stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(QValidator::State)

namespace {
const QValidator::State Invalid = QValidator::Invalid;
const QValidator::State Intermediate = QValidator::Intermediate;
const QValidator::State Acceptable = QValidator::Acceptable;

// Takes a string and not a QChar because one piece may be two UTF-16 units, as the clef below is.
// A count of 0 gives an empty text.
QString repeated(const QString &piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}
} // namespace

class tst_Validators : public QObject {
    Q_OBJECT
private slots:
    void nonEmpty_data();
    void nonEmpty();
    void maxUtf8Length_data();
    void maxUtf8Length();
    void ipAddress_data();
    void ipAddress();
    void ipAddressKeepsCursorOfPartialText();
    void keyboardRefusesInvalidText_data();
    void keyboardRefusesInvalidText();
};

void tst_Validators::nonEmpty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QValidator::State>("expected");
    QTest::newRow("empty") << "" << Intermediate;
    QTest::newRow("one character") << "a" << Acceptable;
    // White space counts as content here: the text is not trimmed before the check for emptiness.
    QTest::newRow("white space only") << " " << Acceptable;
}

void tst_Validators::nonEmpty()
{
    QFETCH(QString, text);
    QFETCH(QValidator::State, expected);
    NonEmptyValidator validator;
    // validate() takes text and cursor by non-const reference, so both must be named variables.
    // The cursor sits at the end, as after typing.
    int pos = text.size();
    QCOMPARE(validator.validate(text, pos), expected);
}

void tst_Validators::maxUtf8Length_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QValidator::State>("expected");

    // One UTF-16 unit here but two bytes in UTF-8, so a validator that counted characters would
    // fail the rows below. The escapes keep the bytes independent of the source file's encoding.
    const QString e = QString::fromUtf8("\xc3\xa9");            // 2 bytes
    const QString euro = QString::fromUtf8("\xe2\x82\xac");     // 3 bytes
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e"); // 4 bytes, a surrogate pair

    // The unit name field (64, 5) and the port label field (40, 5).
    QTest::newRow("name: 63 bytes") << 64 << 5 << repeated("a", 63) << Acceptable;
    // The longest text allowed is one byte less than size: with size 64, 63 bytes pass and 64 are
    // refused.
    QTest::newRow("name: 64 bytes") << 64 << 5 << repeated("a", 64) << Invalid;
    QTest::newRow("name: 63 bytes with 2-byte characters") << 64 << 5 << repeated(e, 31) + "a" << Acceptable;
    // 32 characters of 2 bytes make 64 bytes and are refused, while the row above also has 32
    // characters but only 31 * 2 + 1 = 63 bytes.
    QTest::newRow("name: 64 bytes with 2-byte characters") << 64 << 5 << repeated(e, 32) << Invalid;
    QTest::newRow("name: 63 bytes with 3-byte characters") << 64 << 5 << repeated(euro, 21) << Acceptable;
    QTest::newRow("name: 66 bytes with 3-byte characters") << 64 << 5 << repeated(euro, 22) << Invalid;
    // 15 * 4 + 3 = 63 bytes. Each clef is two UTF-16 units, which must be counted together as 4
    // bytes and not as two separate characters.
    QTest::newRow("name: 63 bytes with 4-byte characters") << 64 << 5 << repeated(clef, 15) + "abc" << Acceptable;
    QTest::newRow("name: 64 bytes with 4-byte characters") << 64 << 5 << repeated(clef, 16) << Invalid;
    QTest::newRow("name: empty allowed") << 64 << 5 << "" << Acceptable;
    QTest::newRow("name: leading space refused") << 64 << 5 << " Rack 1" << Invalid;
    QTest::newRow("name: leading tab refused") << 64 << 5 << "\tRack 1" << Invalid;
    // Flags 5 sets bits 0 and 2: empty text and trailing white space are accepted, while the clear
    // bit 1 keeps leading white space refused.
    QTest::newRow("name: trailing space allowed by bit 2") << 64 << 5 << "Rack 1 " << Acceptable;
    QTest::newRow("label: 39 bytes") << 40 << 5 << repeated("b", 39) << Acceptable;
    QTest::newRow("label: 40 bytes") << 40 << 5 << repeated("b", 40) << Invalid;

    // Each flag bit on its own.
    QTest::newRow("no flags: empty is intermediate") << 64 << 0 << "" << Intermediate;
    QTest::newRow("no flags: trailing space is intermediate") << 64 << 0 << "Rack " << Intermediate;
    QTest::newRow("no flags: leading space refused") << 64 << 0 << " Rack" << Invalid;
    QTest::newRow("bit 0: trailing space is intermediate") << 64 << 1 << "Rack " << Intermediate;
    QTest::newRow("bit 1: leading space allowed") << 64 << 2 << " Rack" << Acceptable;
    // The one space is both first and last. Bit 1 lets it pass as leading, then the clear bit 2
    // makes it Intermediate as trailing; flags 6 in the next row sets both bits.
    QTest::newRow("bit 1: single space leads and trails") << 64 << 2 << " " << Intermediate;
    QTest::newRow("bits 1 and 2: single space") << 64 << 6 << " " << Acceptable;

    // First match wins: the length check comes before the white-space checks.
    QTest::newRow("too long beats trailing space") << 64 << 0 << repeated("a", 63) + " " << Invalid;
    // Flags 7 permits everything about white space, yet the space still counts as a byte: 1 + 63 =
    // 64, one too many.
    QTest::newRow("too long with leading space allowed") << 64 << 7 << " " + repeated("a", 63) << Invalid;
    QTest::newRow("size 1 holds nothing") << 1 << 1 << "a" << Invalid;
    QTest::newRow("size 1, empty allowed") << 1 << 1 << "" << Acceptable;
}

void tst_Validators::maxUtf8Length()
{
    QFETCH(int, size);
    QFETCH(int, flags);
    QFETCH(QString, text);
    QFETCH(QValidator::State, expected);
    MaxUtf8LengthValidator validator(size, flags);
    int pos = text.size();
    QCOMPARE(validator.validate(text, pos), expected);
}

void tst_Validators::ipAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QValidator::State>("expected");
    QTest::newRow("empty") << "" << Intermediate;
    // Unfinished addresses must be Intermediate and not Invalid, or a line edit would refuse the
    // first digit and no address could be typed.
    QTest::newRow("lone number") << "10" << Intermediate;
    QTest::newRow("two numbers and a dot") << "192.168." << Intermediate;
    QTest::newRow("three numbers") << "192.168.1" << Intermediate;
    QTest::newRow("address") << "192.168.1.20" << Acceptable;
    QTest::newRow("leading zeros") << "010.001.000.255" << Acceptable;
    QTest::newRow("all 255") << "255.255.255.255" << Acceptable;
    QTest::newRow("all 0") << "0.0.0.0" << Acceptable;
    // Shown as typed, never acceptable: the field says so instead of losing a digit.
    QTest::newRow("octet 256") << "256.1.1.1" << Intermediate;
    QTest::newRow("octet 300 at the end") << "1.1.1.300" << Intermediate;
    // A fourth digit in one number is Invalid, whereas a three-digit number above 255 is just
    // Intermediate.
    QTest::newRow("four digits") << "1.1.1.2555" << Invalid;
    QTest::newRow("five numbers") << "1.2.3.4.5" << Invalid;
    QTest::newRow("dot after four numbers") << "1.2.3.4." << Invalid;
    QTest::newRow("two dots in a row") << "1..2" << Intermediate;
    // Three dots separate four empty numbers, which can still be filled in. A fourth dot would
    // start a fifth number, so it is Invalid.
    QTest::newRow("three dots only") << "..." << Intermediate;
    QTest::newRow("four dots") << "...." << Invalid;
    QTest::newRow("letters") << "1.a" << Invalid;
    QTest::newRow("leading space") << " 1.2.3.4" << Invalid;
    QTest::newRow("trailing space") << "1.2.3.4 " << Invalid;
    QTest::newRow("minus") << "-1" << Invalid;
}

void tst_Validators::ipAddress()
{
    QFETCH(QString, text);
    QFETCH(QValidator::State, expected);
    IpAddressValidator validator;
    int pos = text.size();
    QCOMPARE(validator.validate(text, pos), expected);
}

// validate() could rewrite both arguments through its references. With the cursor between the two
// dots, where the missing number belongs, neither text nor cursor may change.
void tst_Validators::ipAddressKeepsCursorOfPartialText()
{
    IpAddressValidator validator;
    QString text = QStringLiteral("1..2");
    int pos = 2;
    QCOMPARE(validator.validate(text, pos), Intermediate);
    QCOMPARE(pos, 2);
    QCOMPARE(text, QStringLiteral("1..2"));
}

// Typed through a real line edit: refused keystrokes never reach the text.
void tst_Validators::keyboardRefusesInvalidText_data()
{
    // Picks the validator in the test: 0 is the address one, any other value the name one.
    QTest::addColumn<int>("validator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("address: 300 kept as typed, not acceptable") << 0 << "300.1.2.3"
                                                                << "300.1.2.3" << false;
    QTest::newRow("address: a fourth digit refused") << 0 << "1.2.3.2555"
                                                     << "1.2.3.255" << true;
    QTest::newRow("address: partial kept") << 0 << "192.168."
                                           << "192.168." << false;
    QTest::newRow("address: fifth number refused") << 0 << "1.2.3.4.5"
                                                   << "1.2.3.45" << true;
    QTest::newRow("name: leading space refused") << 1 << " Rack"
                                                 << "Rack" << true;
    QTest::newRow("name: stops at 63 bytes") << 1 << repeated("x", 70) << repeated("x", 63) << true;
}

void tst_Validators::keyboardRefusesInvalidText()
{
    QFETCH(int, validator);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, acceptable);
    QLineEdit edit;
    // The line edit does not take ownership of its validator, so both live on the stack for the
    // length of the test.
    IpAddressValidator address;
    MaxUtf8LengthValidator name(64, 5);
    // The cast gives both branches a common type; pointers to two unrelated derived classes don't
    // convert to each other.
    edit.setValidator(validator == 0 ? static_cast<QValidator *>(&address) : &name);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), expected);
    QCOMPARE(edit.hasAcceptableInput(), acceptable);
}

QTEST_MAIN(tst_Validators)
#include "tst_validators.moc"
