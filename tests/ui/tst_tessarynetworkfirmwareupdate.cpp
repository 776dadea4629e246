// The network update the user sees, offscreen against emulated units with
// their update port on loopback: progress, the restart, and the end; a
// dropped link at any stage and a unit that never comes back end in the
// failure state and never in success; the window asks before it closes
// while an update runs.

#include "../firmware/updatefixture.h"
#include "busybutton.h"
#include "cardpushbutton.h"
#include "firmwareupdatedialog.h"
#include "loopbackaddress.h"
#include "tessarynetworkfirmwareupdate.h"
#include "unitsightings.h"
#include "visiblenetworkfirmwareupdater.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Units started by the tests get their addresses from here; unitBackOnAnotherAddressIsFound()
// calls it twice, for the place the unit leaves and the one it comes back to.
QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<23>();
}

// The dialog states a flow went through, sampled as the event loop runs.
struct Run {
    // Neighbouring entries differ, since follow() adds a state only when it has changed; -1 stands
    // for no dialog.
    QList<int> states;
    bool signalled = false;
    bool versionsBeforeDone = false;
    bool succeeded = false;
};

// Starts the update and samples the dialog's state until endState shows or ms milliseconds have
// passed. Running out of time is not a failure here: the caller sees it in the last entry of
// states. Nothing after the first sight of endState is recorded.
Run follow(TessaryNetworkFirmwareUpdate &update, int endState, int ms = 20000)
{
    Run run;
    QObject::connect(&update, &TessaryNetworkFirmwareUpdate::newVersionsSignal, [&] { run.versionsBeforeDone = true; });
    QElapsedTimer clock;
    clock.start();
    update.start();
    while (clock.elapsed() < ms) {
        // The first sample is taken right after start(), before the event loop has run, so it
        // shows what start() did within its own call.
        const int state = update.dialog() ? update.dialog()->state() : -1;
        if (run.states.isEmpty() || run.states.last() != state)
            run.states << state;
        if (state == endState)
            break;
        // Runs the event loop, in which signals and timers of the update are handled. A state that
        // begins and ends within one wait is not recorded.
        QTest::qWait(5);
    }
    return run;
}

} // namespace

class tst_TessaryNetworkFirmwareUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dialogStates_data();
    void dialogStates();
    void updateThenRestart();
    void failureNeverEndsInSuccess_data();
    void failureNeverEndsInSuccess();
    void unitBackOnAnotherAddressIsFound();
    void emptyAddressFailsAtOnce();
    void closingTheWindowAsksDuringAnUpdate();
};

void tst_TessaryNetworkFirmwareUpdate::initTestCase()
{
    UpdateTest::useBuildRuntime();
    // Well below the 20000 ms that follow() allows, so a unit that stays away leads to its end
    // state before the sampling gives up.
    TessaryNetworkFirmwareUpdate::setRestartWaitMs(3000);
}

void tst_TessaryNetworkFirmwareUpdate::dialogStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("title");
    // A row fills in either title or single; dialogStates() takes an empty single to mean that the
    // title label is the one in use.
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("buttons"); // visible ones: no/yes, close, progress, busy
    QTest::newRow("offer") << 0 << "Your Tessary can have a software update" << QString() << "Cancel|Update";
    QTest::newRow("needed") << 1 << "Your Tessary needs a software update" << QString() << "Cancel|Update";
    QTest::newRow("updating") << 2 << "Updating your Tessary..." << QString() << "progress";
    QTest::newRow("complete") << 3 << "Software update is complete" << QString() << "Done";
    QTest::newRow("failed") << 4 << QString() << "Updating the Tessary software failed."
                            << "Done";
    QTest::newRow("restarting") << 5 << "Software update is complete" << QString() << "busy";
    QTest::newRow("updating over the network") << 6 << "Updating your Tessary..." << QString() << "progress";
    QTest::newRow("written, not back yet") << 7 << "Software written, Tessary not back yet" << QString() << "Done";
    QTest::newRow("not confirmed") << 8 << QString()
                                   << "The update is not confirmed: another device answered in place of your Tessary."
                                   << "Done";
}

void tst_TessaryNetworkFirmwareUpdate::dialogStates()
{
    QFETCH(int, state);
    QFETCH(QString, title);
    QFETCH(QString, single);
    QFETCH(QString, buttons);
    QWidget window;
    window.resize(780, 680);
    // isVisible() is true only when the ancestors are shown too, so the window has to be up before
    // the dialog's parts are asked.
    window.show();
    FirmwareUpdateDialog dialog(&window);
    dialog.setState(FirmwareUpdateDialog::State(state));
    dialog.show();
    QCOMPARE(int(dialog.state()), state);
    if (single.isEmpty()) {
        QCOMPARE(dialog.titleLabel()->text(), title);
        QVERIFY(dialog.titleLabel()->isVisible());
        QVERIFY(!dialog.singleLineLabel()->isVisible());
    } else {
        QCOMPARE(dialog.singleLineLabel()->text(), single);
        QVERIFY(dialog.singleLineLabel()->isVisible());
        QVERIFY(!dialog.titleLabel()->isVisible());
    }
    // The order of these checks is the order in the buttons column: both offer buttons visible
    // give "Cancel|Update". A control that should be hidden adds an entry and fails the
    // comparison.
    QStringList shown;
    if (dialog.noButton()->isVisible())
        shown << dialog.noButton()->text();
    if (dialog.yesButton()->isVisible())
        shown << dialog.yesButton()->text();
    if (dialog.closeButton()->isVisible())
        shown << dialog.closeButton()->text();
    if (dialog.progressBar()->isVisible())
        shown << "progress";
    if (dialog.busyButton()->isVisible())
        shown << "busy";
    QCOMPARE(shown.join('|'), buttons);

    // A network update asks for power and the link, not for a cable to stay plugged in.
    if (state == FirmwareUpdateDialog::UpdatingOverNetwork)
        QVERIFY(!dialog.messageLabel()->text().contains("unplug"));
    // Values outside the states leave the dialog as it was.
    dialog.setState(FirmwareUpdateDialog::State(9));
    dialog.setState(FirmwareUpdateDialog::NoState);
    QCOMPARE(int(dialog.state()), state);
    // The stored number could stay while the labels changed, so the label in use is checked again.
    QCOMPARE(dialog.singleLineLabel()->isVisible(), !single.isEmpty());
}

void tst_TessaryNetworkFirmwareUpdate::updateThenRestart()
{
    const QString address = nextAddress();
    const UpdateTest::Unit unit = UpdateTest::startUnit(address, "internal-version=" + UpdateTest::olderImage1());
    QWidget window;
    window.show();
    TessaryNetworkFirmwareUpdate update(&window, 0xBD9E, address);
    QSignalSpy done(&update, &TessaryNetworkFirmwareUpdate::firmwareUpdatedSignal);
    const Run run = follow(update, FirmwareUpdateDialog::Complete);
    // The whole list is compared, so no failure state may show in between. Without a dialog the
    // first sample would have been -1; its absence means that start() opens the dialog before it
    // returns.
    QCOMPARE(run.states, QList<int>({FirmwareUpdateDialog::UpdatingOverNetwork, FirmwareUpdateDialog::Restarting,
                                     FirmwareUpdateDialog::Complete}));
    QVERIFY(run.versionsBeforeDone);
    QCOMPARE(unit.update->commits(), 1);
    QCOMPARE(unit.sim->firmware().internalVersions, UpdateTest::packageVersions16());
    QVERIFY(done.isEmpty());
    // The count is back to zero once the update itself is over, although the dialog is still open.
    QCOMPARE(FirmwareUpdateDialog::updatesInProgress(), 0);

    // "Done" ends the flow and releases the dialog.
    QPointer<FirmwareUpdateDialog> dialog = update.dialog();
    dialog->closeButton()->click();
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toBool(), true);
    // The dialog may be deleted in a later turn of the event loop, so the test waits for the
    // QPointer to clear itself.
    QVERIFY(QTest::qWaitFor([&] { return dialog.isNull(); }));
}

void tst_TessaryNetworkFirmwareUpdate::failureNeverEndsInSuccess_data()
{
    QTest::addColumn<QString>("faults");
    // True for the rows in which the unit took the new software: it then counts one commit, and
    // the test makes no second attempt.
    QTest::addColumn<bool>("committed");
    QTest::addColumn<int>("endState");
    const int failed = FirmwareUpdateDialog::Failed;
    QTest::newRow("dropped at the greeting") << "update-drop-at=greeting" << false << failed;
    QTest::newRow("dropped at the device information") << "update-drop-at=deviceinfo" << false << failed;
    QTest::newRow("dropped at the first prepare") << "update-drop-at=prepare" << false << failed;
    QTest::newRow("dropped at the second prepare") << "update-drop-at=prepare-2" << false << failed;
    QTest::newRow("dropped in the blob data") << "update-drop-after-bytes=5000" << false << failed;
    QTest::newRow("dropped at the commit") << "update-drop-at=commit" << false << failed;
    QTest::newRow("commit refused") << "update-refuse-commit" << false << failed;
    // The unit took the software: not seeing it again is said as it is, not as a failure.
    QTest::newRow("never comes back") << "update-no-restart" << true << int(FirmwareUpdateDialog::WrittenNotBack);
    QTest::newRow("another unit answers")
        << "update-back-as=other-id" << true << int(FirmwareUpdateDialog::NotConfirmed);
    QTest::newRow("another model answers")
        << "update-back-as=other-product" << true << int(FirmwareUpdateDialog::NotConfirmed);
}

void tst_TessaryNetworkFirmwareUpdate::failureNeverEndsInSuccess()
{
    QFETCH(QString, faults);
    QFETCH(bool, committed);
    QFETCH(int, endState);
    const QString address = nextAddress();
    // The faults are limited to the first connection; the second update further down relies on
    // that to complete on the same unit.
    const UpdateTest::Unit unit = UpdateTest::startUnit(
        address, QString("internal-version=%1,faulty-connections=1,%2").arg(UpdateTest::olderImage1(), faults));
    QWidget window;
    window.show();
    {
        // The block ends the first flow's life before another is started for the same window and
        // address.
        TessaryNetworkFirmwareUpdate update(&window, 0xBD9E, address);
        QSignalSpy done(&update, &TessaryNetworkFirmwareUpdate::firmwareUpdatedSignal);
        const Run run = follow(update, endState);
        QCOMPARE(run.states.last(), endState);
        if (endState == FirmwareUpdateDialog::NotConfirmed)
            QVERIFY2(update.dialog()->singleLineLabel()->text().contains("with unique id"),
                     qPrintable(update.dialog()->singleLineLabel()->text()));
        QVERIFY(!run.states.contains(FirmwareUpdateDialog::Complete));
        QVERIFY(!run.versionsBeforeDone);
        QCOMPARE(unit.update->commits(), committed ? 1 : 0);
        update.dialog()->closeButton()->click();
        QCOMPARE(done.count(), 1);
        // Also false when the software was written but the unit is not back or not confirmed, so a
        // listener cannot take that for a completed update.
        QCOMPARE(done.first().first().toBool(), false);
    }
    if (committed)
        return; // the emulated unit stays off the network
    // The unit is untouched and a second update completes.
    QCOMPARE(unit.sim->firmware().internalVersions, UpdateTest::olderImage1());
    // The window and the unit are those of the failed attempt, so anything it left behind in them
    // would show here.
    TessaryNetworkFirmwareUpdate again(&window, 0xBD9E, address);
    const Run second = follow(again, FirmwareUpdateDialog::Complete);
    QCOMPARE(second.states.last(), int(FirmwareUpdateDialog::Complete));
    QCOMPARE(unit.sim->firmware().internalVersions, UpdateTest::packageVersions16());
}

void tst_TessaryNetworkFirmwareUpdate::unitBackOnAnotherAddressIsFound()
{
    // The updated unit does not come back where it was; discovery sees its
    // unique id on another address, where it reports the package's versions
    // in another order and letter case.
    const QString address = nextAddress();
    const QString newAddress = nextAddress();
    const UpdateTest::Unit unit = UpdateTest::startUnit(
        address, QString("internal-version=%1,faulty-connections=1,update-no-restart").arg(UpdateTest::olderImage1()));
    // Two emulated units play one: the first takes the software and stays away, the second is up
    // from the start at the new address with the new versions. The update learns of it through the
    // sightings reported below.
    const UpdateTest::Unit moved =
        UpdateTest::startUnit(newAddress, "internal-version=02:00:02000000:00020101-01:00:00000000:00030007");
    QWidget window;
    window.show();
    TessaryNetworkFirmwareUpdate update(&window, 0xBD9E, address);
    QObject context;
    QTimer sightings;
    // Sightings are reported only while the flow waits for the unit, every 200 ms, which gives
    // about 15 chances within the 3000 ms set in initTestCase(). The context object is destroyed
    // before update, so the connection is cut while the lambda's reference to update is still
    // good.
    QObject::connect(&sightings, &QTimer::timeout, &context, [&] {
        if (update.dialog() && update.dialog()->state() == FirmwareUpdateDialog::Restarting)
            UnitSightings::instance().report("00AA11BB22CC", newAddress);
    });
    sightings.start(200);
    const Run run = follow(update, FirmwareUpdateDialog::Complete);
    QCOMPARE(run.states.last(), int(FirmwareUpdateDialog::Complete));
    QCOMPARE(unit.update->commits(), 1);
}

void tst_TessaryNetworkFirmwareUpdate::emptyAddressFailsAtOnce()
{
    QWidget window;
    window.show();
    TessaryNetworkFirmwareUpdate update(&window, 0xBD9E, QString());
    update.start();
    // No turn of the event loop lies between start() and this check: the failure is decided inside
    // the call, with the dialog already there to show it.
    QCOMPARE(update.dialog()->state(), FirmwareUpdateDialog::Failed);
    QCOMPARE(update.dialog()->progressBar()->value(), update.dialog()->progressBar()->minimum());
}

void tst_TessaryNetworkFirmwareUpdate::closingTheWindowAsksDuringAnUpdate()
{
    QWidget window;
    window.show();
    QVERIFY(TessaryNetworkFirmwareUpdate::mayCloseWindow(&window)); // nothing runs: no question

    const QString address = nextAddress();
    // The update has to be still running at both questions: with none running, mayCloseWindow()
    // returns true without asking, and the lookup of the box would fail. The progress delay given
    // to the unit provides that time.
    const UpdateTest::Unit unit = UpdateTest::startUnit(
        address, QString("internal-version=%1,update-progress-ms=30").arg(UpdateTest::olderImage1()));
    TessaryNetworkFirmwareUpdate update(&window, 0xBD9E, address);
    update.start();
    QCOMPARE(FirmwareUpdateDialog::updatesInProgress(), 1);
    // Arms a click before the question is asked, because mayCloseWindow() does not return until
    // the box is answered; the timer fires 50 ms later, while the box waits. The button text is
    // captured by value since the timer outlives this call. A failed QVERIFY in here leaves just
    // the lambda, not the test function.
    const auto answer = [&](const QString &button) {
        QTimer::singleShot(50, [&window, button] {
            auto *box = window.findChild<QMessageBox *>("updateCloseQuestion");
            QVERIFY(box);
            for (QAbstractButton *b : box->buttons())
                if (b->text() == button)
                    b->click();
        });
    };
    // This answer comes first, as it leaves the update running for the second question.
    answer("Keep Updating");
    QVERIFY(!TessaryNetworkFirmwareUpdate::mayCloseWindow(&window));
    answer("Close Anyway");
    QVERIFY(TessaryNetworkFirmwareUpdate::mayCloseWindow(&window));
}

QTEST_MAIN(tst_TessaryNetworkFirmwareUpdate)
#include "tst_tessarynetworkfirmwareupdate.moc"
