/*
 * Checks the sorted set of port indices that change notifications carry. Inserts in many orders,
 * with and without a position hint, must give the same ascending content without repeats, and a
 * set that outgrows its inline storage must still merge, copy and compare correctly. Most checks
 * turn the set into text first, which makes the iteration order part of the comparison.
 */
#include "changeset.h"

#include <QtTest>

using namespace Patchora;

namespace {

QString text(const ChangeSet &set)
{
    QStringList parts;
    for (uint32_t index : set)
        parts << QString::number(index);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class tst_ChangeSet : public QObject {
    Q_OBJECT
private slots:
    void insertKeepsAscendingAndUnique_data();
    void insertKeepsAscendingAndUnique();
    void lookupAndErase();
    void mergeAndCopyBeyondInlineRoom();
};

void tst_ChangeSet::insertKeepsAscendingAndUnique_data()
{
    QTest::addColumn<QList<uint>>("inserted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascending") << QList<uint>{0, 1, 5} << "0 1 5";
    QTest::newRow("descending") << QList<uint>{9, 4, 0} << "0 4 9";
    QTest::newRow("into the middle") << QList<uint>{1, 8, 3, 5} << "1 3 5 8";
    QTest::newRow("repeats") << QList<uint>{2, 2, 7, 2, 7} << "2 7";
    // The top of the 32-bit range must sort last; compared as a signed number it would be -1 and
    // come before 0.
    QTest::newRow("largest index") << QList<uint>{4294967295u, 0} << "0 4294967295";
}

void tst_ChangeSet::insertKeepsAscendingAndUnique()
{
    QFETCH(QList<uint>, inserted);
    QFETCH(QString, expected);
    ChangeSet set;
    for (uint index : inserted) {
        // Looked up before the insert, because afterwards the index is present in either case.
        const bool isNew = set.count(index) == 0;
        QCOMPARE(set.insert(index).second, isNew);
    }
    QCOMPARE(text(set), expected);
    ChangeSet hinted;
    for (uint index : inserted)
        hinted.insert(hinted.end(), index);
    QCOMPARE(hinted, set);
}

void tst_ChangeSet::lookupAndErase()
{
    ChangeSet set{3, 1, 4};
    QCOMPARE(set.size(), 3);
    QVERIFY(set.find(4) != set.end());
    QVERIFY(set.find(2) == set.end());
    // Erase returns the number of removed entries, so an index that is absent gives 0 and changes
    // nothing.
    QCOMPARE(set.erase(2), 0);
    QCOMPARE(set.erase(1), 1);
    QCOMPARE(text(set), QStringLiteral("3 4"));
    set.clear();
    QVERIFY(set.empty());
    QVERIFY(set == ChangeSet());
}

void tst_ChangeSet::mergeAndCopyBeyondInlineRoom()
{
    // More indices than the object holds inline: they move to the heap, and
    // copies and merges keep every one in order.
    ChangeSet evens;
    ChangeSet odds;
    for (uint32_t i = 0; i < 200; ++i)
        (i % 2 ? odds : evens).insert(199 - i);
    // Since 199 - i is inserted, an even i adds an odd index: `evens` gets 199, 197 down to 1 and
    // `odds` gets 198 down to 0, 100 each. The merge therefore has to interleave them one by one.
    ChangeSet all = evens;
    all.insert(odds.begin(), odds.end());
    QCOMPARE(all.size(), 200);
    uint32_t expected = 0;
    for (uint32_t index : all)
        QCOMPARE(index, expected++);
    const ChangeSet copy = all;
    all.clear();
    QCOMPARE(copy.size(), 200);
    QVERIFY(copy != all);
    // The merge went into a copy, so the source set keeps its own 100 entries.
    QCOMPARE(evens.size(), 100);
}

QTEST_APPLESS_MAIN(tst_ChangeSet)
#include "tst_changeset.moc"
