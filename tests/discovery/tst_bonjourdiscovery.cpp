/*
 * Tests the discovery classes against a running DNS-SD daemon: units are published, changed and
 * withdrawn, and the signals that follow are compared with what was published. Most tests start a
 * BonjourDiscovery, attach spies to it, publish a unit and then let the event loop run until the
 * spies hold a report with that unit's name. Units are published by UnitServiceRegistration, by
 * the avahi-publish tool or by the emulator program. The tests share one daemon, so a unit from an
 * earlier test can still be seen; unit names therefore differ between tests and rows, and reports
 * are picked out by name.
 */
#include "bonjourbrowser.h"
#include "bonjourdiscovery.h"
#include "bonjourhostnamelookup.h"
#include "bonjourinfoquery.h"
#include "bonjourquery.h"
#include "bonjourresolver.h"
#include "netnsfixture.h"
#include "unitserviceregistration.h"

#include <QElapsedTimer>
#include <QProcess>
#include <memory>

// Everything here talks to the avahi-daemon of the private namespace.
class tst_BonjourDiscovery : public QObject {
    Q_OBJECT

private slots:
    void init();
    void secondStartIsRefused();
    void engineFollowsLiveWrappers();
    void emulatedUnitArrivesWithAllTxtValues_data();
    void emulatedUnitArrivesWithAllTxtValues();
    void changedTxtValueGivesDeviceUpdated();
    void changedTxtRecordArrivesWithinBound_data();
    void changedTxtRecordArrivesWithinBound();
    void withdrawnUnitGivesDeviceRemoved();
    void unitPublishedByAvahiPublishIsFound();
    void resolverAndLookupReachThePublishedUnit();
    void emulatorRegistersAnswersAndWithdraws();

private:
    static BonjourInfo infoFor(QSignalSpy &spy, const QString &name);
    static int countFor(QSignalSpy &spy, const QString &name);
    std::unique_ptr<BonjourDiscovery> startedDiscovery();
};

void tst_BonjourDiscovery::init()
{
    // A QSKIP inside init() skips the test that was about to run, so no test body needs its own
    // check for the namespace.
    TESSARY_REQUIRE_NETNS();
}

// Gives the oldest report for the name, not the newest. Without a match the result is a
// default-constructed BonjourInfo, whose empty service name callers use as "not yet arrived".
BonjourInfo tst_BonjourDiscovery::infoFor(QSignalSpy &spy, const QString &name)
{
    for (const QList<QVariant> &args : qAsConst(spy)) {
        const BonjourInfo info = args.at(0).value<BonjourInfo>();
        if (info.serviceName() == name)
            return info;
    }
    return BonjourInfo();
}

// Units of earlier tests may still be withdrawing; each test counts its own.
int tst_BonjourDiscovery::countFor(QSignalSpy &spy, const QString &name)
{
    int count = 0;
    for (const QList<QVariant> &args : qAsConst(spy))
        count += args.at(0).value<BonjourInfo>().serviceName() == name ? 1 : 0;
    return count;
}

// Polls every 100 ms so that changes show up quickly. Callers attach their spies after this
// returns, so they must publish their unit only after that, or its arrival could be missed.
std::unique_ptr<BonjourDiscovery> tst_BonjourDiscovery::startedDiscovery()
{
    auto discovery = std::make_unique<BonjourDiscovery>();
    discovery->setPollIntervalForTesting(100);
    discovery->start();
    return discovery;
}

void tst_BonjourDiscovery::secondStartIsRefused()
{
    // In each of the four pairs the first call leaves its operation open, and the second comes on
    // the same object before the event loop has run. The refusal is thus about a busy object, not
    // about bad arguments, which are the same both times.
    BonjourBrowser browser;
    QVERIFY(browser.browse("_corvantide._tcp"));
    QVERIFY(!browser.browse("_corvantide._tcp"));

    BonjourQuery query;
    // No unit of this name is published, so no answer is due that could finish the query or the
    // resolve early.
    const BonjourDevice device("Nobody", "_corvantide._tcp.", "local.");
    QVERIFY(query.query(device));
    QVERIFY(!query.query(device));

    BonjourResolver resolver;
    QVERIFY(resolver.resolve(device));
    QVERIFY(!resolver.resolve(device));

    BonjourHostnameLookup lookup;
    QVERIFY(lookup.lookup("key", "nobody.local"));
    QVERIFY(!lookup.lookup("key", "nobody.local"));
}

void tst_BonjourDiscovery::engineFollowsLiveWrappers()
{
    // The counts are shared by all wrappers in the process, so this holds only if earlier tests
    // have destroyed theirs. A wrapper kept in a static or in a member of the test class would
    // break it.
    QCOMPARE(BonjourObject::liveCount(), 0);
    QVERIFY(!BonjourObject::engineRunning());
    // Earlier tests have started the engine too, so starts are compared with this base. If it is
    // 1, the two wrappers below make it 2 together, and the one after them makes it 3.
    const int starts = BonjourObject::engineStarts();
    {
        BonjourBrowser first;
        BonjourQuery second;
        QVERIFY(BonjourObject::engineRunning());
        QCOMPARE(BonjourObject::liveCount(), 2);
        QCOMPARE(BonjourObject::engineStarts(), starts + 1);
    }
    // Both wrappers went out of scope with the block, and the engine must stop with the last of
    // them.
    QVERIFY(!BonjourObject::engineRunning());
    {
        BonjourBrowser again;
        // The browse shows that an engine started again after a stop still takes work.
        QVERIFY(again.browse("_corvantide._tcp"));
        QCOMPARE(BonjourObject::engineStarts(), starts + 2);
    }
    QCOMPARE(BonjourObject::liveCount(), 0);
}

void tst_BonjourDiscovery::emulatedUnitArrivesWithAllTxtValues_data()
{
    QTest::addColumn<bool>("fourInputs");
    QTest::addColumn<bool>("smartPanel");
    QTest::newRow("16 inputs") << false << false;
    QTest::newRow("4 inputs with panel") << true << true;
    QTest::newRow("4 inputs without panel") << true << false;
}

void tst_BonjourDiscovery::emulatedUnitArrivesWithAllTxtValues()
{
    QFETCH(bool, fourInputs);
    QFETCH(bool, smartPanel);
    // The row's tag is part of the name, as in "Rack 16 inputs Unit", so a unit still withdrawing
    // from the row before cannot pass for this one.
    const QString name = QStringLiteral("Rack %1 Unit").arg(QTest::currentDataTag());
    const UnitServiceInfo service =
        UnitServiceInfo::forUnit(name, fourInputs, smartPanel, "7C2E0D0A11F3", "0x4302", "8.1.2");
    auto discovery = startedDiscovery();
    QSignalSpy arrived(discovery.get(), &BonjourDiscovery::deviceArrived);

    QElapsedTimer clock;
    clock.start();
    UnitServiceRegistration registration;
    QVERIFY(registration.registerService(service));
    QTRY_VERIFY_WITH_TIMEOUT(!infoFor(arrived, name).serviceName().isEmpty(), 10000);
    qInfo("publication to deviceArrived: %lld ms", static_cast<long long>(clock.elapsed()));

    const BonjourInfo info = infoFor(arrived, name);
    QCOMPARE(info.deviceClass(), QStringLiteral("Tessary"));
    QCOMPARE(info.deviceName(),
             fourInputs ? QStringLiteral("Corvantide Tessary 4") : QStringLiteral("Corvantide Tessary 16"));
    QCOMPARE(info.txtValue("unique id"), QStringLiteral("7C2E0D0A11F3"));
    QCOMPARE(info.internalVersion(), QStringLiteral("0x4302"));
    QCOMPARE(info.releaseVersion(), QStringLiteral("8.1.2"));
    QCOMPARE(info.txtValue("smart panel"), smartPanel ? QStringLiteral("yes") : QString());
    // txtValue() gives an empty string both for a missing key and for an empty value. Only
    // contains() shows that a unit without the panel leaves the key out altogether.
    QCOMPARE(info.txtRecord.contains("smart panel"), smartPanel);
    // The type and domain come back with a trailing dot, although browse() is called elsewhere
    // with "_corvantide._tcp" and no dot.
    QCOMPARE(info.device.registeredType, QByteArray("_corvantide._tcp."));
    QCOMPARE(info.device.replyDomain, QByteArray("local."));
    QVERIFY(info.announced);
    // A unit found by browsing carries no address. The emulator test below shows the other case,
    // where a unit asked directly has its address filled in.
    QVERIFY(info.ipAddress.isEmpty());
}

void tst_BonjourDiscovery::changedTxtValueGivesDeviceUpdated()
{
    UnitServiceInfo service = UnitServiceInfo::forUnit("Updating Unit", false, false, "A1", "0x4302", "8.1.2");
    auto discovery = startedDiscovery();
    QSignalSpy arrived(discovery.get(), &BonjourDiscovery::deviceArrived);
    QSignalSpy updated(discovery.get(), &BonjourDiscovery::deviceUpdated);
    UnitServiceRegistration registration;
    QVERIFY(registration.registerService(service));
    QTRY_COMPARE_WITH_TIMEOUT(countFor(arrived, "Updating Unit"), 1, 10000);

    // Several polls of an unchanged record say nothing.
    QTest::qWait(400);
    // The wait covers about four rounds at 100 ms. A discovery that reported each re-read, and not
    // just each difference, would have counted here.
    QCOMPARE(countFor(updated, "Updating Unit"), 0);

    service.setTxt("release version", "8.2.0");
    // The same registration is updated, not withdrawn and made again, which is why the arrival
    // count must still be 1 at the end.
    QVERIFY(registration.updateTxt(service));
    QTRY_VERIFY_WITH_TIMEOUT(countFor(updated, "Updating Unit") >= 1, 10000);
    const BonjourInfo info = infoFor(updated, "Updating Unit");
    QCOMPARE(info.releaseVersion(), QStringLiteral("8.2.0"));
    QCOMPARE(info.txtValue("unique id"), QStringLiteral("A1"));
    QCOMPARE(countFor(arrived, "Updating Unit"), 1);
}

void tst_BonjourDiscovery::changedTxtRecordArrivesWithinBound_data()
{
    QTest::addColumn<int>("maxWatches");
    QTest::addColumn<int>("pollMs");
    // Watched records are pushed by the daemon: a minute between re-reads
    // would miss the bound if the change waited for one.
    QTest::newRow("both watched, no re-read") << int(BonjourDiscovery::MaxWatches) << 60000;
    // With one watch for two units, at least one of them depends on the 2 s re-read, which still
    // fits in the 5 s wait.
    QTest::newRow("one watched, one beyond the bound re-read") << 1 << 2000;
    QTest::newRow("none watched, both re-read") << 0 << 2000;
}

// At the default 2 s round (or with no round at all for watched units), a new
// name and new versions reach the service promptly, for both units.
void tst_BonjourDiscovery::changedTxtRecordArrivesWithinBound()
{
    QFETCH(int, maxWatches);
    QFETCH(int, pollMs);
    // Keeps the names of the three rows apart: the tags shorten to "both wat", "one watc" and
    // "none wat", giving names such as "Bound both wat A".
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).left(8);
    const QStringList names{"Bound " + tag + " A", "Bound " + tag + " B"};
    BonjourDiscovery discovery;
    // Both limits are set before start(), which is why this test does not use startedDiscovery().
    discovery.setMaxWatchesForTesting(maxWatches);
    discovery.setPollIntervalForTesting(pollMs);
    QSignalSpy arrived(&discovery, &BonjourDiscovery::deviceArrived);
    QSignalSpy updated(&discovery, &BonjourDiscovery::deviceUpdated);
    discovery.start();

    std::vector<UnitServiceInfo> services;
    // Runs parallel to services: index i in both is the same unit. The registrations must outlive
    // the checks, since destroying one withdraws its unit.
    std::vector<std::unique_ptr<UnitServiceRegistration>> registrations;
    for (const QString &name : names) {
        services.push_back(UnitServiceInfo::forUnit(name, false, false, "D4", "0x4302", "8.1.2"));
        registrations.push_back(std::make_unique<UnitServiceRegistration>());
        QVERIFY(registrations.back()->registerService(services.back()));
    }
    // Both units must have arrived before their records change; otherwise the new values could
    // come with the arrival and no update would follow.
    for (const QString &name : names)
        QTRY_COMPARE_WITH_TIMEOUT(countFor(arrived, name), 1, 10000);
    // Units of earlier tests may still be withdrawing and hold watches too.
    if (maxWatches < 2)
        QVERIFY(discovery.watchCount() <= maxWatches);
    else
        QVERIFY(discovery.watchCount() >= 2);

    QElapsedTimer clock;
    clock.start();
    for (size_t i = 0; i < services.size(); ++i) {
        // Both values change before the single updateTxt(), so one update carries them together.
        services[i].setTxt("name", "Corvantide Tessary 4");
        services[i].setTxt("release version", "9.0.1");
        QVERIFY(registrations[i]->updateTxt(services[i]));
    }
    // The 5 s apply to each name in turn, so the time logged below is that of the slower unit.
    for (const QString &name : names)
        QTRY_VERIFY_WITH_TIMEOUT(countFor(updated, name) >= 1, 5000);
    qInfo("TXT change to deviceUpdated: %lld ms", static_cast<long long>(clock.elapsed()));
    for (const QString &name : names) {
        // The newest record stands, not the one it replaced.
        QTRY_COMPARE_WITH_TIMEOUT(infoFor(updated, name).releaseVersion(), QStringLiteral("9.0.1"), 5000);
        const BonjourInfo info = infoFor(updated, name);
        QCOMPARE(info.deviceName(), QStringLiteral("Corvantide Tessary 4"));
        QCOMPARE(info.txtValue("unique id"), QStringLiteral("D4"));
    }
    // The replaced record's removal (about 1 s later) is not taken as the
    // unit's record: once it has gone, the last news is the new record.
    const auto last = [&updated](const QString &name) {
        BonjourInfo found;
        for (const QList<QVariant> &args : qAsConst(updated)) {
            const BonjourInfo info = args.at(0).value<BonjourInfo>();
            if (info.serviceName() == name)
                found = info;
        }
        return found;
    };
    QTest::qWait(1500);
    for (const QString &name : names) {
        QTRY_COMPARE_WITH_TIMEOUT(last(name).releaseVersion(), QStringLiteral("9.0.1"), 5000);
        // Neither the change nor the removal of the replaced record may look like a unit that left
        // and came back.
        QCOMPARE(countFor(arrived, name), 1);
    }
}

void tst_BonjourDiscovery::withdrawnUnitGivesDeviceRemoved()
{
    auto discovery = startedDiscovery();
    QSignalSpy arrived(discovery.get(), &BonjourDiscovery::deviceArrived);
    QSignalSpy removed(discovery.get(), &BonjourDiscovery::deviceRemoved);
    auto registration = std::make_unique<UnitServiceRegistration>();
    QVERIFY(registration->registerService(UnitServiceInfo::forUnit("Leaving Unit", true, false, "B2", "1", "2")));
    QTRY_COMPARE_WITH_TIMEOUT(countFor(arrived, "Leaving Unit"), 1, 10000);
    // Nothing has been removed so far, so the removal counted below can only follow from the
    // reset.
    QCOMPARE(countFor(removed, "Leaving Unit"), 0);

    // Destroying the registration is what withdraws the unit; there is no separate call for it.
    registration.reset();
    QTRY_COMPARE_WITH_TIMEOUT(countFor(removed, "Leaving Unit"), 1, 10000);
}

void tst_BonjourDiscovery::unitPublishedByAvahiPublishIsFound()
{
    auto discovery = startedDiscovery();
    QSignalSpy arrived(discovery.get(), &BonjourDiscovery::deviceArrived);
    QSignalSpy removed(discovery.get(), &BonjourDiscovery::deviceRemoved);

    QProcess publisher;
    QElapsedTimer clock;
    clock.start();
    // After -s come the name, the type and the port, and each further argument becomes one TXT
    // entry. The unit stays published only as long as this process runs, and the clock includes
    // the time it takes to start.
    publisher.start("avahi-publish",
                    {"-s", "Peer Unit", "_corvantide._tcp", "9990", "class=Tessary", "name=Corvantide Tessary 4",
                     "unique id=PEER01", "internal version=0x11", "release version=7.0", "smart panel=yes"});
    QVERIFY(publisher.waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(countFor(arrived, "Peer Unit"), 1, 10000);
    qInfo("avahi-publish to deviceArrived: %lld ms", static_cast<long long>(clock.elapsed()));

    const BonjourInfo info = infoFor(arrived, "Peer Unit");
    QCOMPARE(info.serviceName(), QStringLiteral("Peer Unit"));
    QCOMPARE(info.deviceClass(), QStringLiteral("Tessary"));
    QCOMPARE(info.deviceName(), QStringLiteral("Corvantide Tessary 4"));
    QCOMPARE(info.txtValue("unique id"), QStringLiteral("PEER01"));
    QCOMPARE(info.internalVersion(), QStringLiteral("0x11"));
    QCOMPARE(info.releaseVersion(), QStringLiteral("7.0"));
    QCOMPARE(info.txtValue("smart panel"), QStringLiteral("yes"));

    // Ending the process makes the daemon drop the unit, so discovery must report a removal it has
    // no hand in itself.
    publisher.terminate();
    QVERIFY(publisher.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(countFor(removed, "Peer Unit"), 1, 10000);
}

void tst_BonjourDiscovery::resolverAndLookupReachThePublishedUnit()
{
    UnitServiceInfo service = UnitServiceInfo::forUnit("Resolvable Unit", false, false, "C3", "1", "2");
    service.port = 9990;
    UnitServiceRegistration registration;
    QSignalSpy registered(&registration, &UnitServiceRegistration::registered);
    QVERIFY(registration.registerService(service));
    // QSignalSpy::wait() looks for a signal during the wait, not before it. This relies on the
    // signal coming from the event loop after registerService() has returned; the waits below work
    // the same way.
    QVERIFY(registered.wait(10000));

    BonjourResolver resolver;
    QSignalSpy resolved(&resolver, &BonjourResolver::resolved);
    QVERIFY(resolver.resolve(BonjourDevice("Resolvable Unit", "_corvantide._tcp.", "local.")));
    QVERIFY(resolved.wait(10000));
    const QString host = resolved.at(0).at(1).toString();
    // Checks the byte order as well: 9990 is 0x2706, and a port left in network order would read
    // as 1575 (0x0627) on a little-endian machine.
    QCOMPARE(resolved.at(0).at(2).value<uint16_t>(), uint16_t(9990));
    // Comparing only the start accepts the host name with or without a trailing dot.
    QVERIFY2(host.startsWith("tessary-netns.local"), qPrintable(host));

    BonjourHostnameLookup lookup;
    QSignalSpy lookedUp(&lookup, &BonjourHostnameLookup::lookedUp);
    // The host goes in just as the resolver gave it, so the two steps are tested as a chain from
    // service name to address. The tag must come back with the answer.
    QVERIFY(lookup.lookup("tag", host));
    QVERIFY(lookedUp.wait(10000));
    QCOMPARE(lookedUp.at(0).at(0).toString(), QStringLiteral("tag"));
    QCOMPARE(lookedUp.at(0).at(1).toString(), QString::fromLatin1(qgetenv("TESSARY_NETNS_ADDRESS")));
}

void tst_BonjourDiscovery::emulatorRegistersAnswersAndWithdraws()
{
    const QString program = qEnvironmentVariable("TESSARY_RUNTIME_DIR") + "/tessary-unit-sim";
    // With the variable unset the path becomes "/tessary-unit-sim", which normally does not exist,
    // so that case ends in the skip too.
    if (!QFile::exists(program))
        QSKIP("tessary-unit-sim is not built");
    auto discovery = startedDiscovery();
    QSignalSpy arrived(discovery.get(), &BonjourDiscovery::deviceArrived);
    QSignalSpy removed(discovery.get(), &BonjourDiscovery::deviceRemoved);

    QProcess emulator;
    // Passes the emulator's error output on to the test's own, so its messages can be seen when a
    // check fails.
    emulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    emulator.start(program, {"--register", "--quiet", "--unit",
                             "model=4,smart-panel=yes,name=Emulated Panel Unit,id=E1E1,address=127.0.0.9,port=0,"
                             "release-version=9.0.1"});
    QVERIFY(emulator.waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(countFor(arrived, "Emulated Panel Unit"), 1, 10000);
    const BonjourInfo info = infoFor(arrived, "Emulated Panel Unit");
    QCOMPARE(info.deviceClass(), QStringLiteral("Tessary"));
    QCOMPARE(info.deviceName(), QStringLiteral("Corvantide Tessary 4"));
    QCOMPARE(info.txtValue("unique id"), QStringLiteral("E1E1"));
    QCOMPARE(info.releaseVersion(), QStringLiteral("9.0.1"));
    // The command line sets no internal version, so the test only asks that the emulator supplies
    // one.
    QVERIFY(!info.internalVersion().isEmpty());
    QCOMPARE(info.txtValue("smart panel"), QStringLiteral("yes"));

    // The same unit asked directly on its own address.
    BonjourInfoQuery direct;
    QSignalSpy answered(&direct, &BonjourInfoQuery::bonjourInfoQueryReceived);
    // At 200 ms between tries, an unanswered first query can be repeated many times within the 5 s
    // wait.
    direct.setRetryIntervalForTesting(200);
    QVERIFY(direct.queryAt(QHostAddress("127.0.0.9")));
    QVERIFY(answered.wait(5000));
    QCOMPARE(answered.at(0).at(0).toBool(), true);
    QCOMPARE(direct.info().serviceName(), QStringLiteral("Emulated Panel Unit"));
    QCOMPARE(direct.info().ipAddress, QStringLiteral("127.0.0.9"));
    // The direct answer must carry the same TXT record as the one found by browsing, key for key.
    QCOMPARE(direct.info().txtRecord, info.txtRecord);

    emulator.terminate();
    QVERIFY(emulator.waitForFinished(5000));
    // terminate() sends SIGTERM, and an exit code of 0 is expected: the emulator has to end by
    // itself in good order, and its unit must then be gone from discovery.
    QCOMPARE(emulator.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(countFor(removed, "Emulated Panel Unit"), 1, 10000);
}

// Needs an application object, since the spies and the QTRY macros depend on a running event loop,
// but no display.
QTEST_GUILESS_MAIN(tst_BonjourDiscovery)
#include "tst_bonjourdiscovery.moc"
