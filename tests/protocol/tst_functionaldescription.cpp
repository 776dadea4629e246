/*
 * Checks two lookups: between model names and model ids, in both directions, and from a USB
 * product number to a functional description. Each test has a _data function that fills a table,
 * and Qt Test runs the test once for each row. Some expected values come from the lookup functions
 * themselves, so those rows check that two calls agree and not what the text is.
 */
#include "functionaldescription.h"

#include <QtTest>

class tst_FunctionalDescription : public QObject {
    Q_OBJECT

private slots:
    void modelIdForName_data();
    void modelIdForName();
    void modelNameForId_data();
    void modelNameForId();
    void usbProducts_data();
    void usbProducts();
};

void tst_FunctionalDescription::modelIdForName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("id");

    QTest::newRow("16-input") << QByteArray("Corvantide Tessary 16") << 13;
    QTest::newRow("4-input") << QByteArray("Corvantide Tessary 4") << 16;
    // Names are matched exactly: one blank at the end or a change of case gives 0, the same result
    // as an empty name.
    QTest::newRow("trailing blank") << QByteArray("Corvantide Tessary 16 ") << 0;
    QTest::newRow("lower case") << QByteArray("corvantide tessary 16") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    // Feeding the name of row 9 back in gives 8, so where rows share a name the lower id wins.
    QTest::newRow("rows 8 and 9 give 8") << Patchora::modelNameForId(9) << 8;
    QTest::newRow("row 17") << Patchora::modelNameForId(17) << 17;
    QTest::newRow("row 17 alternative") << QByteArray("Corvantide Network Video Router IP") << 17;
}

void tst_FunctionalDescription::modelIdForName()
{
    QFETCH(QByteArray, name);
    QFETCH(int, id);
    QCOMPARE(Patchora::modelIdForName(name), id);
}

void tst_FunctionalDescription::modelNameForId_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("13") << 13 << QByteArray("Corvantide Tessary 16");
    QTest::newRow("16") << 16 << QByteArray("Corvantide Tessary 4");
    // Ids without a name of their own, negative ones included, give the name of row 0.
    QTest::newRow("18 falls back") << 18 << Patchora::modelNameForId(0);
    QTest::newRow("25 falls back") << 25 << Patchora::modelNameForId(0);
    QTest::newRow("negative falls back") << -1 << Patchora::modelNameForId(0);
}

void tst_FunctionalDescription::modelNameForId()
{
    QFETCH(int, id);
    QFETCH(QByteArray, name);
    QCOMPARE(Patchora::modelNameForId(id), name);
}

void tst_FunctionalDescription::usbProducts_data()
{
    QTest::addColumn<uint>("product");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("modelId");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("outputs");

    // Outputs outnumber inputs by two: 16 inputs go with 18 outputs, and 4 with 6.
    QTest::newRow("Tessary 16") << 0xBD9Eu << true << 13 << QByteArray("Tessary 16") << 16 << 18;
    QTest::newRow("Tessary 4") << 0xBDD2u << true << 16 << QByteArray("Tessary 4") << 4 << 6;
    QTest::newRow("unknown") << 0xBD86u << false << 0 << QByteArray() << 0 << 0;
}

void tst_FunctionalDescription::usbProducts()
{
    QFETCH(uint, product);
    QFETCH(bool, known);
    const TessaryFunctionalDescription *d = functionalDescriptionFor(product);
    QCOMPARE(d != nullptr, known);
    // A null pointer gets here only if the row expected one, so the remaining columns are skipped.
    if (!d)
        return;
    QFETCH(int, modelId);
    QFETCH(QByteArray, name);
    QFETCH(int, inputs);
    QFETCH(int, outputs);
    QCOMPARE(d->modelId(), modelId);
    QCOMPARE(d->name(), name);
    QCOMPARE(d->inputCount(), inputs);
    QCOMPARE(d->outputCount(), outputs);
    // A second lookup must give the same pointer, not an equal copy.
    QCOMPARE(functionalDescriptionFor(product), d);
}

QTEST_APPLESS_MAIN(tst_FunctionalDescription)
#include "tst_functionaldescription.moc"
