/*
 * Turns label records into comma-separated text and back, and moves that text to and from disk.
 * Saving runs through format and quotedField; loading runs through parse, which gives each line
 * its own FieldReader. A refused line becomes a problem with its line number and does not stop the
 * lines after it. The quoting done by quotedField has to match what FieldReader::text undoes, so
 * the two must change together.
 */
#include "labelsetfile.h"

#include "textscan.h"
#include "wholefile.h"

#include <QCoreApplication>
#include <QTextCodec>

namespace {

const char *groupWord(Patchora::PortGroup group)
{
    return group == Patchora::Input ? "Input" : "Output";
}

// Reads the fields of one line in order; once a read fails every later read fails.
class FieldReader {
public:
    explicit FieldReader(const QByteArray &line) : m_line(line) {}

    bool failed() const { return m_failed; }
    // The last number read had more digits than any port number.
    bool tooLarge() const { return m_tooLarge; }

    // Returns the next field and moves past its comma. Leading blanks are dropped, but blanks
    // after an unquoted field stay in it, so a group written "Input ," matches no group in parse.
    QByteArray text()
    {
        if (m_failed)
            return QByteArray();
        skipBlanks();
        // A line that has already ended lacks the field and fails, whereas a bare comma or a pair
        // of quotes is an empty field and succeeds.
        if (m_pos >= m_line.size())
            return fail();
        const char c = m_line.at(m_pos);
        if (c == ',') {
            ++m_pos;
            return QByteArray();
        }
        if (c == '"') {
            ++m_pos;
            QByteArray field = upTo('"');
            // A quote directly after a closing one stands for a literal quote and the field goes
            // on: "a ""b""" is read as a "b".
            while (m_pos < m_line.size() && m_line.at(m_pos) == '"') {
                ++m_pos;
                field += '"';
                field += upTo('"');
            }
            // Text between the closing quote and the next comma is discarded.
            upTo(',');
            return field;
        }
        return upTo(',');
    }

    // Succeeds whenever the line has not ended, even without digits: "abc" gives 0 and "12x" gives
    // 12. The caller has to check the range itself, and *out is left untouched on failure.
    bool number(int *out)
    {
        if (m_failed)
            return false;
        if (m_pos >= m_line.size()) {
            fail();
            return false;
        }
        const QByteArray digits = upTo(',');
        // Leading blanks, an optional sign, then decimal digits up to the first other character.
        const char *const end = digits.constData() + digits.size();
        const char *p = TextScan::skipSpace(digits.constData(), end);
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        // More digits than any port number are held at a billion, which keeps the arithmetic defined.
        uint64_t value = 0;
        const TextScan::DigitRun run = TextScan::scanDigits(p, size_t(end - p), 1000000000, value);
        const bool any = run.digits > 0;
        m_tooLarge = m_tooLarge || run.overLimit;
        *out = any ? int(negative ? -int64_t(value) : int64_t(value)) : 0;
        return true;
    }

private:
    QByteArray fail()
    {
        m_failed = true;
        return QByteArray();
    }
    void skipBlanks()
    {
        while (m_pos < m_line.size() && TextScan::isSpace(m_line.at(m_pos)))
            ++m_pos;
    }
    // Everything up to the delimiter, which is consumed; the rest of the line without one.
    QByteArray upTo(char delimiter)
    {
        const int end = m_line.indexOf(delimiter, m_pos);
        const int stop = end < 0 ? m_line.size() : end;
        QByteArray field = m_line.mid(m_pos, stop - m_pos);
        m_pos = end < 0 ? m_line.size() : end + 1;
        return field;
    }

    QByteArray m_line;
    int m_pos = 0;
    bool m_failed = false;
    bool m_tooLarge = false;
};

// Conversion replaces malformed bytes without failing, so only the state reveals them:
// invalidChars counts them, and remainingChars is nonzero when the text stops inside a multi-byte
// character.
bool isUtf8(const QByteArray &text)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(text.constData(), text.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

namespace LabelSetFile {

QString quotedField(const QString &text)
{
    // Empty text needs its quotes because the reader treats a line that ends after the second
    // comma as lacking a label. A quote further inside is not special, so Cam "A" stays as it is,
    // while A, "B" becomes "A, ""B""".
    if (!text.isEmpty() && !text.contains(QLatin1Char(',')) && !text.startsWith(QLatin1Char('"')))
        return text;
    QString inner = text;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray format(const QList<LabelSetRecord> &records)
{
    QByteArray out;
    for (const LabelSetRecord &r : records) {
        out += quotedField(QString::fromLatin1(groupWord(r.group))).toUtf8();
        out += ", ";
        out += QByteArray::number(r.number);
        out += ", ";
        out += quotedField(r.label).toUtf8();
        out += '\n';
    }
    return out;
}

LabelSetContents parse(const QByteArray &text)
{
    LabelSetContents contents;
    // A byte-order mark is how some editors begin a UTF-8 file; it is no text.
    const QByteArray body = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    const QList<QByteArray> lines = body.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // With CRLF line ends the split leaves the carriage return behind, and it would otherwise
        // end up in the label.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const int lineNumber = i + 1;
        // Nothing is changed on the way in: a line that cannot be taken as it
        // stands is refused, never altered.
        if (line.contains('\0')) {
            contents.problems.append(
                {lineNumber, QCoreApplication::translate("LabelSetFile", "the line holds a NUL character")});
            continue;
        }
        // Checked before the fields are cut, so the later fromUtf8 calls on the group word and the
        // label lose nothing.
        if (!isUtf8(line)) {
            contents.problems.append(
                {lineNumber,
                 QCoreApplication::translate("LabelSetFile", "the line is not UTF-8 text (save the file as UTF-8)")});
            continue;
        }
        FieldReader reader(line);
        // The reads must follow the field order. A failure sticks, so one check after the last
        // read covers all three.
        const QByteArray word = reader.text();
        int number = 0;
        reader.number(&number);
        const QByteArray label = reader.text();
        if (reader.failed()) {
            contents.problems.append({lineNumber, QCoreApplication::translate(
                                                      "LabelSetFile", "expected a group, a port number and a label")});
            continue;
        }
        LabelSetRecord record;
        if (word == "Input") {
            record.group = Patchora::Input;
        } else if (word == "Output") {
            record.group = Patchora::Output;
        } else {
            contents.problems.append({lineNumber, QCoreApplication::translate(
                                                      "LabelSetFile", "unknown group \"%1\" (expected Input or Output)")
                                                      .arg(QString::fromUtf8(word))});
            continue;
        }
        // Tested ahead of the lower bound, so a hugely negative number is also reported as too
        // large.
        if (reader.tooLarge()) {
            contents.problems.append(
                {lineNumber, QCoreApplication::translate("LabelSetFile", "the port number is far too large")});
            continue;
        }
        if (number < 1) {
            contents.problems.append(
                {lineNumber, QCoreApplication::translate("LabelSetFile", "port number must be 1 or more")});
            continue;
        }
        record.number = number;
        record.line = lineNumber;
        record.label = QString::fromUtf8(label);
        contents.records.append(record);
    }
    return contents;
}

bool save(const QString &path, const QList<LabelSetRecord> &records, QString *error)
{
    // Written whole or not at all, so a failed save never leaves half a file.
    QString why;
    if (!WholeFile::write(path, format(records), &why)) {
        if (error)
            *error =
                QCoreApplication::translate("LabelSetFile", "Cannot write the label set \"%1\": %2").arg(path, why);
        return false;
    }
    return true;
}

// True means the file was read, not that its lines were all accepted; the caller finds refused
// ones in contents->problems. On false, *contents keeps its former value.
bool load(const QString &path, LabelSetContents *contents, QString *error)
{
    // Label sets are a few kilobytes; anything far larger is not one.
    constexpr qint64 MaximumSize = 1 << 20;
    QByteArray text;
    QString why;
    switch (WholeFile::read(path, MaximumSize, &text, &why)) {
    case WholeFile::Read:
        break;
    case WholeFile::TooLarge:
        if (error)
            *error = QCoreApplication::translate("LabelSetFile", "\"%1\" is too large to be a label set").arg(path);
        return false;
    case WholeFile::Unreadable:
        if (error)
            *error = QCoreApplication::translate("LabelSetFile", "Cannot read the label set \"%1\": %2").arg(path, why);
        return false;
    }
    *contents = parse(text);
    return true;
}

} // namespace LabelSetFile
