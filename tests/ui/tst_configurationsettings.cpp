/*
 * Drives the settings tab through its own fields and buttons against a fake connection that
 * records each write as a line of text. A test first gives the fake the state the unit should
 * report, then builds the tab on it, since the tab takes its starting values from there. It then
 * types or clicks, reads status(), and after applyChanges() compares the recorded calls in order.
 * Status 1 means there are changes that can be saved; 2 means some field is invalid and Save is
 * off. The remaining tests cover the software row, the access hint and carrying unsaved edits to a
 * new tab.
 */
#include "cardpushbutton.h"
#include "configurationsettings.h"
#include "embeddedfonts.h"
#include "fakeusbconnection.h"
#include "keyboardinput.h"
#include "settingslineedit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace Patchora;

namespace {

// Searches all levels below the form and drops labels without text, such as those that only hold a
// picture. This lets a test look for a wording without knowing which label carries it.
QStringList labelTexts(QWidget *form)
{
    QStringList texts;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

} // namespace

// Each test builds its own fake and tab, so only the registered fonts are shared and a test can be
// run alone.
class tst_ConfigurationSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EmbeddedFonts::registerAll(); }
    void nameLimits_data();
    void nameLimits();
    void emptiedNameWritesNothing();
    void applyWritesOnlyWhatChangedInOrder();
    void addressAcceptsPartialInputButKeepsSaveOff();
    void dhcpChoiceEnablesTheAddresses();
    void leitchOptionFollowsTheProtocol_data();
    void leitchOptionFollowsTheProtocol();
    void softwareRow_data();
    void softwareRow();
    void accessHintText_data();
    void accessHintText();
    void unsavedEditsSurviveARebuild();
};

// The limit on a name is 63 bytes of UTF-8, not 63 characters.
void tst_ConfigurationSettings::nameLimits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("status");

    const QString a63(63, 'a');
    const QString ae = QString::fromUtf8("\xc3\xa4"); // two bytes in UTF-8
    QTest::newRow("63 bytes") << a63 << a63 << 1;
    QTest::newRow("a 64th byte is refused") << a63 + "b" << a63 << 1;
    // 62 + 2 makes 64 bytes, so the whole character is refused, not half of it. In the next row 61
    // + 2 makes exactly 63 and it stays.
    QTest::newRow("a two-byte character over the limit") << QString(62, 'a') + ae << QString(62, 'a') << 1;
    QTest::newRow("a two-byte character that fits") << QString(61, 'a') + ae << QString(61, 'a') + ae << 1;
    // Refused at the first, which leaves the field empty: Save is off.
    QTest::newRow("only spaces: refused at the first") << "   "
                                                       << "" << 2;
    QTest::newRow("leading space") << " Rack"
                                   << "Rack" << 1;
    // A trailing space has to stay while typing, or "Rack B" could not be entered. It is trimmed
    // only when the name is sent.
    QTest::newRow("trailing space while typing") << "Rack "
                                                 << "Rack " << 1;
}

void tst_ConfigurationSettings::nameLimits()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, status);
    FakeUsbConnection connection;
    ConfigurationSettings tab(&connection);
    tab.show();
    KeyboardInput::retype(tab.labelEdit(), typed);
    QCOMPARE(tab.labelEdit()->text(), shown);
    QCOMPARE(tab.status(), status);
    // The status icon stays disabled in every row, even the one that ends with status 2.
    QVERIFY(!tab.labelEdit()->isStatusIconEnabled());
}

void tst_ConfigurationSettings::emptiedNameWritesNothing()
{
    FakeUsbConnection connection;
    ConfigurationSettings tab(&connection);
    tab.show();
    // This edit and the protocol click below give applyChanges something to write besides the
    // name.
    KeyboardInput::retype(tab.addressEdit(), "192.168.10.99");
    KeyboardInput::retype(tab.labelEdit(), "");
    // A unit's name cannot be emptied: Save is off and the field is marked.
    QCOMPARE(tab.status(), int(SettingsTab::Invalid));
    QCOMPARE(tab.labelEdit()->statusMode(), SettingsLineEdit::StatusMode::Alert);
    tab.leitchGroup()->button(1)->click();
    // Should it be applied all the same, only the name is left out.
    tab.applyChanges();
    // The address was typed before the button was clicked, yet the protocol is written first: the
    // order belongs to the tab, not to the user's edits. The network call carries the mask and
    // gateway too, although only the address changed.
    QCOMPARE(connection.calls, (QStringList{"setSerialProtocol 0",
                                            "setNetworkSettings static 192.168.10.99 255.255.255.0 192.168.10.1"}));
    KeyboardInput::retype(tab.labelEdit(), "Rack C");
    // A usable name brings the status back from Invalid and clears the mark on the field.
    QCOMPARE(tab.status(), int(SettingsTab::Changed));
    QCOMPARE(tab.labelEdit()->statusMode(), SettingsLineEdit::StatusMode::None);
}

void tst_ConfigurationSettings::applyWritesOnlyWhatChangedInOrder()
{
    FakeUsbConnection connection;
    ConfigurationSettings tab(&connection);
    QList<VisibleDevice *> saved;
    connect(&tab, &TessarySettingsTab::settingsSaved, [&](VisibleDevice *d) { saved << d; });
    tab.show();
    // Applied once before any edit, to show that an untouched tab neither writes nor reports a
    // save.
    tab.applyChanges();
    QCOMPARE(connection.calls, QStringList()); // nothing changed, nothing written
    QCOMPARE(saved.size(), 0);

    tab.leitchGroup()->button(1)->click();
    KeyboardInput::retype(tab.labelEdit(), "Rack B  ");
    KeyboardInput::retype(tab.gatewayEdit(), "192.168.10.254");
    tab.applyChanges();
    QCOMPARE(connection.calls, (QStringList{"setSerialProtocol 0", "setName Rack B",
                                            "setNetworkSettings static 192.168.10.21 255.255.255.0 192.168.10.254"}));
    // One signal for the whole apply, not one for each of the three writes.
    QCOMPARE(saved.size(), 1);
    // Sent trimmed; the field keeps what was typed.
    QCOMPARE(tab.labelEdit()->text(), QString("Rack B  "));
}

void tst_ConfigurationSettings::addressAcceptsPartialInputButKeepsSaveOff()
{
    FakeUsbConnection connection;
    ConfigurationSettings tab(&connection);
    tab.show();
    QVERIFY(tab.addressEdit()->isEnabled());
    // An unfinished address must be accepted as text, because typing a full one passes through it.
    // Validity shows in the status and the mark instead.
    KeyboardInput::retype(tab.addressEdit(), "192.168.");
    QCOMPARE(tab.addressEdit()->text(), QString("192.168."));
    QCOMPARE(tab.status(), 2);
    QCOMPARE(tab.addressEdit()->statusMode(), SettingsLineEdit::StatusMode::Alert);
    // A number above 255 stays as typed and keeps Save off, marked.
    KeyboardInput::retype(tab.addressEdit(), "192.168.1.300");
    QCOMPARE(tab.addressEdit()->text(), QString("192.168.1.300"));
    QCOMPARE(tab.status(), 2);
    QCOMPARE(tab.addressEdit()->statusMode(), SettingsLineEdit::StatusMode::Alert);
    // Dropping the last digit turns 300 into 30, which is in range, so the status goes from 2 to
    // 1.
    KeyboardInput::retype(tab.addressEdit(), "192.168.1.30");
    QCOMPARE(tab.status(), 1);
}

void tst_ConfigurationSettings::dhcpChoiceEnablesTheAddresses()
{
    FakeUsbConnection connection;
    // Both values are set before the tab is built, because the choice and its checked button are
    // expected straight after construction.
    connection.dhcpChoice = true;
    connection.network.dhcp = true;
    ConfigurationSettings tab(&connection);
    tab.show();
    QButtonGroup *ip = tab.ipSettingGroup();
    // Ends the test here instead of calling through a null pointer below.
    QVERIFY(ip);
    QCOMPARE(ip->checkedId(), 0);
    QVERIFY(!tab.addressEdit()->isEnabled());

    // Button 1 is the static choice and button 0 is DHCP, as the recorded calls below show.
    ip->button(1)->click();
    QVERIFY(tab.addressEdit()->isEnabled());
    KeyboardInput::retype(tab.addressEdit(), "10.1.2.3");
    tab.applyChanges();
    QCOMPARE(connection.calls, QStringList{"setNetworkSettings static 10.1.2.3 255.255.255.0 192.168.10.1"});

    // Forgets the first apply, so the last comparison sees only what the switch back to DHCP
    // writes.
    connection.calls.clear();
    ip->button(0)->click();
    QVERIFY(!tab.addressEdit()->isEnabled());
    QCOMPARE(tab.addressEdit()->text(), QString("10.1.2.3")); // refilled from the unit
    tab.applyChanges();
    // A DHCP write still carries address, mask and gateway, with the address saved by the earlier
    // static write.
    QCOMPARE(connection.calls, QStringList{"setNetworkSettings dhcp 10.1.2.3 255.255.255.0 192.168.10.1"});
}

// Button ids and protocol values run crosswise: protocol 1, the client, checks button 0, and
// protocol 0, the server, checks button 1. A value that is neither falls to the server button.
void tst_ConfigurationSettings::leitchOptionFollowsTheProtocol_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("checked");
    QTest::newRow("client") << 1 << 0;
    QTest::newRow("server") << 0 << 1;
    QTest::newRow("unknown") << 2 << 1;
}

void tst_ConfigurationSettings::leitchOptionFollowsTheProtocol()
{
    QFETCH(int, protocol);
    QFETCH(int, checked);
    FakeUsbConnection connection;
    // The cast lets the row with value 2 through, although it names neither protocol.
    connection.protocol = SerialProtocol(protocol);
    ConfigurationSettings tab(&connection);
    QCOMPARE(tab.leitchGroup()->checkedId(), checked);
    // A change reported by the unit must move the choice after construction as well. Sending
    // client and then server forces at least one real change, whichever button the row started on.
    emit connection.serialProtocolChangedSignal(LeitchClient);
    QCOMPARE(tab.leitchGroup()->checkedId(), 0);
    emit connection.serialProtocolChangedSignal(LeitchServer);
    QCOMPARE(tab.leitchGroup()->checkedId(), 1);
}

// Channel 1 is USB and channel 2 the network. An outdated unit gets the button over USB in any
// case, but over the network only if networkUpdate is set; otherwise the row asks for USB. A
// current unit shows just its version.
void tst_ConfigurationSettings::softwareRow_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("networkUpdate");
    QTest::addColumn<bool>("button");
    QTest::addColumn<QString>("shown");

    QTest::newRow("current") << 2 << true << false << false << "2.1.1";
    QTest::newRow("update over the network") << 2 << false << true << true << "Version 2.1.1 is available for update";
    QTest::newRow("update over USB only, on the network")
        << 2 << false << false << false << "Connect using USB to update software";
    QTest::newRow("update over USB") << 1 << false << false << true << "Version 2.1.1 is available for update";
}

void tst_ConfigurationSettings::softwareRow()
{
    QFETCH(int, channel);
    QFETCH(bool, current);
    QFETCH(bool, networkUpdate);
    QFETCH(bool, button);
    QFETCH(QString, shown);
    FakeUsbConnection connection;
    connection.channel = channel;
    connection.firmwareCurrent = current;
    connection.networkUpdate = networkUpdate;
    ConfigurationSettings tab(&connection);
    // On failure the message lists all label texts found, which shows what the row said instead.
    QVERIFY2(labelTexts(&tab).contains(shown), qPrintable(labelTexts(&tab).join(" | ")));
    // updateButton() is null when no update can be started, so the click below is made only in
    // rows that expect a button.
    QCOMPARE(tab.updateButton() != nullptr, button);
    if (button) {
        QSignalSpy update(&tab, &ConfigurationSettings::firmwareUpdateSignal);
        tab.show();
        tab.updateButton()->click();
        QCOMPARE(update.count(), 1);
    }
}

// The mask has one bit per way of access: 1 for USB, 2 for the network, 4 for the front panel. USB
// takes precedence in the wording, so mask 7 reads like mask 5 and leaves the network out. Without
// USB, the network bit adds the request to disconnect USB.
void tst_ConfigurationSettings::accessHintText_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("USB") << 1 << "Connect using USB to adjust";
    QTest::newRow("USB and panel") << 5 << "Connect using USB or use the front panel to adjust";
    QTest::newRow("every way") << 7 << "Connect using USB or use the front panel to adjust";
    QTest::newRow("network") << 2 << "Disconnect USB and use the network connection to adjust";
    QTest::newRow("network and panel") << 6
                                       << "Disconnect USB and use the network connection or the front panel to adjust";
    QTest::newRow("panel") << 4 << "Use the front panel to adjust";
}

void tst_ConfigurationSettings::accessHintText()
{
    QFETCH(int, mask);
    QFETCH(QString, text);
    QCOMPARE(TessarySettingsTab::accessHintText(mask, "to adjust"), text);

    // The row shows one picture per bit, 80 pixels apart, centred on the form.
    FakeUsbConnection connection;
    // The base tab is built directly, so no settings rows add labels of their own to the ones
    // counted below.
    TessarySettingsTab tab(&connection);
    QLabel *hint = tab.addAccessHint(mask, "to adjust");
    QList<int> pictures;
    // findChildren returns siblings in the order they were added, so the positions below also
    // require the pictures to be created from left to right.
    for (QLabel *label : hint->parentWidget()->findChildren<QLabel *>()) {
        if (label != hint)
            pictures << label->x();
    }
    // Adds up the three lowest bits: mask 5 gives 1 + 0 + 1 = 2 pictures.
    const int count = (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
    QCOMPARE(pictures.size(), count);
    // Two pictures start at 246 and 326, three at 206, 286 and 366. The 80-pixel slots are thus
    // centred on x = 326.
    for (int i = 0; i < count; ++i)
        QCOMPARE(pictures.at(i), 326 - 40 * count + 80 * i);
    // The text stays in one place however many pictures stand with it.
    QCOMPARE(hint->pos(), QPoint(30, 60));
}

void tst_ConfigurationSettings::unsavedEditsSurviveARebuild()
{
    FakeUsbConnection connection;
    // Declared outside the block, so the edits outlive the first tab, which is destroyed before
    // the second is built.
    QVariantMap edits;
    {
        ConfigurationSettings before(&connection);
        before.show();
        KeyboardInput::retype(before.labelEdit(), "Rack Z");
        // Left unfinished on purpose: pending edits must keep the raw text, not only values that
        // could be saved.
        KeyboardInput::retype(before.maskEdit(), "255.255.");
        before.leitchGroup()->button(1)->click();
        edits = before.pendingEdits();
    }
    ConfigurationSettings after(&connection);
    after.show();
    // Nothing was applied, so the unit still holds its old values and the new tab starts without
    // edits. What follows can therefore come only from the restore.
    QCOMPARE(after.pendingEdits(), QVariantMap());
    after.restorePendingEdits(edits);
    QCOMPARE(after.labelEdit()->text(), QString("Rack Z"));
    QCOMPARE(after.maskEdit()->text(), QString("255.255."));
    QCOMPARE(after.leitchGroup()->checkedId(), 1);
    QCOMPARE(after.status(), 2); // the half-typed mask still keeps Save off
    // The restored tab reports the same map it was given, so the edits would survive another
    // rebuild too.
    QCOMPARE(after.pendingEdits(), edits);
}

QTEST_MAIN(tst_ConfigurationSettings)
#include "tst_configurationsettings.moc"
