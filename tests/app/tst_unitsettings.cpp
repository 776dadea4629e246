/*
 * Runs the UnitSettings table through Qt Test, first as plain data and then against units. The
 * data tests check each row's parts, its names and the coverage of the table as a whole. The
 * round-trip test turns a row into an Edit, passes it through editProblem, changesFor and
 * applyChanges over a network connection to an emulated unit, and reads the value back through a
 * second connection. The last two tests use a FakeUsbConnection, which needs no unit, to check
 * which values are refused and which calls a set of edits leads to.
 */
#include "fakeusbconnection.h"
#include "keywordtable.h"
#include "loopbackaddress.h"
#include "networkconnection.h"
#include "simfixture.h"
#include "tessarymodel.h"
#include "tessarynetworkconnection.h"
#include "unitsettings.h"
#include "waituntil.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Patchora;
using namespace Patchora::Protocol;
using Edit = UnitSettings::Edit;

namespace {

QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<31>();
}

using TestSupport::waitUntil;

// A connection to the unit, through its prelude.
std::unique_ptr<TessaryNetworkConnection> open(Sim::SimUnit &unit)
{
    // The spy is attached before the port and address are set, so a prelude signal cannot slip by
    // unseen. If waitUntil gives up, the connection is destroyed here and the caller gets null,
    // which it has to check before using the result.
    auto c = std::make_unique<TessaryNetworkConnection>(nullptr);
    QSignalSpy prelude(c->networkConnection(), &NetworkConnection::preludeReceived);
    c->setPort(unit.port());
    c->setAddressText(unit.address().toString());
    if (!waitUntil([&] { return !prelude.isEmpty(); }))
        return nullptr;
    return c;
}

// A value of the setting the unit does not hold yet, and the port it is for.
Edit otherValue(const TessaryConnection &c, const UnitSetting &s)
{
    // Port 2 is asked for because the label case edits port 2. The kinds that name no port put 0
    // in their Edit. The Edit keeps a pointer to the setting, so s has to be a row of the table
    // and not a local copy.
    const QString held = UnitSettings::currentValue(c, s, 2);
    switch (s.kind) {
    case UnitSetting::Text:
        // The accented letter makes the round trip cover a character outside ASCII. A plain name
        // would come back intact even if the two ends disagreed about the encoding.
        return {&s, 0, QStringLiteral("Renamed \u00e9")};
    case UnitSetting::OnOff:
        return {&s, 0, held == QLatin1String("on") ? QStringLiteral("off") : QStringLiteral("on")};
    case UnitSetting::Layout:
        // Takes the first layout of this model whose word differs from the held one. If there is
        // none, the break leads to the empty value at the end, as it does for formats.
        for (LayoutId l : TessaryModel::viewLayouts(c.modelId())) {
            if (TessaryModel::layoutWord(l) != held)
                return {&s, 0, TessaryModel::layoutWord(l)};
        }
        break;
    case UnitSetting::Format:
        for (OutputFormat f : TessaryModel::outputFormats(c.modelId())) {
            if (TessaryModel::outputFormatWord(f) != held)
                return {&s, 0, TessaryModel::outputFormatWord(f)};
        }
        break;
    case UnitSetting::InputNumber:
        // Both candidates lie within 1 to 4, so they are valid inputs on the smaller model too. A
        // unit holding 3 is given 2, and any other is given 3.
        return {&s, 0, held == QLatin1String("3") ? QStringLiteral("2") : QStringLiteral("3")};
    case UnitSetting::PortLabels:
        return {&s, 2, QStringLiteral("Relabelled")};
    default:
        break;
    }
    return {&s, 0, QString()};
}

} // namespace

// The table of settings: every row complete, every setting of the tabs in it,
// and every row carried to a real emulated unit by the block it names.
class tst_UnitSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the types are registered before
    // any spy or connection is created.
    void initTestCase() { registerMetaTypes(); }
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the latter once
    // for each row the former adds.
    void rowsHaveTheirParts_data();
    void rowsHaveTheirParts();
    void namesAreUnique();
    void tableCoversEverySetting();
    void rowTravelsInItsBlock_data();
    void rowTravelsInItsBlock();
    void valuesAreCheckedBeforeTheyAreSent_data();
    void valuesAreCheckedBeforeTheyAreSent();
    void onlyWhatDiffersIsChanged();
};

void tst_UnitSettings::rowsHaveTheirParts_data()
{
    QTest::addColumn<int>("row");
    // Only the index goes into the test data. The test fetches the row itself from the table, so
    // it can compare addresses later on.
    for (size_t i = 0; i < UnitSettings::all().size(); ++i)
        QTest::newRow(UnitSettings::all()[i].option) << int(i);
}

void tst_UnitSettings::rowsHaveTheirParts()
{
    QFETCH(int, row);
    const UnitSetting &s = UnitSettings::all().at(size_t(row));
    for (const char *text : {s.documentKey, s.option, s.jsonKey, s.valueName, s.help, s.what})
        QVERIFY(text && *text);
    QVERIFY(s.access);
    // This range check has to come before blockHeaders is indexed below. It applies to NoBlock as
    // well, so that value must itself be a valid index.
    QVERIFY(s.block >= 0 && s.block < BlockHeaderCount);
    switch (s.kind) {
    case UnitSetting::PortLabels:
        QVERIFY(s.group == Input || s.group == Output);
        QCOMPARE(portLines(s.block), LabelLines);
        // Ties the block to the group: a label row for inputs has to name the block whose header
        // value is Input, and one for outputs the block whose value is Output.
        QCOMPARE(blockHeaders[s.block].value, int(s.group));
        QCOMPARE(s.kept, UnitSetting::KeptLabel);
        QCOMPARE(s.section, UnitSetting::LabelsSection);
        break;
    case UnitSetting::NetworkOnOff:
    case UnitSetting::NetworkAddress:
        // Network rows are written into a TessaryNetworkSettings record through writeNetwork, so
        // these kinds are not asked for the write function that the default case demands.
        QVERIFY(s.read && s.readNetwork && s.writeNetwork);
        QCOMPARE(s.section, UnitSetting::NetworkSection);
        break;
    default:
        QVERIFY(s.read && s.write);
        break;
    }
    // A setting the link carries is kept while the link is down, by the kind of its block.
    if (s.block == NoBlock) {
        QCOMPARE(s.kept, UnitSetting::NotKept);
        // A row without a block has no way to travel over the network, so its access function must
        // leave out the NetworkAccess bit on both models.
        for (int model : {ModelTessary16, ModelTessary4}) {
            FakeUsbConnection c(model);
            QVERIFY2(!(s.access(c) & TessaryConnection::NetworkAccess), "changeable over a link that cannot carry it");
        }
    } else {
        QVERIFY(s.kept != UnitSetting::NotKept);
    }
    if (s.kept == UnitSetting::KeptConfiguration) {
        QCOMPARE(s.block, int(ConfigurationBlock));
        // A kept configuration value is found by its field key and marked by its flags. A row with
        // no flags would add nothing to the union that tableCoversEverySetting compares.
        QVERIFY(s.field >= 0 && s.field < FieldKeyCount);
        QVERIFY(s.keptFlags != 0);
    }
    if (s.kept == UnitSetting::KeptName)
        QCOMPARE(s.field, int(FriendlyNameKey));
    if (s.kept == UnitSetting::KeptRoute)
        QCOMPARE(portLines(s.block), RouteLines);
    // Both lookups are compared by address, so they must return this very row of the table. An
    // equal copy, or another row with the same name, fails.
    QCOMPARE(UnitSettings::forOption(QString::fromLatin1(s.option)), &s);
    QCOMPARE(UnitSettings::forDocumentKey(s.section, QString::fromLatin1(s.documentKey)), &s);
}

void tst_UnitSettings::namesAreUnique()
{
    QSet<QString> options, keys, json;
    for (const UnitSetting &s : UnitSettings::all()) {
        QVERIFY2(!options.contains(s.option), s.option);
        options << s.option;
        // Document keys need to be unique only within their section, so the section word goes in
        // front before the comparison.
        const QString key = UnitSettings::sectionWord(s.section) + '.' + s.documentKey;
        QVERIFY2(!keys.contains(key), qPrintable(key));
        keys << key;
        // JSON keys of the network section are compared under a "network." prefix and all others
        // bare, so a network key may repeat the name of one outside that section.
        const QString jsonKey = (s.section == UnitSetting::NetworkSection ? "network." : "") + QString(s.jsonKey);
        QVERIFY2(!json.contains(jsonKey), qPrintable(jsonKey));
        json << jsonKey;
    }
}

void tst_UnitSettings::tableCoversEverySetting()
{
    // Every configuration field the model keeps, every label group the tabs
    // edit, both sources and the four fields of the network settings.
    ConfigurationFlags flags = 0;
    QSet<int> fields;
    QSet<int> groups;
    int sources = 0;
    TessaryNetworkSettings written;
    // DHCP starts as true because the loop writes "off" to it. Without a row that writes the field
    // it would stay true, and the check for false below would fail.
    written.dhcp = true;
    for (const UnitSetting &s : UnitSettings::all()) {
        flags |= s.keptFlags;
        if (s.block == ConfigurationBlock)
            fields << s.field;
        if (s.kind == UnitSetting::PortLabels)
            groups << s.group;
        if (s.kind == UnitSetting::InputNumber)
            ++sources;
        if (s.writeNetwork)
            s.writeNetwork(written, s.kind == UnitSetting::NetworkOnOff ? "off" : "10.9.8.7");
        // Marks the text setting with -1, which cannot clash with a configuration field because
        // those are checked to be 0 or more.
        if (s.kind == UnitSetting::Text)
            fields << -1;
    }
    // These comparisons are exact in both directions: a new configuration row with its own flag or
    // field fails here until the expected sets are extended, just as a lost row does.
    QCOMPARE(flags, ConfigurationFlags(LayoutFlag | OutputFormatFlag | SoloFlag | WidescreenFlag | BorderFlag
                                       | LabelsFlag | AudioMetersFlag | SdiTallyFlag));
    QCOMPARE(fields, (QSet<int>{-1, LayoutKey, OutputFormatKey, WidescreenSdKey, DisplayBorderKey, DisplayLabelsKey,
                                DisplayAudioMetersKey, DisplaySdiTallyKey}));
    QCOMPARE(groups, (QSet<int>{Input, Output}));
    QCOMPARE(sources, 2);
    QCOMPARE(written.dhcp, false);
    QCOMPARE(written.address, QString("10.9.8.7"));
    QCOMPARE(written.mask, QString("10.9.8.7"));
    QCOMPARE(written.gateway, QString("10.9.8.7"));
    // The serial protocol adds to none of the totals above, so it is looked up by name.
    QVERIFY(UnitSettings::forOption("serial-protocol"));
}

void tst_UnitSettings::rowTravelsInItsBlock_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("inputs");
    for (size_t i = 0; i < UnitSettings::all().size(); ++i) {
        const UnitSetting &s = UnitSettings::all()[i];
        // Rows without a block have no header to look for on the link. The others run once per
        // model, under tags such as "layout, Tessary 4".
        if (s.block == NoBlock)
            continue;
        for (int inputs : {16, 4})
            QTest::addRow("%s, Tessary %d", s.option, inputs) << int(i) << inputs;
    }
}

void tst_UnitSettings::rowTravelsInItsBlock()
{
    QFETCH(int, row);
    QFETCH(int, inputs);
    const UnitSetting &s = UnitSettings::all().at(size_t(row));
    auto unit = SimTest::startUnit(nextAddress(), inputs);
    // Listens before the client connects, so the list of answered blocks covers the whole session
    // and not just the edit.
    QSignalSpy answered(unit.get(), &Sim::SimUnit::blockAnswered);
    auto c = open(*unit);
    QVERIFY(c);
    const Edit edit = otherValue(*c, s);
    // A setting this model does not let the network change ends here: it is enough that
    // editProblem gives a reason, and nothing is sent.
    if (!(s.access(*c) & TessaryConnection::NetworkAccess)) {
        QVERIFY(!UnitSettings::editProblem(*c, edit).isEmpty());
        return;
    }
    QVERIFY2(UnitSettings::editProblem(*c, edit).isEmpty(), qPrintable(UnitSettings::editProblem(*c, edit)));
    const QList<UnitSettings::Change> changes = UnitSettings::changesFor(*c, {edit});
    QCOMPARE(changes.size(), 1);
    UnitSettings::applyChanges(*c, changes);
    // Sending goes on in the event loop, so the recorded blocks are read only after the connection
    // reports that everything has gone out.
    QVERIFY(waitUntil([&] { return c->networkConnection()->allSent(); }));
    QStringList headers;
    for (const QList<QVariant> &a : answered) {
        // Pings are dropped because they do not come from the edit. A refused block keeps its
        // header with " refused" added, so it fails the comparison and shows why.
        if (a.at(1).toByteArray() != "PING:")
            headers << a.at(1).toString() + (a.at(2).toBool() ? "" : " refused");
    }
    QCOMPARE(headers, QStringList{QString::fromLatin1(blockHeaders[s.block].text)});
    // A second client reads what the unit now holds.
    auto fresh = open(*unit);
    QVERIFY(fresh);
    // The new connection has only what the unit told it, so this proves that the unit stored the
    // value. Offering the same edit again must then yield no change.
    QCOMPARE(UnitSettings::currentValue(*fresh, s, edit.number), edit.value);
    QVERIFY(UnitSettings::changesFor(*fresh, {edit}).isEmpty());
}

void tst_UnitSettings::valuesAreCheckedBeforeTheyAreSent_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("value");
    // Holds a fragment the message must contain, not the whole message. Empty means that the value
    // is accepted.
    QTest::addColumn<QString>("problem");
    const int usb = TessaryConnection::UsbAccess;
    const int net = TessaryConnection::NetworkAccess;
    QTest::newRow("word that is no layout") << ModelTessary16 << net << "layout" << 0 << "5x5"
                                            << "not a layout";
    QTest::newRow("layout of the other model") << ModelTessary4 << net << "layout" << 0 << "4x4"
                                               << "it has solo and 2x2";
    QTest::newRow("format of the other model") << ModelTessary16 << net << "format" << 0 << "2160p25"
                                               << "it has 50i, 60i, 50p and 60p";
    QTest::newRow("source on the Tessary 16") << ModelTessary16 << net << "audio-source" << 0 << "1"
                                              << "has no audio source setting";
    QTest::newRow("source out of range") << ModelTessary4 << net << "solo-source" << 0 << "5"
                                         << "inputs 1 to 4";
    QTest::newRow("input 17") << ModelTessary16 << net << "input-label" << 17 << "X"
                              << "Input 17 is out of range";
    // Forty characters is one more than the limit of 39 named in the message.
    QTest::newRow("label too long") << ModelTessary16 << net << "view-label" << 1 << QString(40, 'x') << "at most 39";
    QTest::newRow("views on the Tessary 4") << ModelTessary4 << net << "view-label" << 1 << "X"
                                            << "cannot be changed";
    QTest::newRow("labels over USB") << ModelTessary16 << usb << "input-label" << 1 << "X"
                                     << "over USB";
    QTest::newRow("network over the network") << ModelTessary16 << net << "dhcp" << 0 << "on"
                                              << "over the network";
    QTest::newRow("not an address") << ModelTessary16 << usb << "gateway" << 0 << "10.0.1"
                                    << "IPv4 address";
    QTest::newRow("serial on the Tessary 4") << ModelTessary4 << usb << "serial-protocol" << 0 << "client"
                                             << "has no serial protocol setting";
    QTest::newRow("good name") << ModelTessary4 << net << "name" << 0 << " Rack "
                               << "";
    // The highest output accepted on the larger model: 16 inputs plus 2 gives 18 outputs.
    QTest::newRow("good label") << ModelTessary16 << net << "view-label" << 18 << "Audio out"
                                << "";
}

void tst_UnitSettings::valuesAreCheckedBeforeTheyAreSent()
{
    QFETCH(int, model);
    QFETCH(int, channel);
    QFETCH(QString, option);
    QFETCH(int, number);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    FakeUsbConnection c(model);
    c.channel = channel;
    c.inputs = model == ModelTessary16 ? 16 : 4;
    c.outputs = c.inputs + 2;
    const UnitSetting *s = UnitSettings::forOption(option);
    QVERIFY(s);
    const QString found = UnitSettings::editProblem(c, {s, number, value});
    // The empty case needs its own comparison because contains() is true for an empty string
    // whatever the message says, so an unwanted problem would pass.
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void tst_UnitSettings::onlyWhatDiffersIsChanged()
{
    FakeUsbConnection c(ModelTessary16);
    const UnitSetting *serial = UnitSettings::forOption("serial-protocol");
    const UnitSetting *name = UnitSettings::forOption("name");
    const UnitSetting *gateway = UnitSettings::forOption("gateway");
    const UnitSetting *mask = UnitSettings::forOption("subnet-mask");
    const UnitSetting *address = UnitSettings::forOption("ip-address");
    QCOMPARE(UnitSettings::currentValue(c, *serial), QString("client"));
    // The same name trimmed, a protocol set twice (the last wins) and network fields.
    const QList<UnitSettings::Change> changes = UnitSettings::changesFor(c, {{name, 0, " Rack A "},
                                                                             {serial, 0, "client"},
                                                                             {serial, 0, "server"},
                                                                             {gateway, 0, "192.168.10.254"},
                                                                             {address, 0, "192.168.10.22"},
                                                                             {mask, 0, "255.255.255.0"}});
    // Six edits leave three changes: the name and the mask match what is held, and the two
    // protocol edits merge into one. The changes do not follow the order of the edits, since the
    // gateway was given before the address but comes after it.
    QCOMPARE(changes.size(), 3);
    QCOMPARE(changes.at(0).setting, serial);
    QCOMPARE(changes.at(0).from, QString("client"));
    QCOMPARE(changes.at(0).to, QString("server"));
    QCOMPARE(UnitSettings::path(*changes.at(1).setting), QString("network.address"));
    QCOMPARE(UnitSettings::path(*changes.at(2).setting), QString("network.gateway"));
    UnitSettings::applyChanges(c, changes);
    // The network fields go to the unit as one record.
    QCOMPARE(c.calls, (QStringList{"setSerialProtocol 0",
                                   "setNetworkSettings static 192.168.10.22 255.255.255.0 192.168.10.254"}));
}

// Supplies a main() with a QCoreApplication, which gives the connections an event loop without
// needing a display.
QTEST_GUILESS_MAIN(tst_UnitSettings)
#include "tst_unitsettings.moc"
