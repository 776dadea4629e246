/*
 * Opens product cards on emulated units, drives them by keys and clicks as a user would, and reads
 * the outcome from the card and from the unit's own state. The usual path is to start a unit, let
 * the fixture's Program find it and open a card, wait for the Configure page, then edit, save,
 * cancel or cut the link. A finished card is deleted, so tests hold it in a QPointer and take null
 * as "closed". The update tests put a recorder in place of the real flow through a static factory,
 * which they reset at the end.
 */
#include "cardfixture.h"
#include "cardfooter.h"
#include "cardheader.h"
#include "cardpopupmenu.h"
#include "cardpushbutton.h"
#include "cardtabbedpages.h"
#include "connectingstatuspage.h"
#include "connectionlostdialog.h"
#include "elidedlabel.h"
#include "embeddedfonts.h"
#include "fakeusbconnection.h"
#include "flatimagebutton.h"
#include "networkconnection.h"
#include "networkfirmwareupdateflow.h"
#include "tabbutton.h"
#include "tessarycardhandle.h"
#include "tessarykeystore.h"
#include "tessarynetworkconnection.h"
#include "tessarysettingspage.h"
#include "updatefromfilecontroller.h"
#include "visiblebonjourtessary.h"

#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace CardTest;

namespace {

// Every block a unit answered or ignored, as "header" or "header refused".
struct BlockLog {
    QStringList blocks;
    // The connections point at this object, so it has to stay where it was built while the unit
    // can still signal. An acknowledged "PATCHORA DEVICE:" block is logged as just that; one
    // reported by blockIgnored gets " ignored" added, a third form beside the two above.
    explicit BlockLog(Sim::SimUnit &unit)
    {
        QObject::connect(&unit, &Sim::SimUnit::blockAnswered, [this](int, const QByteArray &header, bool ok) {
            blocks << QString::fromLatin1(header) + (ok ? "" : " refused");
        });
        QObject::connect(&unit, &Sim::SimUnit::blockIgnored,
                         [this](int, const QByteArray &header) { blocks << QString::fromLatin1(header) + " ignored"; });
    }
};

// The texts of the value and text rows of a form, in reading order.
QStringList shownTexts(QWidget *form)
{
    QStringList texts;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        // isVisibleTo(form) leaves out labels hidden within the form but does not depend on the
        // form itself being on screen.
        if (!label->text().isEmpty() && label->isVisibleTo(form))
            texts << label->text();
    }
    return texts;
}

// Presses Tab count times and notes where the focus lands after each press. Each key goes to the
// widget that has the focus at that moment, so the caller has to set the focus first and the
// window has to be active.
QList<QWidget *> tabStops(QWidget *start, int count)
{
    QList<QWidget *> visited;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    Q_UNUSED(start);
    return visited;
}

} // namespace

class tst_TessaryProductCard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensConnectingThenConfigure_data();
    void opensConnectingThenConfigure();
    void saveReachesTheUnitAndClosesAfterItsAcknowledgement();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void linkDropMidEditKeepsWhatWasTyped();
    void unitAwayAndBack_data();
    void unitAwayAndBack();
    void refusedEditIsToldAndKept();
    void undeliveredEditIsToldAndKept_data();
    void undeliveredEditIsToldAndKept();
    void twoProgramsEditTheSameUnit();
    void keyboardReachesEveryControlInReadingOrder();
    void updateNowStartsTheNetworkUpdate();
    void updateFromFileChecksThePackageFirst_data();
    void updateFromFileChecksThePackageFirst();
    void unreachableUnitIsExplained();
    void headerFollowsTheDevice();
    void connectedAtOnceOpensAtOnceAndSavesAtOnce();
};

void tst_TessaryProductCard::initTestCase()
{
    Patchora::registerMetaTypes();
    EmbeddedFonts::registerAll();
    // Set before the first card opens, so that packages and keys come from the test's runtime
    // folder and not from the user's own files.
    qputenv("TESSARY_FIRMWARE_DIR", qgetenv("TESSARY_RUNTIME_DIR"));
    qputenv(TessaryKeyStore::PathVariable,
            QDir(qEnvironmentVariable("TESSARY_RUNTIME_DIR")).filePath("tessary-keys.conf").toLocal8Bit());
}

void tst_TessaryProductCard::opensConnectingThenConfigure_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QStringList>("hints");

    QTest::newRow("16-input") << 16
                              << QStringList{"Connect using USB or use the front panel to adjust the network settings",
                                             "Connect using USB to adjust the serial protocol"};
    // No serial hint here: the test expects the "Serial Control" text on the 16-input unit alone.
    QTest::newRow("4-input") << 4
                             << QStringList{"Connect using USB or use the front panel to adjust the network settings"};
}

void tst_TessaryProductCard::opensConnectingThenConfigure()
{
    QFETCH(int, inputs);
    QFETCH(QStringList, hints);
    Sim::UnitFaults slow;
    slow.preludePieceBytes = 64; // the prelude takes a while, so the connecting page can be seen
    auto unit = startUnit(inputs, QString(), slow);
    Program program;
    TessaryProductCard *card = program.open(program.find(*unit));
    QVERIFY(card);
    QCOMPARE(card->parentWidget(), &program.window);
    QVERIFY(program.connectingShown());
    QCOMPARE(card->connectingPage()->messageLabel()->text(), QString("Connecting..."));

    QVERIFY(waitUntil([&] { return program.settingsShown(); }));
    TessarySettingsPage *page = card->settingsPage();
    // Ready to type: the first field of the tab shown has the focus.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus && page->tabbedPages()->page(page->currentTab())->isAncestorOf(focus),
             focus ? focus->metaObject()->className() : "no focus");
    QVERIFY(program.waitForConfigure());
    QCOMPARE(page->tabbedPages()->tabButton(page->currentTab())->text(), QString("Configure"));
    QCOMPARE(program.labelEdit()->text(), QString("Rack A"));
    QVERIFY(program.labelEdit()->isEnabled());

    // Over the network: network settings are shown, not edited; the address
    // is the unit's, and the mask and gateway the link does not know are left out.
    ConfigurationSettings *configure = program.configure();
    // Null means that the page offers no such control; connectedAtOnceOpensAtOnceAndSavesAtOnce()
    // expects both of these on a unit that is not reached over the network.
    QVERIFY(!configure->addressEdit());
    QVERIFY(!configure->leitchGroup());
    const QStringList texts = shownTexts(configure);
    QVERIFY(texts.contains(unit->address().toString()));
    QVERIFY(!texts.contains("Subnet Mask:"));
    QVERIFY(!texts.contains("Gateway:"));
    QCOMPARE(texts.contains("Serial Control"), inputs == 16);
    for (const QString &hint : hints)
        QVERIFY2(texts.contains(hint), qPrintable(texts.join(" | ")));

    // The label-set menu exists over the network connection.
    QVERIFY(page->footer()->settingsButton()->isVisibleTo(page));
    QStringList entries;
    for (QAction *action : page->footer()->menu()->actions())
        entries << action->text();
    // A 16-input unit takes network updates: a package file can be used from the menu.
    QStringList menu{"Save Label Set", "Load Label Set", "Reset Labels"};
    if (inputs == 16)
        menu << "Update from File…";
    // The full list is compared, so an update entry on the 4-input unit would fail just as a
    // missing one on the 16-input unit does.
    QCOMPARE(entries, menu);
}

void tst_TessaryProductCard::saveReachesTheUnitAndClosesAfterItsAcknowledgement()
{
    Sim::UnitFaults slow;
    // Holds the answer back for 300 ms, which leaves time to look at the card between the save and
    // its acknowledgement.
    slow.answerDelayMs = 300;
    auto unit = startUnit(16, QString(), slow);
    BlockLog log(*unit);
    Program program;
    VisibleTessary *device = program.find(*unit);
    QPointer<TessaryProductCard> card = program.open(device);
    QVERIFY(program.waitForConfigure());
    QList<VisibleDevice *> saved;
    connect(card.data(), &TessaryProductCard::settingsSaved, [&](VisibleDevice *d) { saved << d; });
    QList<VisibleDevice *> handleSaved;
    connect(card->handle(), &TessaryCardHandle::settingsSaved, [&](VisibleDevice *d) { handleSaved << d; });

    // The bytes c3 a4 are one letter in UTF-8, and the name ends in a space: the unit must end up
    // with the letter unchanged and the space cut off.
    const QString name = QString::fromUtf8("Studio B \xc3\xa4 Multiview ");
    retype(program.labelEdit(), name);
    QTest::keyClick(program.labelEdit(), Qt::Key_Return); // Enter saves
    // Not closed yet: the unit has not answered.
    QVERIFY(card);
    QVERIFY(card->settingsPage()->isSending());
    QVERIFY(!card->settingsPage()->footer()->saveButton()->isEnabled());
    // The signal comes with the sending, before the unit has answered.
    QCOMPARE(saved, QList<VisibleDevice *>{device});
    // The family hears of it too, through the card's handle (it refreshes the gallery).
    QCOMPARE(handleSaved, QList<VisibleDevice *>{device});
    // disconnect() returns true only if there was such a connection, which proves that the family
    // listens to the handle.
    QVERIFY(QObject::disconnect(card->handle(), &TessaryCardHandle::settingsSaved, &program.family,
                                &TessaryFamily::onSettingsSaved));

    QVERIFY(waitUntil([&] { return card.isNull(); }));
    QCOMPARE(unit->state().friendlyName(), name.trimmed().toUtf8());
    // One block for one changed field: settings that were not touched are not sent.
    QCOMPARE(log.blocks, QStringList{"PATCHORA DEVICE:"});
}

void tst_TessaryProductCard::cancelSendsNothing_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("settings page") << true;
    QTest::newRow("connecting page") << false;
}

// Escape must drop both the edit and the link, from either page.
void tst_TessaryProductCard::cancelSendsNothing()
{
    QFETCH(bool, connected);
    Sim::UnitFaults faults;
    if (!connected)
        faults.closeAfterPreludeBytes = 40; // never gets through its prelude
    auto unit = startUnit(16, QString(), faults);
    BlockLog log(*unit);
    Program program;
    QPointer<TessaryProductCard> card = program.open(program.find(*unit));
    if (connected) {
        QVERIFY(program.waitForConfigure());
        retype(program.labelEdit(), "Never sent");
    } else {
        // Waits until the unit has accepted a link, so that Escape interrupts a connection under
        // way and not one that has yet to begin.
        QVERIFY(waitUntil([&] { return unit->connectionsAccepted() >= 1; }));
        QVERIFY(program.connectingShown());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return card.isNull(); }));
    // Once the link is gone no late block can come, which makes the empty log below conclusive.
    QVERIFY(waitUntil([&] { return unit->connectionCount() == 0; }));
    QCOMPARE(log.blocks, QStringList());
    QCOMPARE(unit->state().friendlyName(), QByteArray("Rack A"));
}

void tst_TessaryProductCard::linkDropMidEditKeepsWhatWasTyped()
{
    auto unit = startUnit(16);
    Program program;
    QPointer<TessaryProductCard> card = program.open(program.find(*unit));
    QVERIFY(program.waitForConfigure());
    // The cast holds because the card was opened on a network unit. The timeouts are set on the
    // live connection, so this has to follow the wait above.
    static_cast<TessaryNetworkConnection *>(card->connection())
        ->networkConnection()
        ->setTimeoutsForTesting(1000, 50, 1000, 60000);
    retype(program.labelEdit(), "Typed before the drop");

    unit->dropConnections();
    QVERIFY(waitUntil([&] { return program.connectingShown(); }));
    // The page is gone, so the typed text has to survive outside it. Pointers into the old page
    // must not be used from here on; labelEdit() is asked again after the reconnect.
    QVERIFY(!card->settingsPage());
    // The unit answers again: the page is back with the typed text, not the unit's.
    QVERIFY(program.waitForConfigure());
    QCOMPARE(program.labelEdit()->text(), QString("Typed before the drop"));
    QCOMPARE(card->settingsPage()->tabbedPages()->status(), 1);
    QCOMPARE(unit->state().friendlyName(), QByteArray("Rack A")); // nothing saved behind the user's back

    card->settingsPage()->footer()->saveButton()->click();
    QVERIFY(waitUntil([&] { return card.isNull(); }));
    QCOMPARE(unit->state().friendlyName(), QByteArray("Typed before the drop"));
}

void tst_TessaryProductCard::unitAwayAndBack_data()
{
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("same unit comes back") << true;
    QTest::newRow("user closes the notice") << false;
}

void tst_TessaryProductCard::unitAwayAndBack()
{
    QFETCH(bool, comesBack);
    auto unit = startUnit(16);
    Program program;
    QPointer<TessaryProductCard> card = program.open(program.find(*unit));
    QVERIFY(program.waitForConfigure());
    retype(program.labelEdit(), "Typed while it left");
    // Read before the unit goes, to be compared with rememberedTab() while it is away and with the
    // new page's tab after its return.
    const int tab = card->settingsPage()->currentTab();

    // The unit leaves the network: its link drops and discovery loses it.
    unit->stop();
    QVERIFY(program.family.networkDeviceLost(recordFor(*unit)));
    // The notice is up as soon as networkDeviceLost() returns, with no wait in between.
    ConnectionLostDialog *lost = card->connectionLostDialog();
    QVERIFY(lost);
    QVERIFY(lost->isVisible());
    QCOMPARE(lost->titleLabel()->text(), QString("Connection lost"));
    QCOMPARE(lost->messageLabel()->text(), QString("USB cable disconnected or the device is in an invalid state"));
    QCOMPARE(lost->closeButton()->text(), QString("Close"));
    lost->setState(ConnectionLostDialog::State(1)); // no other state: nothing changes
    QCOMPARE(lost->titleLabel()->text(), QString("Connection lost"));
    QVERIFY(lost->closeButton()->isVisibleTo(lost));
    // The card lives on without device or connection until its unit returns or the user closes the
    // notice.
    QVERIFY(!card->device());
    QVERIFY(!card->connection());
    QVERIFY(!card->body()->isEnabled()); // nothing behind the notice takes keys
    QCOMPARE(card->rememberedTab(), tab);

    // Another unit arriving is not this card's business.
    auto other = startUnit(16, "id=ffee00000000aaaa,name=Rack B");
    // The arrival of a unit with another id must neither close the notice nor give the card a
    // device.
    program.find(*other);
    QVERIFY(card->connectionLostDialog());
    QVERIFY(!card->device());

    if (!comesBack) {
        lost->closeButton()->click();
        QVERIFY(waitUntil([&] { return card.isNull(); }));
        return;
    }
    QString error;
    // The same emulated unit starts again, so its id is unchanged and the card can recognise it.
    QVERIFY2(unit->start(&error), qPrintable(error));
    program.find(*unit);
    QVERIFY(!card->connectionLostDialog());
    QVERIFY(card->body()->isEnabled());
    QVERIFY(program.waitForConfigure());
    QCOMPARE(card->settingsPage()->currentTab(), tab);
    QCOMPARE(program.labelEdit()->text(), QString("Typed while it left"));
}

void tst_TessaryProductCard::refusedEditIsToldAndKept()
{
    Sim::UnitFaults refuse;
    refuse.nakEvery = 1;
    refuse.faultyConnections = 1; // the unit refuses on the first link only
    auto unit = startUnit(16, QString(), refuse);
    Program program;
    QPointer<TessaryProductCard> card = program.open(program.find(*unit));
    QVERIFY(program.waitForConfigure());
    retype(program.labelEdit(), "Refused Name");
    card->settingsPage()->footer()->saveButton()->click();

    // card is tested as well, because the QPointer is null if the card closed in spite of the
    // refusal.
    QVERIFY(waitUntil([&] { return card && card->notSavedDialog() && card->notSavedDialog()->isVisible(); }));
    CommonDialog *notice = card->notSavedDialog();
    QCOMPARE(notice->titleLabel()->text(), QString("Changes not saved"));
    QVERIFY2(notice->messageLabel()->text().startsWith("The unit refused the change of the unit's name."),
             qPrintable(notice->messageLabel()->text()));
    QCOMPARE(program.labelEdit()->text(), QString("Refused Name"));
    QCOMPARE(unit->state().friendlyName(), QByteArray("Rack A"));

    // Keep Editing: a fresh link, the page again with the typed value.
    notice->yesButton()->click();
    QVERIFY(!card->notSavedDialog());
    QVERIFY(program.waitForConfigure());
    QCOMPARE(program.labelEdit()->text(), QString("Refused Name"));
    // This save goes over the second link, on which the unit no longer refuses.
    card->settingsPage()->footer()->saveButton()->click();
    QVERIFY(waitUntil([&] { return card.isNull(); }));
    QCOMPARE(unit->state().friendlyName(), QByteArray("Refused Name"));
}

void tst_TessaryProductCard::undeliveredEditIsToldAndKept_data()
{
    QTest::addColumn<bool>("unitLeaves");
    // The unit never answers an edit: it is sent again after each loss and given up.
    QTest::newRow("never acknowledged") << false;
    // The unit is gone before it answered: the link is down when sending ends.
    QTest::newRow("unit gone while saving") << true;
}

// In both rows the card has to stay open, keep the text and say that the changes were not
// confirmed; it closes once the user has answered the notice.
void tst_TessaryProductCard::undeliveredEditIsToldAndKept()
{
    QFETCH(bool, unitLeaves);
    Sim::UnitFaults faults;
    // With an answer after 2000 ms and a stop after about 200 ms, the unit is gone long before it
    // could acknowledge. In the other row no block is acknowledged, from the first one on.
    if (unitLeaves)
        faults.answerDelayMs = 2000;
    else
        faults.noAckAfterBlocks = 0;
    auto unit = startUnit(16, QString(), faults);
    Program program;
    QPointer<TessaryProductCard> card = program.open(program.find(*unit));
    QVERIFY(program.waitForConfigure());
    NetworkConnection *link = static_cast<TessaryNetworkConnection *>(card->connection())->networkConnection();
    link->setTimeoutsForTesting(300, 50, unitLeaves ? 5000 : 300, 60000);
    if (unitLeaves) {
        // The unit is the timer's context, so the call is dropped if the unit is destroyed first.
        // The 200 ms run from here: the typing and the click below have to be done within them.
        QTimer::singleShot(200, unit.get(), [&] { unit->stop(); });
    }
    retype(program.labelEdit(), "Never acknowledged");
    card->settingsPage()->footer()->saveButton()->click();

    // The long limit leaves room for the edit to be sent again after each loss before the card
    // gives up.
    QVERIFY(waitUntil([&] { return card && card->notSavedDialog(); }, 15000));
    QVERIFY2(card->notSavedDialog()->messageLabel()->text().contains("did not confirm all of the changes"),
             qPrintable(card->notSavedDialog()->messageLabel()->text()));
    QCOMPARE(program.labelEdit()->text(), QString("Never acknowledged"));
    QCOMPARE(unit->state().friendlyName(), QByteArray("Rack A"));

    // noButton() closes the card; in refusedEditIsToldAndKept() yesButton() is the way back to the
    // page.
    card->notSavedDialog()->noButton()->click(); // the user closes, knowing
    QVERIFY(waitUntil([&] { return card.isNull(); }));
}

// Three programs in one process hold cards on the same unit: the first saves, the second has text
// of its own in the field, the third touches nothing.
void tst_TessaryProductCard::twoProgramsEditTheSameUnit()
{
    auto unit = startUnit(16);
    Program first, second, third;
    QPointer<TessaryProductCard> a = first.open(first.find(*unit));
    QPointer<TessaryProductCard> b = second.open(second.find(*unit));
    QPointer<TessaryProductCard> c = third.open(third.find(*unit));
    QVERIFY(first.waitForConfigure() && second.waitForConfigure() && third.waitForConfigure());

    // Typed before the first program saves, so that the new name meets a field already being
    // edited.
    retype(second.labelEdit(), "From the second");
    retype(first.labelEdit(), "From the first");
    a->settingsPage()->footer()->saveButton()->click();
    QVERIFY(waitUntil([&] { return a.isNull(); }));
    QCOMPARE(unit->state().friendlyName(), QByteArray("From the first"));
    // An untouched field follows the unit; a field being typed in keeps its text.
    QVERIFY(waitUntil([&] { return third.labelEdit()->text() == "From the first"; }));
    QCOMPARE(second.labelEdit()->text(), QString("From the second"));

    // The later save wins: the second program's text replaces the name the first one stored.
    b->settingsPage()->footer()->saveButton()->click();
    QVERIFY(waitUntil([&] { return b.isNull(); }));
    QCOMPARE(unit->state().friendlyName(), QByteArray("From the second"));
    QVERIFY(waitUntil([&] { return third.labelEdit()->text() == "From the second"; }));
}

void tst_TessaryProductCard::keyboardReachesEveryControlInReadingOrder()
{
    auto unit = startUnit(16);
    Program program;
    TessaryProductCard *card = program.open(program.find(*unit));
    QVERIFY(program.waitForConfigure());
    // QApplication::focusWidget() is null while no window of the program is active, and tabStops()
    // sends its keys there.
    QVERIFY(QTest::qWaitForWindowActive(&program.window));
    TessarySettingsPage *page = card->settingsPage();
    program.labelEdit()->setFocus();
    // From the name on: the footer, round to the tab row, and back to the name.
    // The tab row is one stop, the current tab's button (its buttons are one
    // exclusive group; the arrow keys move along it).
    QList<QWidget *> expected{page->footer()->settingsButton(), page->footer()->cancelButton(),
                              page->footer()->saveButton(), page->tabbedPages()->tabButton(page->currentTab()),
                              program.labelEdit()};
    // Five presses for five expected stops: the last one has to land on the name field again,
    // which shows that the circle is closed.
    const QList<QWidget *> stops = tabStops(program.labelEdit(), expected.size());
    QCOMPARE(stops, expected);
    // Fails only for a button with neither an accessible name nor a text; a stop that is not a
    // button passes as it is.
    for (QWidget *stop : stops)
        QVERIFY2(!stop->accessibleName().isEmpty() || !qobject_cast<QAbstractButton *>(stop)
                     || !static_cast<QAbstractButton *>(stop)->text().isEmpty(),
                 stop->metaObject()->className());
}

namespace {
// Stands in for the network firmware update, which the card only starts and waits for.
class RecordingUpdate : public NetworkFirmwareUpdateFlow {
    Q_OBJECT
public:
    // Filled in by the test's factory with what the card passed to it.
    int productId = 0;
    QString address;
    int starts = 0;
    QString packageFile;
    // Just counts: the flow ends when the test itself emits firmwareUpdatedSignal.
    void start() override { ++starts; }
    void setPackageFile(const QString &file) override { packageFile = file; }
};
} // namespace

void tst_TessaryProductCard::updateNowStartsTheNetworkUpdate()
{
    // Null until the card calls the factory, and null again once the recorder has been deleted.
    QPointer<RecordingUpdate> update;
    QWidget *parentSeen = nullptr;
    // The factory is static, so it applies to cards opened later too, while the lambda refers to
    // locals of this test; it is therefore taken out again at the end.
    TessaryProductCard::setFirmwareUpdateFactory([&](QWidget *window, int productId, const QString &address) {
        parentSeen = window;
        update = new RecordingUpdate;
        update->productId = productId;
        update->address = address;
        return update.data();
    });
    auto unit = startUnit(16);
    Program program;
    // A well-formed version that is not the package's: the network update is offered.
    QPointer<TessaryProductCard> card =
        program.open(program.find(*unit, "01:00:00000000:00030006-02:00:02000000:00020101"));
    QVERIFY(program.waitForConfigure());
    QVERIFY(program.configure()->updateButton());
    program.configure()->updateButton()->click();

    QVERIFY(update);
    QCOMPARE(parentSeen, &program.window);
    QCOMPARE(update->productId, 0xBD9E);
    QCOMPARE(update->address, unit->address().toString());
    QCOMPARE(update->starts, 1);
    // The card lets go of its own link when the update begins.
    QVERIFY(!card->connection());
    QVERIFY(!card->body()->isEnabled()); // the update's dialog has the keys

    emit update->firmwareUpdatedSignal(true);
    // The test deletes neither of the two: both have to go by themselves after the end is
    // signalled.
    QVERIFY(waitUntil([&] { return card.isNull() && update.isNull(); }));
    TessaryProductCard::setFirmwareUpdateFactory(nullptr);
}

void tst_TessaryProductCard::updateFromFileChecksThePackageFirst_data()
{
    QTest::addColumn<QString>("file");     // in the runtime folder, or "damaged"
    QTest::addColumn<QString>("internal"); // what the unit runs
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("said");
    // The last group of the first half decides the answer. The package carries 00030007: a unit at
    // 00030006 is offered the update, one at 00030007 already runs it, and one at 00030008 is
    // newer and gets a refusal.
    const QString older = "01:00:00000000:00030006-02:00:02000000:00020101";
    QTest::newRow("older unit, its model's package")
        << "data-bd9e.bin" << older << true
        << "The package holds newer software (release 2.1.1) than this Tessary 16 runs.\n"
           "The package is a sample made by tessary-pack, not the maker's firmware.";
    // The unit runs the older software here too, so the refusal can come only from the model.
    QTest::newRow("the other model's package")
        << "data-bdd2.bin" << older << false << "is a firmware package for the Tessary 4, not for this Tessary 16";
    QTest::newRow("a unit newer than the package")
        << "data-bd9e.bin"
        << "01:00:00000000:00030008-02:00:02000000:00020101" << false << "runs newer software than the package";
    QTest::newRow("a unit that runs it") << "data-bd9e.bin"
                                         << "01:00:00000000:00030007-02:00:02000000:00020101" << false
                                         << "already runs the software of the package";
    QTest::newRow("a damaged file") << "damaged" << older << false << "cannot be used for this Tessary 16";
}

void tst_TessaryProductCard::updateFromFileChecksThePackageFirst()
{
    QFETCH(QString, file);
    QFETCH(QString, internal);
    QFETCH(bool, offered);
    QFETCH(QString, said);
    const QDir runtime(qEnvironmentVariable("TESSARY_RUNTIME_DIR"));
    QTemporaryDir dir;
    QString path = runtime.filePath(file);
    if (file == QLatin1String("damaged")) {
        QFile original(runtime.filePath("data-bd9e.bin"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        // XOR with 0x55 changes the byte whatever it was, and the length stays the same, so a
        // check of the file's size alone would not notice the damage.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
        path = dir.filePath("damaged.bin");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // out is closed at the end of this block, which writes the bytes out before the card reads
        // the file.
        out.write(bytes);
    }
    QPointer<RecordingUpdate> update;
    TessaryProductCard::setFirmwareUpdateFactory([&](QWidget *, int, const QString &) {
        update = new RecordingUpdate;
        return update.data();
    });
    auto unit = startUnit(16);
    Program program;
    QPointer<TessaryProductCard> card = program.open(program.find(*unit, internal));
    QVERIFY(program.waitForConfigure());
    UpdateFromFileController *fromFile = card->settingsPage()->updateFromFile();
    QVERIFY(fromFile);
    // Hands over the path as if the user had picked it. The call returns with the box open, so the
    // test can inspect and click it without a timer.
    fromFile->fileChosen(path);
    QMessageBox *box = fromFile->messageBox();
    QVERIFY(box);
    QVERIFY2(box->text().contains(said), qPrintable(box->text()));
    QCOMPARE(box->objectName(), offered ? QString("updateFromFileQuestion") : QString("updateFromFileNotice"));
    // Stays null when the box has no "Update" button, which is how a notice differs from the
    // question.
    QAbstractButton *update_ = nullptr;
    for (QAbstractButton *b : box->buttons())
        if (b->text() == QLatin1String("Update"))
            update_ = b;
    QCOMPARE(update_ != nullptr, offered);
    if (offered) {
        update_->click();
        QVERIFY(update);
        QCOMPARE(update->packageFile, path);
        QCOMPARE(update->starts, 1);
        emit update->firmwareUpdatedSignal(true);
        QVERIFY(waitUntil([&] { return card.isNull(); }));
    } else {
        // Dismisses the notice; neither an update nor the loss of the card's link may follow.
        box->buttons().first()->click();
        QVERIFY(!update);
        QVERIFY(card->connection());
    }
    TessaryProductCard::setFirmwareUpdateFactory(nullptr);
}

void tst_TessaryProductCard::unreachableUnitIsExplained()
{
    auto unit = startUnit(16);
    // Taken while the unit runs; the family is then told of a unit that is already gone.
    const BonjourInfo record = recordFor(*unit);
    unit->stop(); // nothing listens at the unit's address any more
    Program program;
    program.family.networkDeviceFound(record);
    TessaryProductCard *card = program.open(program.family.devices().back());
    QLabel *message = card->connectingPage()->messageLabel();
    QVERIFY(waitUntil([&] { return message->text() != "Connecting..."; }));
    QVERIFY2(message->text().startsWith("Could not reach the unit at " + unit->address().toString()),
             qPrintable(message->text()));
    // The explanation replaces the text on the connecting page; the card neither changes pages nor
    // closes.
    QVERIFY(program.connectingShown());
}

void tst_TessaryProductCard::headerFollowsTheDevice()
{
    auto unit = startUnit(16);
    Program program;
    TessaryProductCard *card = program.open(program.find(*unit));
    QVERIFY(program.waitForConfigure());
    // The new name comes from the program's side, not from the unit, and no wait follows: the
    // header has to change within the call.
    program.family.onNewDeviceName("Renamed in the gallery");
    QCOMPARE(card->header()->nameLabel()->text(), QString("Renamed in the gallery"));
}

namespace {
// A unit whose connection is up from the start, as a USB unit's is.
class ConnectedTessary : public VisibleBonjourTessary {
public:
    explicit ConnectedTessary(const BonjourInfo &info) : VisibleBonjourTessary(info) {}
    FakeUsbConnection *made = nullptr;
    // Remembers the connection so that the test can read the calls the card made on it.
    TessaryConnection *createConnection() override { return made = new FakeUsbConnection; }
};
} // namespace

void tst_TessaryProductCard::connectedAtOnceOpensAtOnceAndSavesAtOnce()
{
    auto unit = startUnit(16); // only for its discovery record
    // Declared before program, so it outlives the card that uses it. It is not a device the family
    // has found, and the card is opened on it through the opener directly.
    ConnectedTessary device(recordFor(*unit));
    Program program;
    QPointer<TessaryProductCard> card = program.opener.openProductCard(&program.window, &device)
                                            ? program.window.findChild<TessaryProductCard *>()
                                            : nullptr;
    QVERIFY(card);
    // The fixture's helpers, such as settingsShown(), need to know the card, which was opened here
    // without program.open().
    program.card = card;
    QVERIFY(program.settingsShown()); // no connecting page in between
    QVERIFY(program.waitForConfigure());
    QVERIFY(program.configure()->addressEdit()); // every group editable
    QVERIFY(program.configure()->leitchGroup());
    QVERIFY(card->settingsPage()->footer()->settingsButton()->isHidden());

    retype(program.labelEdit(), "Over USB");
    QCOMPARE(program.labelEdit()->text(), QString("Over USB"));
    QTest::keyClick(program.labelEdit(), Qt::Key_Return);
    // Read before the event loop runs again, as the connection may go with the card. The exact
    // list shows that the name is the only setting touched and that it is set before sendChanges.
    QCOMPARE(device.made->calls.join("; "), QString("setName Over USB; sendChanges"));
    QVERIFY(waitUntil([&] { return card.isNull(); })); // closed at once (deleted on the next turn)
}

QTEST_MAIN(tst_TessaryProductCard)
#include "tst_tessaryproductcard.moc"
