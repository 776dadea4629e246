// Settings documents and fleet files without a unit: what is read from text
// (YAML and JSON alike, values as written), and what a backup writes reads
// back as the same values.

#include "fakeusbconnection.h"
#include "fleetfile.h"
#include "settingsdocument.h"

#include <QtTest>

using namespace Patchora;

namespace {

// "path=value" for each edit, in order.
QStringList editsText(const QList<UnitSettings::Edit> &edits)
{
    QStringList out;
    // The list keeps order and repeats, so a comparison with it also fails when an edit is doubled
    // or moved. A numbered setting carries its number in the path, as in labels.inputs.1=NO.
    for (const UnitSettings::Edit &e : edits)
        out << UnitSettings::path(*e.setting, e.number) + "=" + e.value;
    return out;
}

} // namespace

class tst_SettingsDocument : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slot ending in _data first, then the slot of the same name once for each
    // row it added.
    void valuesAreReadAsWritten_data();
    void valuesAreReadAsWritten();
    void backupReadsBackAsTheUnitsValues();
    void fleetEntriesMergeDefaultsFileAndOwnKeys();
};

void tst_SettingsDocument::valuesAreReadAsWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("edits");
    // YAML readers commonly turn a bare NO into false and 1.10 into 1.1. A label must keep its
    // characters, so the expected edits hold the text as typed, and only the quotes of 'yes' and
    // "0x1F" go.
    QTest::newRow("labels that look like other types")
        << QByteArray("labels:\n  inputs: {1: NO, 2: 1.10, 3: ~x, 4: 'yes', 5: \"0x1F\"}\n")
        << QStringList{"labels.inputs.1=NO", "labels.inputs.2=1.10", "labels.inputs.3=~x", "labels.inputs.4=yes",
                       "labels.inputs.5=0x1F"};
    // The tessary-settings key produces no edit of its own, so four top-level keys give three
    // edits.
    QTest::newRow("JSON") << QByteArray("{\"tessary-settings\": 1, \"name\": \"Rack A\", \"video\": {\"border\": "
                                        "\"on\"}, \"labels\": {\"views\": {\"18\": \"Audio\"}}}")
                          << QStringList{"name=Rack A", "video.border=on", "labels.views.18=Audio"};
    // Empty input is not an error: parse must succeed and leave the edit list empty.
    QTest::newRow("comments and an empty document") << QByteArray("# nothing yet\n") << QStringList{};
    QTest::newRow("network and serial protocol")
        << QByteArray("serial-protocol: server\nnetwork: {dhcp: off, address: 10.1.2.3}\n")
        << QStringList{"serial-protocol=server", "network.dhcp=off", "network.address=10.1.2.3"};
}

void tst_SettingsDocument::valuesAreReadAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, edits);
    SettingsDocument document;
    QString error;
    QVERIFY2(SettingsDocument::parse(text, "doc.yaml", &document, &error), qPrintable(error));
    QCOMPARE(editsText(document.edits), edits);
}

void tst_SettingsDocument::backupReadsBackAsTheUnitsValues()
{
    // Over USB: the name, the network settings, the serial protocol and the video flags.
    FakeUsbConnection c(ModelTessary16);
    // A quote, a colon with a space and a # after a space all have a meaning in YAML, so a name
    // written without proper quoting would not read back whole.
    c.unitName = "Rack: \"A\" #1";
    const QByteArray written = settingsDocumentOf(c, {"Tessary 16", "7c2e0d112233", QString(), "2.1.1"});
    SettingsDocument document;
    QString error;
    QVERIFY2(SettingsDocument::parse(written, "backup.yaml", &document, &error), qPrintable(error + "\n" + written));
    // With no edits the loop below would check nothing and still pass.
    QVERIFY(!document.edits.isEmpty());
    for (const UnitSettings::Edit &e : document.edits)
        QCOMPARE(UnitSettings::currentValue(c, *e.setting, e.number), e.value);
    // What was written changes nothing on the unit it came from.
    QVERIFY(UnitSettings::changesFor(c, document.edits).isEmpty());
    QVERIFY(editsText(document.edits).contains("name=Rack: \"A\" #1"));
    QVERIFY(editsText(document.edits).contains("network.gateway=192.168.10.1"));
}

void tst_SettingsDocument::fleetEntriesMergeDefaultsFileAndOwnKeys()
{
    // The entry names b.yaml without a directory, and it is found beside the path given for
    // fleet.yaml. The fleet text itself is passed in memory, so only b.yaml has to exist on disk.
    QTemporaryDir dir;
    QFile settings(dir.filePath("b.yaml"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("name: From file\nvideo: {tally: on, border: off}\n");
    settings.close();
    const QByteArray text = "tessary-fleet: 1\n"
                            "defaults: {video: {border: on, labels: on}}\n"
                            "units:\n"
                            "  - match: {address: 10.1.2.3, port: 9991}\n"
                            "  - match: {name: Rack B}\n"
                            "    settings: b.yaml\n"
                            "    video: {tally: off}\n";
    FleetFile fleet;
    QString error;
    QVERIFY2(FleetFile::parse(text, dir.filePath("fleet.yaml"), &fleet, &error), qPrintable(error));
    QCOMPARE(fleet.units.size(), 2);
    QCOMPARE(fleet.units.at(0).matchText(), QString("address 10.1.2.3"));
    // The port is kept apart from matchText, which shows the address alone.
    QCOMPARE(fleet.units.at(0).port, quint16(9991));
    QCOMPARE(editsText(fleet.units.at(0).edits), (QStringList{"video.border=on", "video.labels=on"}));
    // Lines count from 1: the second "- match" stands on the fifth line of the text.
    QCOMPARE(fleet.units.at(1).line, 5);
    // Defaults, then the entry's document, then its own keys: the last of each setting counts.
    FakeUsbConnection c(ModelTessary16);
    c.channel = TessaryConnection::NetworkAccess;
    QStringList last;
    for (const UnitSettings::Change &change : UnitSettings::changesFor(c, fleet.units.at(1).edits))
        last << UnitSettings::path(*change.setting, change.number) + "=" + change.to;
    // Border goes on, then off, and tally goes on, then off. Both end at what the fake unit
    // already has, so only the name and the labels flag remain as changes.
    QCOMPARE(last, (QStringList{"name=From file", "video.labels=on"}));
}

// This main creates a QCoreApplication but no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(tst_SettingsDocument)
#include "tst_settingsdocument.moc"
