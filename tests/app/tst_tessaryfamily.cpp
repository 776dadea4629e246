/*
 * Feeds hand-made network records to a TessaryFamily and checks which devices it announces,
 * replaces, hides and drops. Records enter through the found, updated and lost calls, and the
 * family answers with signals that a FamilyLog writes down as text and a DeviceList turns into a
 * sorted, selectable list. No socket is opened: record() makes up what discovery would deliver,
 * and RecordingOpener stands where a settings window would open. Each test builds its own family,
 * so no devices carry over from one test to the next.
 */
#include "bonjourinfo.h"
#include "devicelist.h"
#include "tessarycardhandle.h"
#include "tessarycardopener.h"
#include "tessaryfamily.h"
#include "visiblebonjourtessary.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Instance name and unique id are separate on purpose: the name tells one announcement from
// another, the id tells one physical unit from another. The defaults describe a record the family
// accepts, so a test names only what it wants to differ.
BonjourInfo record(const QByteArray &instance, const QString &uniqueId,
                   const QString &model = QStringLiteral("Corvantide Tessary 16"),
                   const QString &deviceClass = QStringLiteral("Tessary"))
{
    // The second argument is an address, left empty because these tests never connect.
    BonjourInfo info(BonjourDevice(instance, "_corvantide._tcp.", "local."), QString());
    info.txtRecord.insert("class", deviceClass);
    info.txtRecord.insert("name", model);
    info.txtRecord.insert("unique id", uniqueId);
    info.txtRecord.insert("internal version", "01:00:00000000:00030007-02:00:02000000:00020101");
    info.txtRecord.insert("release version", "2.1.1");
    return info;
}

// Watches a family's device signals as text lines: "+name", "-name", "~name".
struct FamilyLog {
    QStringList events;
    // The lambdas hold this and the connections have no context object to end them, so a log must
    // not be copied or moved, and must still exist whenever the family emits.
    explicit FamilyLog(TessaryFamily &family)
    {
        QObject::connect(&family, &ProductFamilyBase::deviceArrived,
                         [this](VisibleDevice *d) { events << "+" + d->name(); });
        // The name is read while the signal runs, so the family has to keep the device alive until
        // its listeners return.
        QObject::connect(&family, &ProductFamilyBase::deviceRemoved,
                         [this](VisibleDevice *d) { events << "-" + d->name(); });
        QObject::connect(&family, &ProductFamilyBase::deviceInfoChanged,
                         [this](VisibleDevice *d) { events << "~" + d->name(); });
    }
};

QStringList names(const DeviceList &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.device(i)->name();
    return out;
}

class RecordingOpener : public TessaryCardOpener {
public:
    QList<VisibleTessary *> opened;
    // One card serves all calls and stays a member of the opener, so a caller must not delete it.
    TessaryCardHandle card;
    TessaryCardHandle *openProductCard(QWidget *, VisibleTessary *device) override
    {
        opened << device;
        return &card;
    }
};

} // namespace

class tst_TessaryFamily : public QObject {
    Q_OBJECT

private slots:
    void belonging_data();
    void belonging();
    void visibleDevice_data();
    void visibleDevice();
    void sameUnitTwice();
    void updatedRecordReplacesDevice();
    void lostUnknownRecord();
    void listOrderAndSelection();
    void listIgnoresCallsFromNonFamilies();
    void showDeviceOpensCard();
    void buildDetails();
};

void tst_TessaryFamily::belonging_data()
{
    QTest::addColumn<QString>("deviceClass");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("16-input") << "Tessary"
                              << "Corvantide Tessary 16" << true;
    QTest::newRow("4-input") << "Tessary"
                             << "Corvantide Tessary 4" << true;
    // The class fits but the model does not, which shows that both fields must match.
    QTest::newRow("another product") << "Tessary"
                                     << "Corvantide Tessary 8" << false;
    QTest::newRow("router class") << "Router"
                                  << "Corvantide Tessary 16" << false;
    QTest::newRow("lower-case class") << "tessary"
                                      << "Corvantide Tessary 16" << false;
    // The class entry is present with an empty value here, not left out.
    QTest::newRow("no class") << ""
                              << "Corvantide Tessary 16" << false;
}

void tst_TessaryFamily::belonging()
{
    QFETCH(QString, deviceClass);
    QFETCH(QString, model);
    QFETCH(bool, accepted);

    TessaryFamily family;
    FamilyLog log(family);
    const BonjourInfo info = record("Rack A", "00aa", model, deviceClass);
    QCOMPARE(family.networkDeviceFound(info), accepted);
    QCOMPARE(log.events, accepted ? QStringList{"+Rack A"} : QStringList{});
    // Losing a record succeeds only if finding it had stored a device, so the answer equals that
    // of the found call.
    QCOMPARE(family.networkDeviceLost(info), accepted);
}

void tst_TessaryFamily::visibleDevice_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<int>("modelId");
    QTest::addColumn<QString>("gallery");
    QTest::addColumn<QString>("thumb");

    QTest::newRow("16") << "Corvantide Tessary 16"
                        << ""
                        << "Tessary 16" << 13 << ":/Tessary16"
                        << ":/Tessary16Thumb";
    QTest::newRow("4") << "Corvantide Tessary 4"
                       << ""
                       << "Tessary 4" << 16 << ":/Tessary4"
                       << ":/Tessary4Thumb";
    QTest::newRow("4 with panel") << "Corvantide Tessary 4"
                                  << "yes"
                                  << "Tessary 4" << 16 << ":/Tessary4Panel"
                                  << ":/Tessary4PanelThumb";
    // Only the exact text yes selects the panel pictures, so Yes falls back to the plain ones.
    QTest::newRow("4, panel not yes") << "Corvantide Tessary 4"
                                      << "Yes"
                                      << "Tessary 4" << 16 << ":/Tessary4"
                                      << ":/Tessary4Thumb";
    QTest::newRow("16 ignores panel") << "Corvantide Tessary 16"
                                      << "yes"
                                      << "Tessary 16" << 13 << ":/Tessary16"
                                      << ":/Tessary16Thumb";
    // The device class itself does not reject an unknown model. It falls back to model id 0, the
    // name Router and empty picture names; keeping such records out is the family's job, as
    // belonging() checks.
    QTest::newRow("unknown model") << "Something"
                                   << ""
                                   << "Router" << 0 << ""
                                   << "";
}

void tst_TessaryFamily::visibleDevice()
{
    QFETCH(QString, model);
    QFETCH(QString, panel);
    QFETCH(QString, modelName);
    QFETCH(int, modelId);
    QFETCH(QString, gallery);
    QFETCH(QString, thumb);

    // The instance name is given as UTF-8 bytes and must come out as decoded text.
    BonjourInfo info = record("Rack \xc3\xa4", "00aa11", model);
    // For rows with an empty panel value the key is left out altogether, so they cover a record
    // without it.
    if (!panel.isEmpty())
        info.txtRecord.insert("smart panel", panel);
    VisibleBonjourTessary device(info);
    QCOMPARE(device.name(), QString::fromUtf8("Rack \xc3\xa4"));
    QCOMPARE(device.modelName(), modelName);
    QCOMPARE(device.modelId(), modelId);
    QCOMPARE(device.galleryImageName(), gallery);
    QCOMPARE(device.thumbnailName(), thumb);
    QCOMPARE(device.uniqueId(), QByteArray("00aa11"));
    QCOMPARE(device.internalVersion(), info.internalVersion());
    QCOMPARE(device.releaseVersion(), QString("2.1.1"));
    QCOMPARE(device.familyName(), QString("Tessary"));
    QVERIFY(device.isIdentified());
    // No window system here: pictures are simply not loaded, and nothing crashes.
    QVERIFY(device.launcherBadge().isNull());

    // Matching is by instance name only.
    QVERIFY(device.matches(record("Rack \xc3\xa4", "other id")));
    // The same unique id under another name is no match, so a unit announced twice keeps two
    // devices apart.
    QVERIFY(!device.matches(record("Rack B", "00aa11")));
}

void tst_TessaryFamily::sameUnitTwice()
{
    TessaryFamily family;
    DeviceList list;
    // The list is fed through real signals because it looks up the family from the sender. A
    // direct call would be ignored, see listIgnoresCallsFromNonFamilies().
    connect(&family, &ProductFamilyBase::deviceArrived, &list, &DeviceList::onDeviceAdded);
    connect(&family, &ProductFamilyBase::deviceRemoved, &list, &DeviceList::onDeviceRemoved);
    FamilyLog log(family);

    // One unit announced on two paths (two instance names, one identity).
    QVERIFY(family.networkDeviceFound(record("Rack A", "00aa")));
    // The call still returns true: the record belongs to the family and is kept, it is just not
    // announced while its twin is shown.
    QVERIFY(family.networkDeviceFound(record("Rack A (2)", "00aa")));
    QVERIFY(family.networkDeviceFound(record("Rack B", "00bb")));
    QCOMPARE(log.events, (QStringList{"+Rack A", "+Rack B"}));
    QCOMPARE(names(list), (QStringList{"Rack A", "Rack B"}));
    // The family holds three devices while the list shows two. Code that walks devices() therefore
    // meets hidden ones as well.
    QCOMPARE(family.devices().size(), size_t(3));

    // The shown one goes: its hidden twin takes its place.
    QVERIFY(family.networkDeviceLost(record("Rack A", "00aa")));
    // The removal is signalled before the twin arrives, so listeners never hold two entries for
    // one unit.
    QCOMPARE(log.events, (QStringList{"+Rack A", "+Rack B", "-Rack A", "+Rack A (2)"}));
    QCOMPARE(names(list), (QStringList{"Rack A (2)", "Rack B"}));

    // Found again: hidden behind the twin now shown.
    QVERIFY(family.networkDeviceFound(record("Rack A", "00aa")));
    QCOMPARE(names(list), (QStringList{"Rack A (2)", "Rack B"}));
    // A hidden device leaves without a signal.
    log.events.clear();
    // Rack A is the hidden one this time, since its twin took the visible place above. From three
    // devices the family goes down to two.
    QVERIFY(family.networkDeviceLost(record("Rack A", "00aa")));
    QVERIFY(log.events.isEmpty());
    QCOMPARE(family.devices().size(), size_t(2));
}

void tst_TessaryFamily::updatedRecordReplacesDevice()
{
    TessaryFamily family;
    FamilyLog log(family);
    QVERIFY(family.networkDeviceFound(record("Rack A", "00aa")));
    BonjourInfo changed = record("Rack A", "00aa");
    changed.txtRecord.insert("release version", "2.2.0");
    // A changed record does not alter the device in place. The old one is removed and a new one
    // arrives, so listeners must let go of the old pointer when the removal is signalled.
    QVERIFY(family.networkDeviceUpdated(changed));
    QCOMPARE(log.events, (QStringList{"+Rack A", "-Rack A", "+Rack A"}));
    QCOMPARE(family.devices().size(), size_t(1));
    QCOMPARE(family.devices().front()->releaseVersion(), QString("2.2.0"));

    // An update of a record never found is not ours to handle.
    QVERIFY(!family.networkDeviceUpdated(record("Rack Z", "00zz")));
}

void tst_TessaryFamily::lostUnknownRecord()
{
    TessaryFamily family;
    QVERIFY(!family.networkDeviceLost(record("Never seen", "00aa")));
}

void tst_TessaryFamily::listOrderAndSelection()
{
    TessaryFamily family;
    DeviceList list;
    connect(&family, &ProductFamilyBase::deviceArrived, &list, &DeviceList::onDeviceAdded);
    connect(&family, &ProductFamilyBase::deviceRemoved, &list, &DeviceList::onDeviceRemoved);
    QSignalSpy selected(&list, &DeviceList::deviceListSelected);

    // The four ids differ, so equal names stay separate units. The second A arrives last and still
    // lands before a and b.
    family.networkDeviceFound(record("b", "1"));
    family.networkDeviceFound(record("A", "2"));
    family.networkDeviceFound(record("a", "3"));
    family.networkDeviceFound(record("A", "4"));
    QCOMPARE(names(list), (QStringList{"A", "A", "a", "b"}));
    // The selection follows the device and not the index: b arrived at index 0 and is still
    // selected after three others were sorted in before it.
    QCOMPARE(list.selected()->name(), QString("b")); // the first that arrived
    QCOMPARE(list.familyOf(list.selected()), static_cast<ProductFamily *>(&family));

    list.select(0);
    // The spy has been listening since before the first arrival, so a count of 1 also shows that
    // selecting the first device automatically sent no deviceListSelected.
    QCOMPARE(selected.count(), 1);
    list.selectPrevious(); // first: nothing
    QCOMPARE(selected.count(), 1);
    list.select(3);
    list.selectNext(); // last: nothing
    // Calls at either end of the list send nothing. The two signals come from select(0) and
    // select(3).
    QCOMPARE(selected.count(), 2);
    list.selectPrevious();
    QCOMPARE(list.selectedIndex(), 2);

    // Removing the selected device selects the first remaining one.
    family.networkDeviceLost(record("a", "3"));
    QCOMPARE(list.selectedIndex(), 0);
    QCOMPARE(list.indexOf(nullptr), -1);
}

void tst_TessaryFamily::listIgnoresCallsFromNonFamilies()
{
    DeviceList list;
    VisibleBonjourTessary device(record("A", "1"));
    list.onDeviceAdded(&device); // no sender
    QCOMPARE(list.count(), 0);
    QObject notAFamily;
    // Passing the list as context makes it the receiver, so the sender it sees is notAFamily. This
    // covers a sender of the wrong kind, where the call above had none.
    connect(&notAFamily, &QObject::objectNameChanged, &list, [&] { list.onDeviceAdded(&device); });
    notAFamily.setObjectName("x");
    QCOMPARE(list.count(), 0);
}

void tst_TessaryFamily::showDeviceOpensCard()
{
    TessaryFamily family;
    RecordingOpener opener;
    // The opener must be set before showDevice(), which hands the device to it.
    family.setCardOpener(&opener);
    FamilyLog log(family);
    family.networkDeviceFound(record("Rack A", "00aa"));
    VisibleTessary *device = family.devices().front();

    family.showDevice(device, nullptr);
    QCOMPARE(opener.opened, QList<VisibleTessary *>{device});
    QCOMPARE(family.currentDevice(), device);

    // A network unit does not re-identify itself after a save.
    emit opener.card.settingsSaved(device);
    QCOMPARE(log.events, QStringList{"+Rack A"});
    // The family listens to the card it opened.
    QVERIFY(
        QObject::disconnect(&opener.card, &TessaryCardHandle::settingsSaved, &family, &TessaryFamily::onSettingsSaved));

    // The new name goes to the current device, the one last passed to showDevice(), and is
    // reported as a change, not as a removal and arrival.
    family.onNewDeviceName("Rack A renamed");
    QCOMPARE(log.events, (QStringList{"+Rack A", "~Rack A renamed"}));

    // Removing the current device forgets it.
    family.removeDevice(device);
    QCOMPARE(family.currentDevice(), nullptr);
    // With no current device the call has no effect. The three log entries are the arrival, the
    // rename and the removal.
    family.onNewDeviceName("nobody");
    QCOMPARE(log.events.size(), 3);
}

void tst_TessaryFamily::buildDetails()
{
    QCOMPARE(TessaryFamily::fpgaVersions().value("Tessary16_fpga"), QString("0x2A"));
    QCOMPARE(TessaryFamily::fpgaVersions().value("Tessary4_fpga"), QString("0x0E"));

    TessaryFamily family;
    // The variable is read again on each call, since the same family gives another text once it
    // points elsewhere.
    qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR"));
    const QString details = family.buildDetails();
    // The package version loses its leading zeros here, 00030007 becoming 0x30007, while Rev
    // repeats the text from fpgaVersions() with its zeros, as 0x0E shows.
    QVERIFY2(details.startsWith("\nTessary 16 [Id: 0xbd9e] [Rev: 0x2A]\n\tFW-1:\t0x30007\n"), qPrintable(details));
    QVERIFY2(details.contains("Tessary 4 [Id: 0xbdd2] [Rev: 0x0E]\n"), qPrintable(details));

    // Without packages the products are left out.
    qputenv("TESSARY_FIRMWARE_DIR", "/nonexistent");
    // Only the leading line break is left when no product has a package.
    QCOMPARE(family.buildDetails(), QString("\n"));
    // The environment belongs to the whole process, so the false path must not stay behind for
    // code that runs later.
    qunsetenv("TESSARY_FIRMWARE_DIR");
}

// This main creates an application object without a window system, which is why visibleDevice()
// expects a null badge picture.
QTEST_GUILESS_MAIN(tst_TessaryFamily)
#include "tst_tessaryfamily.moc"
