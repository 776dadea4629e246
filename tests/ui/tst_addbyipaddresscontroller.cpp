/*
 * Types addresses into the real window's "Find a Tessary" dialog, presses Add and reads the
 * outcome from the device list, the gallery, the dialog's state and the controller's current
 * query. Units and responders are bound to different loopback addresses, so the typed address
 * decides who answers, or that nobody does. Replies arrive through the event loop, which is why
 * found units and foreign answers are waited for, while refused addresses are checked at once.
 * Units, responders and windows are locals of a test function, so that the next one can use the
 * same addresses again.
 */
#include "windowfixture.h"

#include "addbyipaddresscontroller.h"
#include "addbyipaddresswidget.h"
#include "bonjourdiscovery.h"
#include "busybutton.h"
#include "cardpushbutton.h"
#include "mainwindowdialoglineedit.h"
#include "mainwindowmenucontroller.h"
#include "simunit.h"
#include "styledlabel.h"
#include "unicastaddress.h"
#include "unitdiscoveryservices.h"
#include "unitdnsresponder.h"
#include "visiblebonjourtessary.h"
#include "visibledeviceswidget.h"

#include <QStackedWidget>
#include <QUdpSocket>

using WindowTest::Window;

// "Find a Tessary" in the real window against emulated units answering the
// direct query on UDP port 5353 of their loopback address. Run inside a
// private network namespace (unshare -n), where those ports are free.
class tst_AddByIpAddressController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void addressFromText_data();
    void addressFromText();
    void typedAddressFindsTheUnit_data();
    void typedAddressFindsTheUnit();
    void silentAddressKeepsSearchingUntilCancelled();
    void somethingElseAnsweringIsSaid();
    void addressesNoUnitCanHave_data();
    void addressesNoUnitCanHave();
    void startupAddressesUseTheSamePath();
    void withoutDnsSdTheWindowSaysSoOnce();

private:
    static bool canBind(const QString &address);
    std::unique_ptr<Sim::SimUnit> startUnit(const QString &address, const QString &name);
    static void find(Window &w, const QString &text);
    // A responder that answers the direct query as a device of another kind.
    static bool answerAsSomethingElse(UnitDnsResponder &responder, const QString &address);
};

void tst_AddByIpAddressController::initTestCase()
{
    WindowTest::prepareEnvironment();
    Sim::registerDiscoveryServiceKeys();
    // A skip in initTestCase() skips all test functions, so this one probe decides for the whole
    // run. The other loopback addresses are not probed.
    if (!canBind("127.0.0.2"))
        QSKIP("UDP port 5353 of 127.0.0.2 is taken: run inside a private network namespace (unshare -n)");
}

// The probe socket is a local: it gives the port up on return, before a unit or responder needs
// it.
bool tst_AddByIpAddressController::canBind(const QString &address)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress(address), 5353);
}

std::unique_ptr<Sim::SimUnit> tst_AddByIpAddressController::startUnit(const QString &address, const QString &name)
{
    Sim::UnitOptions options;
    // QVERIFY leaves a function without a value, so it cannot be used where a unit has to be
    // returned. qFatal() ends the whole run instead, with the reason.
    QString error;
    if (!Sim::parseUnitSpec(QString("model=16,address=%1,port=0,name=%2,id=00aa11bb22%3")
                                .arg(address, name, address.section('.', 3).rightJustified(2, '0')),
                            Sim::UnitOptions(), options, &error))
        qFatal("bad unit spec: %s", qPrintable(error));
    auto unit = std::make_unique<Sim::SimUnit>(options);
    Sim::addDiscoveryServices(*unit, false);
    if (!unit->start(&error))
        qFatal("unit did not start: %s", qPrintable(error));
    return unit;
}

bool tst_AddByIpAddressController::answerAsSomethingElse(UnitDnsResponder &responder, const QString &address)
{
    // The description starts as a unit's own and then gets another class, address and host name.
    // It is handed over before listen(), so that the first query already meets it.
    UnitServiceInfo service = UnitServiceInfo::forUnit("Projector", false, false, "feedface", "", "");
    service.setTxt("class", "Projector");
    service.address = QHostAddress(address);
    service.hostName = "projector";
    responder.setService(service);
    return responder.listen(QHostAddress(address), 5353);
}

// A failing QVERIFY or QCOMPARE leaves this helper but not the test that called it: the failure is
// recorded and the caller goes on. The helper returns right after the click on Add, without
// waiting for an outcome.
void tst_AddByIpAddressController::find(Window &w, const QString &text)
{
    w->onAddByIpClicked();
    AddByIpAddressWidget *widget = w->addByIpWidget();
    QVERIFY(w->menuController()->isDialogShown());
    QCOMPARE(widget->state(), AddByIpAddressWidget::Entry);
    // A test may search twice in one window, so text from an earlier search must not run together
    // with the new one.
    widget->lineEdit()->clear();
    QTest::keyClicks(widget->lineEdit(), text);
    // The text goes in as key events, so the field's own input rules apply. The comparison shows
    // that they neither dropped nor changed a character.
    QCOMPARE(widget->lineEdit()->text(), text);
    QVERIFY(widget->addButton()->isEnabled());
    QTest::mouseClick(widget->addButton(), Qt::LeftButton);
}

void tst_AddByIpAddressController::addressFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << "192.168.1.20" << true << "192.168.1.20";
    QTest::newRow("leading zeros are decimal") << "010.001.000.255" << true << "10.1.0.255";
    QTest::newRow("09 is nine") << "10.0.0.09" << true << "10.0.0.9";
    QTest::newRow("blanks around") << " 10.0.0.1 " << true << "10.0.0.1";
    QTest::newRow("three numbers") << "1.2.3" << false << "";
    QTest::newRow("empty number") << "1..2.3" << false << "";
    QTest::newRow("above 255") << "1.2.3.256" << false << "";
    QTest::newRow("hexadecimal") << "0x1.2.3.4" << false << "";
    QTest::newRow("five numbers") << "1.2.3.4.5" << false << "";
}

void tst_AddByIpAddressController::addressFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, address);
    QHostAddress parsed;
    // For refused text only the return value counts: the address column stays empty and nothing is
    // expected of what parse() leaves in `parsed`.
    QCOMPARE(UnicastAddress::parse(text, &parsed, nullptr), ok);
    if (ok)
        QCOMPARE(parsed, QHostAddress(address));
}

void tst_AddByIpAddressController::typedAddressFindsTheUnit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("plain") << "127.0.0.2";
    QTest::newRow("leading zeros") << "127.000.000.002";
}

void tst_AddByIpAddressController::typedAddressFindsTheUnit()
{
    QFETCH(QString, typed);
    auto unit = startUnit("127.0.0.2", "Rack A");
    Window w;
    find(w, typed);
    QTRY_COMPARE(w.list()->count(), 1);
    // Found: the dialog closes and the gallery shows the unit.
    QVERIFY(!w->menuController()->isDialogShown());
    QCOMPARE(w->gallery()->titleLabel()->text(), QString("Rack A"));
    auto *device = dynamic_cast<VisibleBonjourTessary *>(w.list()->device(0));
    QVERIFY(device);
    QCOMPARE(device->bonjourInfo().ipAddress, QString("127.0.0.2"));
    QVERIFY(!device->bonjourInfo().announced);
    // This is the id startUnit() makes from the last number of 127.0.0.2.
    QCOMPARE(device->uniqueId(), QByteArray("00aa11bb2202"));
    // The answer ends the search, so no query is left to repeat itself.
    QCOMPARE(w->addByIpController()->currentQuery(), nullptr);

    // The next showing starts at the address page again.
    w->onAddByIpClicked();
    QCOMPARE(w->addByIpWidget()->state(), AddByIpAddressWidget::Entry);
    QCOMPARE(w->addByIpWidget()->pages()->currentIndex(), 0);
}

void tst_AddByIpAddressController::silentAddressKeepsSearchingUntilCancelled()
{
    Window w;
    w->onAddByIpClicked();
    // The delay belongs to the widget and has to be set before the search starts, hence the extra
    // opening above. find() then asks for the dialog again while it is still open, and must find
    // it on the entry page.
    w->addByIpWidget()->setStillLookingDelay(400);
    find(w, "127.0.0.9");
    AddByIpAddressWidget *widget = w->addByIpWidget();
    QCOMPARE(widget->state(), AddByIpAddressWidget::Searching);
    QCOMPARE(widget->searchingLabel()->text(), QString("Looking for a Tessary at 127.0.0.9 ..."));
    QVERIFY(widget->busyButton()->isBusy());
    QVERIFY(!widget->addButton()->isEnabled());
    // 100 ms lie well inside the delay of 400 ms, so the first text must still stand.
    QTest::qWait(100);
    QCOMPARE(widget->searchingLabel()->text(), QString("Looking for a Tessary at 127.0.0.9 ..."));
    // After a while without a reply it says so, and goes on asking.
    QTRY_COMPARE_WITH_TIMEOUT(widget->searchingLabel()->text(),
                              QString("No Tessary has answered at 127.0.0.9 yet. Still looking ..."), 3000);
    QCOMPARE(widget->state(), AddByIpAddressWidget::Searching);
    QVERIFY(widget->busyButton()->isBusy());
    QVERIFY(w->addByIpController()->currentQuery());
    // Cancelling the wait only changes the page: the query goes on, and a
    // unit that answers a later repeat still arrives and closes the dialog.
    QTest::mouseClick(widget->busyButton(), Qt::LeftButton);
    QCOMPARE(widget->pages()->currentIndex(), 0);
    QVERIFY(widget->addButton()->isEnabled());
    QVERIFY(w->addByIpController()->currentQuery());
    auto late = startUnit("127.0.0.9", "Late Rack");
    QTRY_COMPARE_WITH_TIMEOUT(w.list()->count(), 1, 5000);
    QCOMPARE(w.list()->device(0)->name(), QString("Late Rack"));
    QVERIFY(!w->menuController()->isDialogShown());

    // Closing the dialog ends a search.
    find(w, "127.0.0.10");
    // The query is seen alive first, so that its absence below is the work of the close button.
    // That button ends the search, unlike the busy button above, which leaves it running.
    QVERIFY(w->addByIpController()->currentQuery());
    QTest::mouseClick(widget->closeButton(), Qt::LeftButton);
    QVERIFY(!w->menuController()->isDialogShown());
    QCOMPARE(w->addByIpController()->currentQuery(), nullptr);
    QCOMPARE(w.list()->count(), 1);
}

void tst_AddByIpAddressController::somethingElseAnsweringIsSaid()
{
    UnitDnsResponder other;
    QVERIFY(answerAsSomethingElse(other, "127.0.0.4"));

    Window w;
    find(w, "127.0.0.4");
    AddByIpAddressWidget *widget = w->addByIpWidget();
    QTRY_COMPARE(widget->state(), AddByIpAddressWidget::NotRecognised);
    QCOMPARE(widget->messageLabel()->text(), QString("The device at 127.0.0.4 answered, but it is not a Tessary."));
    QVERIFY(w->menuController()->isDialogShown());
    QCOMPARE(w.list()->count(), 0);
    // The first foreign reply settles the search, so the responder was not made to answer again.
    QCOMPARE(other.repliesSent(), 1);
}

void tst_AddByIpAddressController::addressesNoUnitCanHave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("said");
    // The column holds an int, so the test compares the widget's state as an int too.
    const int bad = AddByIpAddressWidget::BadAddress;
    QTest::newRow("unspecified") << "0.0.0.0" << bad << "0.0.0.0 is not an address a Tessary can have";
    QTest::newRow("broadcast") << "255.255.255.255" << bad << "255.255.255.255 is not an address a Tessary can have";
    QTest::newRow("multicast") << "224.0.0.251" << bad << "224.0.0.251 is not an address a Tessary can have";
    // Kept as typed (not shortened to 30.1.2.3), and Add says why it is none.
    QTest::newRow("a number above 255") << "300.1.2.3" << bad << "300.1.2.3 is not an address a Tessary can have";
    // This namespace has no route but loopback: nothing can be sent there.
    QTest::newRow("no route from here") << "192.0.2.1" << int(AddByIpAddressWidget::Unreachable)
                                        << "192.0.2.1 cannot be reached from this computer.";
}

void tst_AddByIpAddressController::addressesNoUnitCanHave()
{
    QFETCH(QString, typed);
    QFETCH(int, state);
    QFETCH(QString, said);
    Window w;
    find(w, typed);
    AddByIpAddressWidget *widget = w->addByIpWidget();
    // There is no waiting here: the refusal has to stand as soon as the click on Add returns.
    QCOMPARE(int(widget->state()), state);
    // The expected text is only the beginning of the message; whatever follows it is left open,
    // and the whole message is printed on failure.
    QVERIFY2(widget->messageLabel()->text().startsWith(said), qPrintable(widget->messageLabel()->text()));
    QCOMPARE(w->addByIpController()->currentQuery(), nullptr);
    // The way back to the address, with the focus, beside Cancel; Return takes it.
    QCOMPARE(widget->addButton()->text(), QString("Change Address"));
    QVERIFY(widget->addButton()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), widget->addButton());
    QTest::keyClick(widget->addButton(), Qt::Key_Return);
    QCOMPARE(widget->state(), AddByIpAddressWidget::Entry);
    QCOMPARE(widget->lineEdit()->text(), typed);
    QCOMPARE(widget->addButton()->text(), QString("Add"));
    QCOMPARE(QApplication::focusWidget(), widget->lineEdit());

    // Text that cannot be an address yet keeps Add and Return idle.
    QTest::mouseClick(widget->closeButton(), Qt::LeftButton);
    // The widget outlives the closing of its dialog: the pointer taken at the start of the test
    // still serves after the reopening.
    w->onAddByIpClicked();
    widget->lineEdit()->clear();
    QTest::keyClicks(widget->lineEdit(), "10.1.2");
    QVERIFY(!widget->addButton()->isEnabled());
    QTest::keyClick(widget->lineEdit(), Qt::Key_Return);
    QCOMPARE(widget->state(), AddByIpAddressWidget::Entry);
    // Letters never get in.
    QTest::keyClicks(widget->lineEdit(), "x");
    QCOMPARE(widget->lineEdit()->text(), QString("10.1.2"));
}

void tst_AddByIpAddressController::startupAddressesUseTheSamePath()
{
    auto unit = startUnit("127.0.0.2", "Rack A");
    auto second = startUnit("127.0.0.3", "Rack B");
    UnitDnsResponder other;
    QVERIFY(answerAsSomethingElse(other, "127.0.0.4"));

    auto *window = new AdminUtilityWindow;
    // Given before the window starts, as the command line does.
    window->addDeviceByAddress(QHostAddress("127.0.0.3"));
    // The addresses are given as .3, .2, .4, yet the list must read Rack A, Rack B: the names
    // decide the order, not the requests.
    window->addDeviceByAddress(QHostAddress("127.0.0.2"));
    window->addDeviceByAddress(QHostAddress("127.0.0.4"));
    Window w(window);
    QTRY_COMPARE(w.list()->count(), 2);
    QCOMPARE(w.list()->device(0)->name(), QString("Rack A"));
    QCOMPARE(w.list()->device(1)->name(), QString("Rack B"));
    // This reply may come after both units were listed, so it gets a wait of its own. With no
    // dialog open, the message goes to the window's notices.
    QTRY_VERIFY(w->notices().contains("The device at 127.0.0.4 answered, but it is not a Tessary."));
    QVERIFY(w->gallery()->noticeLabel()->isVisible());
    QVERIFY(!w->menuController()); // no dialog was involved
}

void tst_AddByIpAddressController::withoutDnsSdTheWindowSaysSoOnce()
{
    if (WindowTest::machineDaemonRuns())
        QSKIP("this machine runs a DNS-SD daemon; the window would browse its network");
    Window w(nullptr, true);
    if (w->discovery()->isBrowsing())
        QSKIP("a DNS-SD daemon is reachable here");
    const QStringList notices = w->notices();
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first().startsWith("Network discovery is not available"));
    QVERIFY(w->gallery()->noticeLabel()->isVisible());
    QCOMPARE(w->gallery()->noticeLabel()->text(), notices.first());
    // Adding by address still works.
    auto unit = startUnit("127.0.0.2", "Rack A");
    find(w, "127.0.0.2");
    QTRY_COMPARE(w.list()->count(), 1);
    // Finding a unit by address neither repeats the notice nor adds another.
    QCOMPARE(w->notices().size(), 1);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below
// the class.
QTEST_MAIN(tst_AddByIpAddressController)
#include "tst_addbyipaddresscontroller.moc"
