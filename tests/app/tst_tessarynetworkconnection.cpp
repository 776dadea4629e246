/*
 * Runs a TessaryConnection against an emulated unit on a loopback address and compares what the
 * connection shows with what the unit holds. A test usually builds an Opened, whose open() passes
 * a discovery record to the family, creates the connection from the resulting device and waits
 * until it reports itself connected. Edits then go in through the connection, and signals and the
 * unit's state show what arrived. Delays, missing acknowledgements and refusals come from
 * UnitFaults, which makes the moments between sending and answer observable.
 */
#include "bonjourinfo.h"
#include "functionaldescription.h"
#include "loopbackaddress.h"
#include "networkconnection.h"
#include "simfixture.h"
#include "tessaryfamily.h"
#include "tessarynetworkconnection.h"
#include "visiblebonjourtessary.h"
#include "waituntil.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Patchora;

namespace {

// Each test gets its own loopback address; units listen on the real port there.
QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<7>();
}

// What the direct DNS query produces for a unit at a typed address.
BonjourInfo recordFor(Sim::SimUnit &unit, const QString &internalVersion = QString())
{
    // The unit's own state fills the record, so model, name and unique id agree with what the
    // connection will read. Only the internal version comes from the caller; left out, it is
    // empty, which the firmware check treats as not current.
    BonjourInfo info(BonjourDevice(unit.state().friendlyName(), "_corvantide._tcp.", "local."),
                     unit.address().toString());
    info.txtRecord.insert("class", "Tessary");
    info.txtRecord.insert("name", QString::fromUtf8(modelNameForId(unit.state().modelId())));
    info.txtRecord.insert("unique id", QString::fromUtf8(unit.state().uniqueId()));
    info.txtRecord.insert("internal version", internalVersion);
    info.txtRecord.insert("release version", "2.1.1");
    return info;
}

using TestSupport::waitUntil;

// A unit found by the family and its connection, opened and through its prelude.
// A unit that answers every block this long after it came in.
Sim::UnitFaults answeringAfter(int ms)
{
    // The delay opens a gap between sending and acknowledgement in which a test can see that
    // sending has not ended too early.
    Sim::UnitFaults slow;
    slow.answerDelayMs = ms;
    return slow;
}

// Starts a unit at construction, but has no connection until open() succeeds. Members are
// destroyed in reverse order, so the connection goes first, then the family whose device created
// it, and the unit last. Keep that order when adding members.
struct Opened {
    std::unique_ptr<Sim::SimUnit> unit;
    TessaryFamily family;
    std::unique_ptr<TessaryConnection> connection;
    int clientId = 0;

    explicit Opened(int inputs, const QString &spec = QString(), const Sim::UnitFaults &faults = Sim::UnitFaults())
    {
        // The port always comes first and the test's own settings follow: "layout=2x2" becomes
        // "port=9990,layout=2x2", and an empty spec leaves just "port=9990" without a trailing
        // comma.
        unit = SimTest::startUnit(nextAddress(), inputs, faults, "port=9990" + (spec.isEmpty() ? "" : "," + spec));
        // Connected before open() so that the first client's id is not missed. A later client
        // would overwrite it. The lambda keeps this pointer, so the object must stay where it was
        // built.
        QObject::connect(unit.get(), &Sim::SimUnit::clientConnected, [this](int id) { clientId = id; });
    }
    // serviceName: the name DNS-SD gives the unit, when not its own.
    bool open(const QByteArray &serviceName = QByteArray())
    {
        // Returns false when the family does not take the record or the connection does not come
        // up in time. On true, the unit's opening report has been received, so tests may read
        // settings at once.
        BonjourInfo record = recordFor(*unit);
        if (!serviceName.isEmpty())
            record.device.serviceName = serviceName;
        if (!family.networkDeviceFound(record))
            return false;
        connection.reset(family.devices().front()->createConnection());
        // The spy is attached before the event loop runs again, so the change to connected is
        // caught. The last signal counts, since an earlier one may have said false.
        QSignalSpy changed(connection.get(), &TessaryConnection::connectionChangedSignal);
        return waitUntil([&] { return !changed.isEmpty() && changed.last().at(0).toBool(); });
    }
    // The cast holds because open() makes the connection from a network record. Before open() the
    // result is null.
    TessaryNetworkConnection *network() const { return static_cast<TessaryNetworkConnection *>(connection.get()); }
};

} // namespace

// Each test slot builds its own unit, family and connection, so no unit state passes from one test
// to the next; only what initTestCase sets up is shared. A slot ending in _data supplies the rows
// for the slot of the same name and must keep that name.
class tst_TessaryNetworkConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void preludeShowsEverySetting_data();
    void preludeShowsEverySetting();
    void openingSendsNothing();
    void editReachesUnitAndSendChangesWaitsForAck();
    void soloIsLayout1x1();
    void soloAndLayoutInOneBlock();
    void accessMasks_data();
    void accessMasks();
    void firmwareCurrentRule_data();
    void firmwareCurrentRule();
    void unreachableUnitIsReported_data();
    void unreachableUnitIsReported();
    void sendChangesEndsOnTheAcknowledgement();
    void sendChangesReportsWhatWasNotSent_data();
    void sendChangesReportsWhatWasNotSent();
    void refusedChangeIsReported();
};

void tst_TessaryNetworkConnection::initTestCase()
{
    // Done before any test so that signal spies can record the arguments of the library's own
    // types.
    registerMetaTypes();
    // Points the firmware check at the package whose versions firmwareCurrentRule expects.
    qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR"));
}

void tst_TessaryNetworkConnection::preludeShowsEverySetting_data()
{
    QTest::addColumn<int>("inputs");
    QTest::newRow("16-input") << 16;
    QTest::newRow("4-input") << 4;
}

void tst_TessaryNetworkConnection::preludeShowsEverySetting()
{
    QFETCH(int, inputs);
    // The bytes c3 a4 are "ä" in UTF-8, so the second label also shows that text is decoded as
    // UTF-8 on its way to the connection.
    Opened o(inputs, "input-labels=Cam 1|Cam \xc3\xa4,layout=3x3,format=50i,border=true,audio-meters=true");
    QVERIFY(o.open());
    TessaryConnection &c = *o.connection;

    VisibleTessary *device = o.family.devices().front();
    QCOMPARE(device->name(), QString("Rack A"));
    QCOMPARE(device->modelName(), QString("Tessary %1").arg(inputs));
    QCOMPARE(device->galleryImageName(), QString(":/Tessary%1").arg(inputs));

    QVERIFY(c.isConnected());
    QCOMPARE(c.name(), QString("Rack A"));
    // The model id is not the number of inputs: 13 is the 16-input model, and 16 is the 4-input
    // one.
    QCOMPARE(c.modelId(), inputs == 16 ? 13 : 16);
    QCOMPARE(c.portCount(Input), inputs);
    // Two outputs follow the numbered ones: solo at index inputs and audio at inputs + 1. With 16
    // inputs that makes 18 outputs, solo at 16 and audio at 17; with 4 it makes 6, with 4 and 5.
    QCOMPARE(c.portCount(Output), inputs + 2);
    QCOMPARE(c.label(Input, 0), QString("Cam 1"));
    QCOMPARE(c.label(Input, 1), QString::fromUtf8("Cam \xc3\xa4"));
    QCOMPARE(c.viewLayout(), Layout3x3);
    QCOMPARE(c.outputFormat(), Format50i);
    QVERIFY(c.displayBorder());
    QVERIFY(c.displayAudioMeters());
    QVERIFY(!c.displayLabels());
    QCOMPARE(c.soloOutputIndex(), inputs);
    QCOMPARE(c.audioOutputIndex(), inputs + 1);
    // An empty string means that the two states agree, which also covers settings not compared one
    // by one above.
    QCOMPARE(SimTest::stateDifference(o.network()->state(), o.unit->state(), o.clientId), QString());
}

// Opening reads the unit and writes nothing back: neither what the unit
// reported nor the name DNS-SD gave it, which differs here from the unit's own.
void tst_TessaryNetworkConnection::openingSendsNothing()
{
    Opened o(16, "input-labels=Cam 1,layout=3x3,border=true");
    QStringList answered;
    // Listening starts before open(), so a block sent while the connection comes up would be
    // recorded too.
    connect(o.unit.get(), &Sim::SimUnit::blockAnswered,
            [&](int, const QByteArray &header, bool) { answered << QString::fromLatin1(header); });
    QVERIFY(o.open("Name from DNS-SD"));
    TessaryConnection &c = *o.connection;
    QCOMPARE(c.name(), QString("Rack A"));
    QVERIFY(o.network()->networkConnection()->allSent());

    QSignalSpy sent(&c, &TessaryConnection::allChangesSent);
    // With nothing to send, sendChanges() must still report its end. Waiting for that signal gives
    // any stray block time to be sent and answered before the list is checked for being empty.
    c.sendChanges();
    QVERIFY(waitUntil([&] { return sent.count() == 1; }));
    QCOMPARE(answered, QStringList());
    QCOMPARE(o.unit->state().friendlyName(), QByteArray("Rack A"));
    QCOMPARE(o.unit->state().label(Input, 0), QByteArray("Cam 1"));
}

void tst_TessaryNetworkConnection::editReachesUnitAndSendChangesWaitsForAck()
{
    // With each answer held back 300 ms, an end of sending reported before the acknowledgement
    // would show up as a count other than 0 below.
    Opened o(16, QString(), answeringAfter(300));
    QVERIFY(o.open());
    TessaryConnection &c = *o.connection;
    QSignalSpy labels(&c, &TessaryConnection::labelsChangedSignal);
    QSignalSpy sent(&c, &TessaryConnection::allChangesSent);
    QStringList accepted;
    connect(o.unit.get(), &Sim::SimUnit::blockAnswered, [&](int, const QByteArray &header, bool ok) {
        accepted << QString::fromLatin1(header) + (ok ? "" : " refused");
    });

    // Two labels in one call make a single change signal and a single INPUT LABELS block.
    c.setLabels(Input, {{2, "Wide"}, {5, "Close, left"}});
    c.setName("Rack Z");
    c.setSoloSource(3);
    c.setLocks(Output, {{1, Owned}});
    QCOMPARE(labels.count(), 1); // the tabs see their own edit at once
    c.sendChanges();
    QCOMPARE(sent.count(), 0);
    // The longer limit leaves room for four blocks whose answers are each delayed.
    QVERIFY(waitUntil([&] { return sent.count() == 1; }, 8000));

    // Acknowledged means applied by the unit.
    Sim::UnitState &unit = o.unit->state();
    QCOMPARE(unit.label(Input, 2), QByteArray("Wide"));
    QCOMPARE(unit.label(Input, 5), QByteArray("Close, left"));
    QCOMPARE(unit.friendlyName(), QByteArray("Rack Z"));
    // The solo source is the route of the solo output, which has index 16 on a 16-input unit.
    QCOMPARE(unit.route(16), 3);
    // The blocks have an order of their own, not that of the edits: the name was set second but
    // its PATCHORA DEVICE block comes last. The comparison would also fail on a block marked as
    // refused.
    QCOMPARE(accepted,
             (QStringList{"INPUT LABELS:", "VIDEO OUTPUT ROUTING:", "VIDEO OUTPUT LOCKS:", "PATCHORA DEVICE:"}));
    // The link is closed once all is sent, and the unit releases the client's lock.
    QVERIFY(waitUntil([&] { return o.unit->connectionCount() == 0; }));
    // An owner of 0 means that nobody holds the lock. The lock did arrive, as the list above
    // shows, and was dropped when its client left.
    QCOMPARE(unit.lockOwner(1), 0);
    QCOMPARE(sent.count(), 1);
}

void tst_TessaryNetworkConnection::soloIsLayout1x1()
{
    // Solo is presented as the layout 1x1 while the unit's stored layout stays as it was. Choosing
    // 1x1 therefore switches solo on and leaves 2x2 in the state; choosing any real layout has to
    // switch solo off again, or the unit would go on showing one source.
    Opened o(16, "layout=2x2");
    QVERIFY(o.open());
    TessaryConnection &c = *o.connection;
    QSignalSpy layouts(&c, &TessaryConnection::viewLayoutChangedSignal);

    c.setViewLayout(Layout1x1);
    QCOMPARE(c.viewLayout(), Layout1x1);
    QCOMPARE(o.network()->state().layout(), Layout2x2);
    QVERIFY(o.network()->state().soloEnabled());

    c.setViewLayout(Layout3x3);
    QCOMPARE(c.viewLayout(), Layout3x3);
    QVERIFY(!o.network()->state().soloEnabled());
    // The connection shows its own edit at once, so the unit's side has to be waited for
    // separately.
    QVERIFY(waitUntil([&] { return o.unit->state().configuration().layout == Layout3x3; }));
    QVERIFY(!o.unit->state().configuration().soloEnabled);
    QVERIFY(layouts.count() >= 3);
}

void tst_TessaryNetworkConnection::soloAndLayoutInOneBlock()
{
    Opened o(16, "layout=4x4,solo=true");
    // Opened::open() is not used here because it returns only once connected, too late to hear the
    // layout signals sent while the unit's first report is read.
    QVERIFY(o.family.networkDeviceFound(recordFor(*o.unit)));
    std::unique_ptr<TessaryConnection> c(o.family.devices().front()->createConnection());
    QList<LayoutId> layouts;
    connect(c.get(), &TessaryConnection::viewLayoutChangedSignal, [&](LayoutId l) { layouts << l; });
    QSignalSpy changed(c.get(), &TessaryConnection::connectionChangedSignal);
    QVERIFY(waitUntil([&] { return !changed.isEmpty() && changed.last().at(0).toBool(); }));
    // The stored layout is signalled first and solo then turns it into 1x1. In the opposite order
    // the last signal would be 4x4 and a listener would end up showing the wrong layout.
    QCOMPARE(layouts, (QList<LayoutId>{Layout4x4, Layout1x1}));
    QCOMPARE(c->viewLayout(), Layout1x1);
}

void tst_TessaryNetworkConnection::accessMasks_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QList<int>>(
        "masks"); // name, input labels, output labels, network, layout, audio, serial protocol, firmware

    // Each mask is a set of channel bits, and this connection's channel is 2. A mask of 3 or 6
    // contains it; 5 and 1 do not, so network settings cannot be changed from here. The firmware
    // mask is 3 for both models because no firmware check has run yet.
    QTest::newRow("16-input") << 16 << QList<int>{3, 2, 2, 5, 6, 0, 1, 3};
    QTest::newRow("4-input") << 4 << QList<int>{3, 2, 0, 5, 6, 6, 0, 3};
}

void tst_TessaryNetworkConnection::accessMasks()
{
    QFETCH(int, inputs);
    QFETCH(QList<int>, masks);
    Opened o(inputs);
    QVERIFY(o.open());
    TessaryConnection &c = *o.connection;
    QCOMPARE(c.accessChannel(), 2);
    QCOMPARE(
        (QList<int>{c.nameAccess(), c.inputLabelAccess(), c.outputLabelAccess(), c.networkSettingsAccess(),
                    c.screenLayoutAccess(), c.audioSourceAccess(), c.serialProtocolAccess(), c.firmwareUpdateAccess()}),
        masks);
    QCOMPARE(c.productId(), inputs == 16 ? 0xBD9E : 0xBDD2);
    QVERIFY(!c.hasDhcpChoice());
    QCOMPARE(c.serialProtocol(), SerialProtocolUnknown);
    QCOMPARE(c.networkSettings().address, o.unit->address().toString());

    // While the unit is away every mask is 0.
    o.unit->stop();
    QSignalSpy changed(&c, &TessaryConnection::connectionChangedSignal);
    QVERIFY(waitUntil([&] { return !c.isConnected(); }));
    // The masks are combined with OR, so the result is 0 only when every one of them is 0.
    QCOMPARE(c.nameAccess() | c.inputLabelAccess() | c.screenLayoutAccess() | c.firmwareUpdateAccess(), 0);
}

void tst_TessaryNetworkConnection::firmwareCurrentRule_data()
{
    QTest::addColumn<int>("modelId");
    QTest::addColumn<QString>("internalVersion");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("networkUpdate");

    // A version is a list of images joined by dashes, each with four fields joined by colons. The
    // last field is the image's version, compared as a hexadecimal number: 0003000a is newer than
    // 00030007, and 00030006 is older.
    const QString package16 = "01:00:00000000:00030007-02:00:02000000:00020101";
    const QString package4 = "01:00:00000000:00030004-02:00:00400000:00020101";
    QTest::newRow("16, equal to the package") << 13 << package16 << true << true;
    // Being current and being updatable over the network are separate results: the 4-input model
    // matches its package and still gets no network update.
    QTest::newRow("4, equal to the package") << 16 << package4 << true << false;
    QTest::newRow("16, other version") << 13 << "01:00:00000000:00030006-02:00:02000000:00020101" << false << true;
    QTest::newRow("16, lower case") << 13 << package16.toLower().replace("0a", "0a") << true << true;
    // A unit newer than the package is not current, and is never offered the package.
    QTest::newRow("16, newer image") << 13 << "01:00:00000000:0003000a-02:00:02000000:00020101" << false << false;
    // One newer image is enough to withhold the package, even though the other image is older and
    // would gain from it.
    QTest::newRow("16, one image older, one newer")
        << 13 << "01:00:00000000:00030006-02:00:02000000:00020102" << false << false;
    // Images are matched by their identifying fields, not by position.
    QTest::newRow("16, the package's images in another order")
        << 13 << "02:00:02000000:00020101-01:00:00000000:00030007" << true << true;
    // From here on the text is malformed or incomplete. Such a version counts as not current, and
    // no network update is offered on the strength of it.
    QTest::newRow("16, field missing") << 13 << "01:00:00000000-02:00:02000000:00020101" << false << false;
    QTest::newRow("16, empty field") << 13 << "01::00000000:00030007-02:00:02000000:00020101" << false << false;
    QTest::newRow("16, prefix") << 13 << "0x01:00:00000000:00030007-02:00:02000000:00020101" << false << false;
    QTest::newRow("16, single group") << 13 << "01:00:00000000:00030007" << false << false;
    QTest::newRow("16, empty") << 13 << "" << false << false;
    QTest::newRow("16, trailing dash") << 13 << package16 + "-" << false << false;
}

void tst_TessaryNetworkConnection::firmwareCurrentRule()
{
    QFETCH(int, modelId);
    QFETCH(QString, internalVersion);
    QFETCH(bool, current);
    QFETCH(bool, networkUpdate);

    const int productId = modelId == 13 ? 0xBD9E : 0xBDD2;
    const auto check = TessaryNetworkConnection::checkFirmware(modelId, productId, 3, internalVersion);
    QCOMPARE(check.current, current);
    QCOMPARE(check.networkUpdate, networkUpdate);

    // Through a real connection: before the check both models offer a network
    // update; after it the result holds for the life of the connection.
    Opened o(modelId == 13 ? 16 : 4);
    // The version under test travels in the discovery record, the same way as in real use, not
    // through the unit's state.
    QVERIFY(o.family.networkDeviceFound(recordFor(*o.unit, internalVersion)));
    std::unique_ptr<TessaryConnection> c(o.family.devices().front()->createConnection());
    QSignalSpy changed(c.get(), &TessaryConnection::connectionChangedSignal);
    QVERIFY(waitUntil([&] { return c->isConnected(); }));
    // This must be read before isFirmwareCurrent(), which brings the check's result into play.
    // Without a network update the mask then loses bit 2: 3 becomes 1.
    QCOMPARE(c->firmwareUpdateAccess(), 3);
    QCOMPARE(c->isFirmwareCurrent(), current);
    QCOMPARE(c->firmwareUpdateAccess(), networkUpdate ? 3 : 1);
    QCOMPARE(c->networkUpdateSupported(), networkUpdate);
}

// Sending ends on the unit's acknowledgement itself, not on some later check:
// with pings due 20 ms after each answer, a check made later would come after
// the answer to a ping.
void tst_TessaryNetworkConnection::sendChangesEndsOnTheAcknowledgement()
{
    Opened o(16, QString(), answeringAfter(100));
    QVERIFY(o.open());
    TessaryConnection &c = *o.connection;
    NetworkConnection *link = o.network()->networkConnection();
    // The last value is the ping delay of 20 ms; the other three are long enough not to interfere.
    link->setTimeoutsForTesting(5000, 5000, 5000, 20);
    QStringList events;
    connect(link, &NetworkConnection::receivedAck, [&] { events << "ack"; });
    connect(&c, &TessaryConnection::allChangesSent, [&] { events << "all sent"; });
    // Only the block with the name is noted, so answers to pings do not add a "unit took it".
    connect(o.unit.get(), &Sim::SimUnit::blockAnswered, [&](int, const QByteArray &header, bool) {
        if (header == "PATCHORA DEVICE:")
            events << "unit took it";
    });
    c.setName("Rack Q");
    c.sendChanges();
    QVERIFY(!events.contains("all sent"));
    QVERIFY(waitUntil([&] { return events.contains("all sent"); }));
    // Acknowledgements of pings may come before the name is taken, so the comparison starts at
    // "unit took it". An end found by a later check would put a second "ack" ahead of "all sent"
    // and fail.
    QCOMPARE(events.mid(events.indexOf("unit took it")), (QStringList{"unit took it", "ack", "all sent"}));
    QCOMPARE(o.unit->state().friendlyName(), QByteArray("Rack Q"));
}

void tst_TessaryNetworkConnection::sendChangesReportsWhatWasNotSent_data()
{
    QTest::addColumn<bool>("unitStops");
    QTest::newRow("link down: ends at once") << true;
    QTest::newRow("no acknowledgement: ends after the link's time-out") << false;
}

// Save with edits the unit never acknowledged: sending ends, never hangs, and
// the lost edits are reported before the end of sending.
void tst_TessaryNetworkConnection::sendChangesReportsWhatWasNotSent()
{
    QFETCH(bool, unitStops);
    // Zero means that not even the first block is acknowledged.
    Opened o(16, QString(), SimTest::withFault(&Sim::UnitFaults::noAckAfterBlocks, 0));
    QVERIFY(o.open());
    TessaryConnection &c = *o.connection;
    // Short limits keep the wait for the missing acknowledgement brief, and the ping delay of
    // 60000 ms keeps pings out of the test.
    o.network()->networkConnection()->setTimeoutsForTesting(500, 60000, 300, 60000);
    QStringList events;
    connect(&c, &TessaryConnection::changesDiscardedSignal, [&](int n) { events << QString("discarded %1").arg(n); });
    connect(&c, &TessaryConnection::allChangesSent, [&] { events << "all sent"; });
    c.setLabels(Input, {{0, "Never acknowledged"}});
    if (unitStops) {
        o.unit->stop();
        // The connection must know that the link is down before sendChanges() is called, or this
        // row would test the time-out instead.
        QVERIFY(waitUntil([&] { return !c.isConnected(); }));
    }
    c.sendChanges();
    // With the link down both events must be there when sendChanges() returns, without another
    // turn of the event loop.
    if (unitStops)
        QCOMPARE(events, (QStringList{"discarded 1", "all sent"}));
    QVERIFY(waitUntil([&] { return events.contains("all sent"); }));
    QCOMPARE(events, (QStringList{"discarded 1", "all sent"}));
    // The pause would reveal a second report of the loss or of the end.
    QTest::qWait(100);
    QCOMPARE(events.size(), 2);
}

void tst_TessaryNetworkConnection::refusedChangeIsReported()
{
    // A value of 1 refuses every block, so the name change is the first to be turned down.
    Opened o(16, QString(), SimTest::withFault(&Sim::UnitFaults::nakEvery, 1));
    QVERIFY(o.open());
    TessaryConnection &c = *o.connection;
    QSignalSpy refused(&c, &TessaryConnection::changeRefusedSignal);
    c.setName("Refused Name");
    QVERIFY(refused.wait(5000));
    QCOMPARE(refused.at(0).at(0).toString(), QString("PATCHORA DEVICE:"));
    // A refused block must leave the unit's name untouched.
    QCOMPARE(o.unit->state().friendlyName(), QByteArray("Rack A"));
}

void tst_TessaryNetworkConnection::unreachableUnitIsReported_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("words");
    // No unit is started on this fresh address, so the system refuses the connection at once. The
    // "%1" is replaced by the address, and it also marks the one row in which a connection is
    // attempted at all.
    QTest::newRow("nothing listens") << nextAddress() << "Could not reach the unit at %1: Connection refused.";
    QTest::newRow("broadcast") << "255.255.255.255"
                               << "255.255.255.255 is the broadcast address, not the address of one unit.";
    QTest::newRow("multicast") << "224.0.0.1"
                               << "224.0.0.1 is a multicast address, not the address of one unit.";
    QTest::newRow("unspecified") << "0.0.0.0"
                                 << "0.0.0.0 is not the address of a unit";
}

// A unit that cannot be reached says so, with a sentence, and a refused
// address is never connected to.
void tst_TessaryNetworkConnection::unreachableUnitIsReported()
{
    QFETCH(QString, address);
    QFETCH(QString, words);
    TessaryFamily family;
    BonjourInfo info(BonjourDevice("Rack Q", "_corvantide._tcp.", "local."), address);
    info.txtRecord.insert("class", "Tessary");
    info.txtRecord.insert("name", "Corvantide Tessary 16");
    QVERIFY(family.networkDeviceFound(info));
    std::unique_ptr<TessaryConnection> c(family.devices().front()->createConnection());
    QSignalSpy unreachable(c.get(), &TessaryConnection::unreachableSignal);
    QVERIFY(!unreachable.isEmpty() || unreachable.wait(5000));
    const QString expected = words.contains("%1") ? words.arg(address) : words;
    // Only the start is compared, because a message may go on after the expected words, as with
    // 0.0.0.0.
    QVERIFY2(unreachable.at(0).at(0).toString().startsWith(expected), qPrintable(unreachable.at(0).at(0).toString()));
    // The reason stays readable after the signal, for callers that ask later.
    QCOMPARE(c->unreachableReason(), unreachable.at(0).at(0).toString());
    QVERIFY(!c->isConnected());
    if (!words.contains("%1"))
        QVERIFY(!static_cast<TessaryNetworkConnection *>(c.get())->networkConnection()->isLinkUp());
}

// No GUI is needed, but sockets and timers need the event loop of the core application this macro
// creates.
QTEST_GUILESS_MAIN(tst_TessaryNetworkConnection)
#include "tst_tessarynetworkconnection.moc"
