/*
 * Tests the settings page on its own, with a fake connection that records the calls it gets and
 * reports the outcome a test has chosen. A test sets up the connection, builds the page on it,
 * types a name and presses a footer button. The fake answers within that press, so signals and
 * calls are checked straight afterwards without waiting. The connection is declared before the
 * page, which keeps a pointer to it, and so outlives it.
 */
#include "cardfooter.h"
#include "cardpopupmenu.h"
#include "cardpushbutton.h"
#include "configurationsettings.h"
#include "embeddedfonts.h"
#include "fakeusbconnection.h"
#include "flatimagebutton.h"
#include "keyboardinput.h"
#include "settingslineedit.h"
#include "tessarysettingspage.h"

#include <QSignalSpy>
#include <QtTest>

class tst_TessarySettingsPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { EmbeddedFonts::registerAll(); }
    void labelMenuOnlyWhereLabelsCanBeEdited_data();
    void labelMenuOnlyWhereLabelsCanBeEdited();
    void saveAndCancelEndWithTheConnection();
    void undeliveredEditsInTheUsersWords_data();
    void undeliveredEditsInTheUsersWords();
};

void tst_TessarySettingsPage::labelMenuOnlyWhereLabelsCanBeEdited_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("menu");
    QTest::newRow("USB: the label masks lack its bit") << 1 << false;
    QTest::newRow("network") << 2 << true;
}

void tst_TessarySettingsPage::labelMenuOnlyWhereLabelsCanBeEdited()
{
    QFETCH(int, channel);
    QFETCH(bool, menu);
    FakeUsbConnection connection;
    // Set before the page is built, because the footer menu is checked straight after
    // construction.
    connection.channel = channel;
    TessarySettingsPage page(&connection, nullptr);
    // isHidden tells whether the button itself was hidden. isVisible would be false in both cases,
    // since this page is never shown.
    QCOMPARE(!page.footer()->settingsButton()->isHidden(), menu);
    QCOMPARE(page.footer()->menu()->actions().size(), menu ? 3 : 0);
}

void tst_TessarySettingsPage::saveAndCancelEndWithTheConnection()
{
    // Each pass gets a fresh connection and page, as a page that has closed accepts no further
    // press.
    for (const bool save : {false, true}) {
        FakeUsbConnection connection;
        TessarySettingsPage page(&connection, nullptr);
        page.show();
        // The spies must exist before the click, because the signals are emitted inside it.
        QSignalSpy closed(&page, &SettingsPage::closePage);
        QSignalSpy notSaved(&page, &TessarySettingsPage::changesNotSaved);
        KeyboardInput::retype(page.configurationSettings()->labelEdit(), "Rack C");
        (save ? page.footer()->saveButton() : page.footer()->cancelButton())->click();
        // Cancel writes nothing; over USB the acknowledgement is immediate, so
        // the page closes within the press.
        QCOMPARE(connection.calls, save ? (QStringList{"setName Rack C", "sendChanges"}) : QStringList{"sendChanges"});
        QCOMPARE(closed.count(), 1);
        QCOMPARE(notSaved.count(), 0);
        QVERIFY(!page.isSending());
        // A page that is closing takes no second press.
        QVERIFY(!page.footer()->saveButton()->isEnabled());
    }
}

void tst_TessarySettingsPage::undeliveredEditsInTheUsersWords_data()
{
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<int>("discarded");
    QTest::addColumn<QString>("message");

    QTest::newRow("name") << QStringList{"PATCHORA DEVICE:"} << 0 << "The unit refused the change of the unit's name.";
    // The three refused headers give two names: the repeated INPUT LABELS is told once, and the
    // names keep the order in which they first appeared.
    QTest::newRow("labels twice, once told") << QStringList{"INPUT LABELS:", "OUTPUT LABELS:", "INPUT LABELS:"} << 0
                                             << "The unit refused the change of the source labels, the view labels.";
    QTest::newRow("unknown block") << QStringList{"SOMETHING NEW:"} << 0
                                   << "The unit refused the change of some of the settings.";
    // The number of discarded blocks does not show in the message; 2 here and 1 in the next row
    // give the same sentence.
    QTest::newRow("lost") << QStringList() << 2
                          << "The unit did not confirm all of the changes: the connection to it was lost.";
    // With both kinds of failure the refusal comes first and the loss follows as a second
    // sentence.
    QTest::newRow("both") << QStringList{"CONFIGURATION:"} << 1
                          << "The unit refused the change of the video output settings. The unit did not confirm "
                             "all of the changes: the connection to it was lost.";
}

void tst_TessarySettingsPage::undeliveredEditsInTheUsersWords()
{
    QFETCH(QStringList, refused);
    QFETCH(int, discarded);
    QFETCH(QString, message);
    FakeUsbConnection connection;
    TessarySettingsPage page(&connection, nullptr);
    page.show();
    QSignalSpy closed(&page, &SettingsPage::closePage);
    QSignalSpy notSaved(&page, &TessarySettingsPage::changesNotSaved);
    KeyboardInput::retype(page.configurationSettings()->labelEdit(), "Rack D");
    // The failures are set after typing and before the press, so they apply to this save.
    connection.refuse = refused;
    connection.discard = discarded;
    page.footer()->saveButton()->click();
    // Either signal would end the save, so exactly one of them may be sent: closePage would
    // discard the page along with the text.
    QCOMPARE(closed.count(), 0); // not reported as done
    QCOMPARE(notSaved.count(), 1);
    QCOMPARE(notSaved.at(0).at(0).toString(), message);
    QCOMPARE(page.configurationSettings()->labelEdit()->text(), QString("Rack D"));
    // The edits are keyed by the tab's name and then by the field's. They must still hold the
    // failed text, so that it can be put into a new page.
    QCOMPARE(page.pendingEdits().value("Configure").value("name").toString(), QString("Rack D"));
}

QTEST_MAIN(tst_TessarySettingsPage)
#include "tst_tessarysettingspage.moc"
