/*
 * Checks the product table and the lookups into it by model id and by USB product id, together
 * with the separate table of model names. A known product must give the same row through both
 * keys, and the values derived from it must agree with its columns. Identifiers outside the tables
 * must give a null pointer, including wide numbers whose low 16 bits match a real product.
 */
#include "tessaryproducts.h"

#include <QtTest>

#include <algorithm>
#include <iterator>

class tst_TessaryProducts : public QObject {
    Q_OBJECT

private slots:
    void products_data();
    void products();
    void unknownIdentifiers_data();
    void unknownIdentifiers();
    void modelNameRows_data();
    void modelNameRows();
    void release();
};

void tst_TessaryProducts::products_data()
{
    QTest::addColumn<int>("modelId");
    QTest::addColumn<uint>("usbProduct");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<int>("viewGrid");
    QTest::addColumn<QByteArray>("packageFile");
    QTest::addColumn<uint>("infoOffset");
    QTest::addColumn<uint>("chipId");
    QTest::addColumn<QByteArray>("fpgaKey");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("panelPicture");

    // An empty last column says that the product has no panel picture.
    QTest::newRow("Tessary 16") << 13 << 0xBD9Eu << QByteArray("Tessary 16") << 16 << 18 << 4
                                << QByteArray("data-bd9e.bin") << 0x3BC0000u << 0x1EDBBD9Eu
                                << QByteArray("Tessary16_fpga") << QByteArray(":/Tessary16") << QByteArray();
    QTest::newRow("Tessary 4") << 16 << 0xBDD2u << QByteArray("Tessary 4") << 4 << 6 << 2 << QByteArray("data-bdd2.bin")
                               << 0x710000u << 0x1EDBBDD2u << QByteArray("Tessary4_fpga") << QByteArray(":/Tessary4")
                               << QByteArray(":/Tessary4Panel");
}

void tst_TessaryProducts::products()
{
    QFETCH(int, modelId);
    QFETCH(uint, usbProduct);
    QFETCH(QByteArray, name);
    QFETCH(int, inputs);
    QFETCH(int, outputs);
    QFETCH(int, viewGrid);
    QFETCH(QByteArray, packageFile);
    QFETCH(uint, infoOffset);
    QFETCH(uint, chipId);
    QFETCH(QByteArray, fpgaKey);
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, panelPicture);

    // Both keys find the same row, the one the table lists.
    const TessaryProduct *product = TessaryProducts::forModel(modelId);
    QVERIFY(product);
    // This compares addresses, not contents: two equal copies of a row would not pass.
    QCOMPARE(TessaryProducts::forUsbProduct(usbProduct), product);
    // Looks for the row by address inside the table itself, so a lookup that returned a pointer to
    // a copy would fail.
    QVERIFY(std::any_of(std::begin(TessaryProducts::Products), std::end(TessaryProducts::Products),
                        [product](const TessaryProduct &row) { return &row == product; }));

    // The casts bring the row's own types to those of the test columns, because QCOMPARE wants
    // both sides of one type.
    QCOMPARE(int(product->modelId), modelId);
    QCOMPARE(uint(product->usbProductId), usbProduct);
    QCOMPARE(QByteArray(product->name), name);
    QCOMPARE(int(product->inputs), inputs);
    QCOMPARE(int(product->outputs), outputs);
    QCOMPARE(int(product->largestViewGrid), viewGrid);
    QCOMPARE(QByteArray(product->firmwareFileName), packageFile);
    QCOMPARE(uint(product->firmwareInfoOffset), infoOffset);
    QCOMPARE(uint(product->firmwareChipId), chipId);
    // The chip id holds the vendor id in its upper half and the product id in its lower: 0x1EDB
    // and 0xBD9E give 0x1EDBBD9E.
    QCOMPARE(uint(TessaryProducts::chipIdFor(uint16_t(usbProduct))), chipId);
    QCOMPARE(QByteArray(product->fpgaVersionKey), fpgaKey);
    QCOMPARE(QByteArray(product->galleryImage), picture);
    // The thumbnail is named after the picture, so ":/Tessary16" goes with ":/Tessary16Thumb" and
    // needs no column of its own.
    QCOMPARE(QByteArray(product->thumbnail), picture + "Thumb");
    QCOMPARE(QByteArray(product->panelGalleryImage), panelPicture);
    // Without a panel picture the suffix must not be added, or "Thumb" alone would be expected. A
    // null and an empty string both compare equal to QByteArray().
    QCOMPARE(QByteArray(product->panelThumbnail), panelPicture.isEmpty() ? QByteArray() : panelPicture + "Thumb");
    // The short name is the model-name table's row without the maker.
    QCOMPARE(QByteArray(TessaryProducts::modelNameRow(modelId)), "Corvantide " + name);
}

void tst_TessaryProducts::unknownIdentifiers_data()
{
    QTest::addColumn<int>("modelId");
    QTest::addColumn<uint>("usbProduct");

    QTest::newRow("generic router, no product") << int(Patchora::ModelGenericRouter) << 0u;
    QTest::newRow("optical router, another product of the maker") << 8 << 0xBD86u;
    QTest::newRow("network video router, the vendor id") << 17 << 0x1EDBu;
    // The low 16 bits are 0xBD9E, so a lookup that cut the number to 16 bits would wrongly find
    // Tessary 16.
    QTest::newRow("negative, above 16 bits") << -1 << 0x1BD9Eu;
    // This one also ends in 0xBD9E: a whole chip id must not pass for a product id.
    QTest::newRow("beyond the name table, chip id") << 18 << 0x1EDBBD9Eu;
}

void tst_TessaryProducts::unknownIdentifiers()
{
    QFETCH(int, modelId);
    QFETCH(uint, usbProduct);
    // The two numbers of a row are looked up separately, so neither may be known, whatever the
    // other is.
    QVERIFY(!TessaryProducts::forModel(modelId));
    QVERIFY(!TessaryProducts::forUsbProduct(usbProduct));
}

void tst_TessaryProducts::modelNameRows_data()
{
    QTest::addColumn<int>("modelId");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("generic") << 0 << QByteArray("Corvantide Router");
    QTest::newRow("8") << int(Patchora::ModelOpticalRouter) << QByteArray("Corvantide Optical Router");
    // Two model ids share one name here, so a name does not lead back to a single model.
    QTest::newRow("9 repeats 8") << int(Patchora::ModelOpticalRouter72) << QByteArray("Corvantide Optical Router");
    QTest::newRow("13") << int(Patchora::ModelTessary16) << QByteArray("Corvantide Tessary 16");
    QTest::newRow("16") << int(Patchora::ModelTessary4) << QByteArray("Corvantide Tessary 4");
    QTest::newRow("17") << int(Patchora::ModelNetworkVideoRouter) << QByteArray("Corvantide Network Video Router");
    // The count is the first index past the end, which makes this the boundary case after 17.
    QTest::newRow("18 is outside") << Patchora::ModelNameCount << QByteArray();
    QTest::newRow("negative is outside") << -1 << QByteArray();
}

void tst_TessaryProducts::modelNameRows()
{
    QFETCH(int, modelId);
    QFETCH(QByteArray, name);
    const char *row = TessaryProducts::modelNameRow(modelId);
    // A null QByteArray in the table stands for "no row", so the name column decides whether a
    // null pointer is expected. An empty name that isn't null would ask for an existing row.
    QCOMPARE(row == nullptr, name.isNull());
    if (row)
        QCOMPARE(QByteArray(row), name);
}

void tst_TessaryProducts::release()
{
    // These constants are written out again here, so changing one of them fails the test until the
    // expectation is changed too.
    QCOMPARE(QByteArray(TessaryProducts::ReleaseVersion), QByteArray("2.1.1"));
    QCOMPARE(uint(Patchora::ProtocolMajorVersion), 2u);
    QCOMPARE(uint(UsbVendorCorvantide), 0x1EDBu);
}

QTEST_APPLESS_MAIN(tst_TessaryProducts)
#include "tst_tessaryproducts.moc"
