/*
 * Hands raw TXT record bytes to BonjourInfo::parseTxtRecord and compares the map of keys and
 * values that results. The table covers odd keys and values as well as damaged data, where the
 * pairs read before the damage must be kept. A last test parses two records into one object to
 * show that they merge.
 */
#include "bonjourinfo.h"

#include <QtTest>

using Pairs = QMap<QString, QString>;

class tst_BonjourInfo : public QObject {
    Q_OBJECT

private slots:
    void parseTxtRecord_data();
    void parseTxtRecord();
    void laterReadingsMergeAndKeepMissingKeys();
};

static QByteArray txt(const QList<QByteArray> &strings)
{
    QByteArray out;
    for (const QByteArray &s : strings) {
        out.append(char(s.size()));
        out.append(s);
    }
    return out;
}

void tst_BonjourInfo::parseTxtRecord_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Pairs>("expected");

    QTest::newRow("key and value") << txt({"class=Tessary", "name=Corvantide Tessary 4"})
                                   << Pairs{{"class", "Tessary"}, {"name", "Corvantide Tessary 4"}};
    QTest::newRow("key with spaces") << txt({"unique id=7C2E"}) << Pairs{{"unique id", "7C2E"}};
    QTest::newRow("empty value") << txt({"smart panel="}) << Pairs{{"smart panel", ""}};
    QTest::newRow("no equals sign") << txt({"flag"}) << Pairs{{"flag", ""}};
    // The first equals sign divides key from value; later ones belong to the value.
    QTest::newRow("two equals signs") << txt({"a=b=c"}) << Pairs{{"a", "b=c"}};
    QTest::newRow("empty key") << txt({"=v"}) << Pairs{{"", "v"}};
    QTest::newRow("later string wins") << txt({"k=1", "k=2"}) << Pairs{{"k", "2"}};
    QTest::newRow("utf-8") << txt({QString::fromUtf8("name=Régie 2").toUtf8()})
                           << Pairs{{"name", QString::fromUtf8("Régie 2")}};
    // The length byte is 0xC8, which is negative when taken as a signed char, so this row catches
    // a reader that does not treat it as unsigned.
    QTest::newRow("200-byte string read in full")
        << txt({"k=" + QByteArray(198, 'x')}) << Pairs{{"k", QString(198, QLatin1Char('x'))}};
    QTest::newRow("single zero byte") << QByteArray(1, '\0') << Pairs{};
    QTest::newRow("empty") << QByteArray() << Pairs{};
    // The zero byte ends the reading although a well-formed "b=2" follows it.
    QTest::newRow("zero length stops") << txt({"a=1"}) + QByteArray(1, '\0') + txt({"b=2"}) << Pairs{{"a", "1"}};
    // The length byte claims 16 bytes where 3 follow. The literal is in two pieces because "\x10b"
    // would be read as one longer hex escape, and the size 4 counts the length byte and "b=2".
    QTest::newRow("overrunning string stops") << txt({"a=1"})
                                                     + QByteArray("\x10"
                                                                  "b=2",
                                                                  4)
                                              << Pairs{{"a", "1"}};
    QTest::newRow("length byte at the end") << txt({"a=1"}) + QByteArray("\xff", 1) << Pairs{{"a", "1"}};
}

void tst_BonjourInfo::parseTxtRecord()
{
    QFETCH(QByteArray, data);
    QFETCH(Pairs, expected);
    BonjourInfo info;
    info.parseTxtRecord(data.constData(), data.size());
    QCOMPARE(info.txtRecord, expected);
}

void tst_BonjourInfo::laterReadingsMergeAndKeepMissingKeys()
{
    BonjourInfo info(BonjourDevice("Unit", "_corvantide._tcp.", "local."), QString());
    const QByteArray first = txt({"class=Tessary", "release version=8.1"});
    const QByteArray second = txt({"release version=8.2"});
    info.parseTxtRecord(first.constData(), first.size());
    // No class in this record: the one from the first reading must survive, while the release goes
    // from 8.1 to 8.2.
    info.parseTxtRecord(second.constData(), second.size());
    QCOMPARE(info.deviceClass(), QStringLiteral("Tessary"));
    QCOMPARE(info.releaseVersion(), QStringLiteral("8.2"));
    // A key that was not in either reading gives an empty string.
    QCOMPARE(info.txtValue("absent"), QString());
    QCOMPARE(info.serviceName(), QStringLiteral("Unit"));
    QVERIFY(!info.announced);
}

QTEST_APPLESS_MAIN(tst_BonjourInfo)
#include "tst_bonjourinfo.moc"
