/*
 * Checks the text form of label sets in both directions: records turned into lines, lines turned
 * back into records, and the same trip through a real file. The _data slots fill tables whose rows
 * the slots of the same base name fetch one by one. Parsing hands back two lists side by side, the
 * accepted records and the problems with their line numbers, so one bad line does not cost the
 * others. Only the last test touches the disk.
 */
#include "labelsetfile.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(LabelSetRecord)

using Patchora::Input;
using Patchora::Output;

class tst_LabelSetFile : public QObject {
    Q_OBJECT

private slots:
    void writtenLine_data();
    void writtenLine();
    void roundTrip_data();
    void roundTrip();
    void reading_data();
    void reading();
    void fileErrorsNameTheFile();
};

void tst_LabelSetFile::writtenLine_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("plain") << "Camera 1" << QByteArray("Input, 3, Camera 1\n");
    // The separator is a comma, so a bare label holding one would read back as two fields.
    QTest::newRow("comma is quoted") << "Wide, left" << QByteArray("Input, 3, \"Wide, left\"\n");
    // Quotes matter only at the start of a label. Here the label starts with C, so its inner
    // quotes go out as they are.
    QTest::newRow("inner quotes unquoted") << "Cam \"A\"" << QByteArray("Input, 3, Cam \"A\"\n");
    // A label that starts with a quote would look like a quoted field, so it is wrapped and each
    // inner quote doubled: "Cam" A gives one opening quote, two for each of its own, and one
    // closing quote.
    QTest::newRow("leading quote doubled") << "\"Cam\" A" << QByteArray("Input, 3, \"\"\"Cam\"\" A\"\n");
    QTest::newRow("empty is quoted") << "" << QByteArray("Input, 3, \"\"\n");
    QTest::newRow("utf-8") << QString::fromUtf8("Kamera \xc3\xbc") << QByteArray("Input, 3, Kamera \xc3\xbc\n");
}

void tst_LabelSetFile::writtenLine()
{
    QFETCH(QString, label);
    QFETCH(QByteArray, line);
    // Group and number stay fixed, so a failing row can only be due to the label.
    QCOMPARE(LabelSetFile::format({{Input, 3, label}}), line);
}

void tst_LabelSetFile::roundTrip_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("plain") << "Camera 1";
    QTest::newRow("comma") << "Wide, left";
    QTest::newRow("inner quotes") << "Cam \"A\" B";
    QTest::newRow("leading quote") << "\"Cam\"";
    QTest::newRow("quote and comma") << "\"a\", \"b\"";
    QTest::newRow("non-ascii") << QString::fromUtf8("\xe6\x98\xa0\xe5\x83\x8f 1");
}

void tst_LabelSetFile::roundTrip()
{
    QFETCH(QString, label);
    // The same label goes through both groups, once with a one-digit and once with a two-digit
    // number.
    const QList<LabelSetRecord> records{{Input, 1, label}, {Output, 17, label}};
    const LabelSetContents read = LabelSetFile::parse(LabelSetFile::format(records));
    QVERIFY(read.problems.isEmpty());
    QCOMPARE(read.records, records);
}

void tst_LabelSetFile::reading_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<int>("firstNumber");
    QTest::addColumn<QList<int>>("problemLines");

    QTest::newRow("saved form") << QByteArray("Input, 1, Camera 1\nOutput, 2, View\n") << 2 << "Camera 1" << 1
                                << QList<int>{};
    QTest::newRow("no spaces") << QByteArray("Input,4,Cam") << 1 << "Cam" << 4 << QList<int>{};
    // The carriage return goes with the line end, although other trailing blanks belong to the
    // label, as a later row shows.
    QTest::newRow("crlf line ends") << QByteArray("Input, 1, Cam\r\n") << 1 << "Cam" << 1 << QList<int>{};
    QTest::newRow("blank lines skipped") << QByteArray("\n  \nInput, 1, Cam\n") << 1 << "Cam" << 1 << QList<int>{};
    QTest::newRow("trailing blanks kept") << QByteArray("Input, 1, Cam  ") << 1 << "Cam  " << 1 << QList<int>{};
    QTest::newRow("number zero") << QByteArray("Input, 0, Cam\nInput, 2, B") << 1 << "B" << 2 << QList<int>{1};
    // With no records expected, the label and number columns are mere fillers that reading() never
    // compares.
    QTest::newRow("word for number") << QByteArray("Input, two, Cam") << 0 << "" << 0 << QList<int>{1};
    QTest::newRow("lower-case group") << QByteArray("input, 1, Cam") << 0 << "" << 0 << QList<int>{1};
    // The label field must be there even when it is empty: this line is refused, while the next
    // row with "" gives a record.
    QTest::newRow("two fields") << QByteArray("Input, 1") << 0 << "" << 0 << QList<int>{1};
    QTest::newRow("empty quoted label") << QByteArray("Input, 1, \"\"") << 1 << "" << 1 << QList<int>{};
    // A missing closing quote is tolerated: the label runs to the end of the text and no problem
    // is reported.
    QTest::newRow("unterminated quote") << QByteArray("Input, 1, \"Cam") << 1 << "Cam" << 1 << QList<int>{};
    QTest::newRow("bad line among good") << QByteArray("Input, 1, A\nbogus\nOutput, 3, C\n") << 2 << "A" << 1
                                         << QList<int>{2};
    // Nothing is altered on the way in: what cannot be taken as it stands is refused, naming the line.
    QTest::newRow("number past 32 bits") << QByteArray("Input, 99999999999999, A\nInput, 2, B") << 1 << "B" << 2
                                         << QList<int>{1};
    QTest::newRow("Latin-1 byte") << QByteArray("Input, 1, Kamera \xfc\nInput, 2, B") << 1 << "B" << 2 << QList<int>{1};
    QTest::newRow("cut UTF-8 sequence") << QByteArray("Input, 1, A\nInput, 2, B\xc3") << 1 << "A" << 1 << QList<int>{2};
    // The explicit length of 29 bytes is needed because the plain constructor would stop at the
    // NUL and drop the second line. It must be counted anew if the text changes.
    QTest::newRow("NUL in a label") << QByteArray("Input, 1, Cam\0era\nInput, 2, B", 29) << 1 << "B" << 2
                                    << QList<int>{1};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFInput, 1, Cam") << 1 << "Cam" << 1 << QList<int>{};
}

void tst_LabelSetFile::reading()
{
    QFETCH(QByteArray, text);
    QFETCH(int, records);
    QFETCH(QString, firstLabel);
    QFETCH(int, firstNumber);
    QFETCH(QList<int>, problemLines);

    const LabelSetContents read = LabelSetFile::parse(text);
    QCOMPARE(read.records.size(), records);
    // first() may not be called on an empty list.
    if (records) {
        QCOMPARE(read.records.first().label, firstLabel);
        QCOMPARE(read.records.first().number, firstNumber);
    }
    QList<int> lines;
    for (const LabelSetProblem &p : read.problems)
        lines << p.line;
    QCOMPARE(lines, problemLines);
}

void tst_LabelSetFile::fileErrorsNameTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("set.txt");
    QString error;
    QVERIFY(LabelSetFile::save(path, {{Input, 1, "A"}}, &error));
    LabelSetContents contents;
    QVERIFY(LabelSetFile::load(path, &contents, &error));
    QCOMPARE(contents.records.size(), 1);

    const QString missing = dir.filePath("missing.txt");
    QVERIFY(!LabelSetFile::load(missing, &contents, &error));
    QVERIFY(error.contains(missing));
    // The parent folders do not exist and save() is expected to fail rather than create them.
    const QString unwritable = dir.filePath("no/such/folder/set.txt");
    QVERIFY(!LabelSetFile::save(unwritable, {}, &error));
    QVERIFY(error.contains(unwritable));
}

QTEST_APPLESS_MAIN(tst_LabelSetFile)
#include "tst_labelsetfile.moc"
