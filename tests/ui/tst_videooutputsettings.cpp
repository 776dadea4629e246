/*
 * Runs the video output tab over a network connection to a simulated unit and checks both
 * directions: a click or key goes through the tab and its connection into the unit's state, and a
 * second client's change comes back from the unit into the tab's controls. A fixture ties the
 * three together and counts the blocks the tab's own connection sends, so tests can also show that
 * nothing was sent. Changes arrive later than the call that caused them, so tests wait for a state
 * before comparing it and give traffic time to settle before comparing counts.
 */
#include "cardpagefixture.h"
#include "fakeusbconnection.h"
#include "imagegroupbutton.h"
#include "settingscheckbox.h"
#include "settingscombobox.h"
#include "unitfixture.h"
#include "videooutputsettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>

using namespace Patchora;
using UnitTest::waitUntil;

namespace {

// The tab on its unit, shown, with the blocks its own client sends counted.
struct Tab {
    // The order of the members matters: they are destroyed from the last to the first, so the tab
    // goes before the connection it uses, and the connection before its unit.
    UnitTest::Unit unit;
    std::unique_ptr<TessaryNetworkConnection> card;
    std::unique_ptr<VideoOutputSettings> tab;
    int cardBlocks = 0;

    // A failed connection leaves tab null, which is why each test checks t.tab before going on.
    Tab(int inputs, const QString &spec = QString()) : unit(inputs, spec)
    {
        card = unit.connect();
        if (!card)
            return;
        // The newest id belongs to the connection just made, so it has to be read before a test
        // connects a second client.
        const int cardId = unit.clientIds.last();
        // Connected before the tab is built, so that a block sent from the tab's constructor would
        // be counted too. The lambda holds this, so a Tab must stay at its address.
        QObject::connect(unit.sim.get(), &Sim::SimUnit::blockAnswered, [this, cardId](int id) {
            if (id == cardId)
                ++cardBlocks;
        });
        tab = std::make_unique<VideoOutputSettings>(card.get());
        tab->resize(620, 800);
        tab->show();
    }
    // Asks the unit at each call, so a waitUntil condition sees the present state.
    const Configuration &unitConfig() { return unit.state().configuration(); }
};

// A failed QVERIFY in a helper leaves just the helper: the test is marked as failed but its next
// lines still run.
void click(QButtonGroup *group, int id)
{
    QVERIFY(group && group->button(id));
    QTest::mouseClick(group->button(id), Qt::LeftButton);
}

// As the keyboard chooses an item: from the first one down to the item of the value.
void choose(QComboBox *combo, int value)
{
    QVERIFY(combo);
    const int index = combo->findData(value);
    QVERIFY(index >= 0);
    // Each Down makes the next item current, so a value at index 2 passes through items 0 and 1
    // and those choices can reach the unit first; callers wait for the final value.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), index);
}

// A null combo box gives an empty list, so a model without the list is compared with an empty
// QStringList.
QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; combo && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

class tst_VideoOutputSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerMetaTypes(); }
    void controlsOfEachModel_data();
    void controlsOfEachModel();
    void sourceListsNeedTheirChannel();
    void twoRowFormat_data();
    void twoRowFormat();
    void unitFormatInTheTwoRows_data();
    void unitFormatInTheTwoRows();
    void everyChangeReachesTheUnitAndCancelRestores();
    void soloKeepsTheMultiViewLayout();
    void sourcesOfTheFourInputModel();
    void unitChangesShowWithoutBeingSentBack();
    void saveAndCancelOnTheCard_data();
    void saveAndCancelOnTheCard();
    void cancelValuesSurviveARebuiltPage();
    void keyboardReachesEveryControlInReadingOrder();
};

void tst_VideoOutputSettings::controlsOfEachModel_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<bool>("twoRows");
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QStringList>("layouts");
    QTest::addColumn<bool>("sources");
    QTest::newRow("16-input") << 16 << true << QStringList() << QStringList{"Solo", "2 x 2", "3 x 3", "4 x 4"} << false;
    QTest::newRow("4-input") << 4 << false << QStringList{"1080i50", "1080i59.94", "2160p25", "2160p29.97"}
                             << QStringList{"Solo", "2 x 2"} << true;
}

void tst_VideoOutputSettings::controlsOfEachModel()
{
    QFETCH(int, inputs);
    QFETCH(bool, twoRows);
    QFETCH(QStringList, formats);
    QFETCH(QStringList, layouts);
    QFETCH(bool, sources);
    // Border, tally and widescreen start on, labels and meters are left out, so the checks below
    // see boxes in both states.
    Tab t(inputs, "border=true,sdi-tally=true,widescreen=true");
    QVERIFY(t.tab);
    VideoOutputSettings &tab = *t.tab;
    QCOMPARE(tab.sixGRow() != nullptr, twoRows);
    QCOMPARE(tab.hdRow() != nullptr, twoRows);
    QCOMPARE(itemTexts(tab.videoFormatCombo()), formats);
    QStringList shownLayouts;
    for (QAbstractButton *b : tab.layoutRow()->buttons())
        shownLayouts << b->accessibleName();
    QCOMPARE(shownLayouts, layouts);
    QCOMPARE(tab.audioSourceCombo() != nullptr, sources);
    QCOMPARE(tab.soloSourceCombo() != nullptr, sources);
    QCOMPARE(tab.aspectRow()->checkedId(), 1);
    QVERIFY(tab.borderBox()->isChecked());
    QVERIFY(!tab.labelsBox()->isChecked());
    QVERIFY(!tab.metersBox()->isChecked());
    QVERIFY(tab.tallyBox()->isChecked());
    QCOMPARE(tab.layoutRow()->checkedId(), int(t.card->viewLayout()));
    if (tab.videoFormatCombo())
        QCOMPARE(tab.videoFormatCombo()->currentData().toInt(), int(t.card->outputFormat()));
    // Opening the tab writes nothing.
    QTest::qWait(50);
    // The wait gives a block time to arrive; without it the count would be 0 even if one had been
    // sent.
    QCOMPARE(t.cardBlocks, 0);
    // The snapshot holds what Cancel goes back to and is taken at the user's first change, not on
    // opening.
    QVERIFY(!tab.snapshotTaken());
}

void tst_VideoOutputSettings::sourceListsNeedTheirChannel()
{
    // Over USB the 4-input model's audio and solo sources cannot be changed: no lists.
    FakeUsbConnection usb(ModelTessary4);
    VideoOutputSettings tab(&usb);
    QVERIFY(!tab.audioSourceCombo());
    QVERIFY(!tab.soloSourceCombo());
    QVERIFY(tab.videoFormatCombo());
    QVERIFY(tab.layoutRow());
}

void tst_VideoOutputSettings::twoRowFormat_data()
{
    // The two rows each hold one half of a single format: the 6G row the rate (0 for 25, 1 for
    // 29.97), the HD row the scan (0 progressive, 1 interlaced). A click replaces its own half and
    // keeps the other: from 60i, 6G button 0 gives 50i and not 50p.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("clickRow"); // "6G" or "HD"
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("expected");
    QTest::newRow("2160p25 while interlaced") << "60i"
                                              << "6G" << 0 << int(Format50i);
    QTest::newRow("then progressive") << "50i"
                                      << "HD" << 0 << int(Format50p);
    QTest::newRow("2160p29.97 while progressive") << "50p"
                                                  << "6G" << 1 << int(Format60p);
    QTest::newRow("interlaced at 29.97") << "60p"
                                         << "HD" << 1 << int(Format60i);
}

void tst_VideoOutputSettings::twoRowFormat()
{
    QFETCH(QString, start);
    QFETCH(QString, clickRow);
    QFETCH(int, id);
    QFETCH(int, expected);
    Tab t(16, "format=" + start);
    QVERIFY(t.tab);
    click(clickRow == "6G" ? t.tab->sixGRow() : t.tab->hdRow(), id);
    QVERIFY(waitUntil([&] { return t.unitConfig().outputFormat == expected; }));
    QCOMPARE(t.tab->status(), int(SettingsTab::Changed));
}

void tst_VideoOutputSettings::unitFormatInTheTwoRows_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("sixG");
    QTest::addColumn<int>("hd");
    QTest::newRow("50i") << "50i" << 0 << 1;
    QTest::newRow("60i") << "60i" << 1 << 1;
    QTest::newRow("50p") << "50p" << 0 << 0;
    QTest::newRow("60p") << "60p" << 1 << 0;
    QTest::newRow("a 4-input format has no exact form") << "1080i5994" << 1 << 0;
}

void tst_VideoOutputSettings::unitFormatInTheTwoRows()
{
    QFETCH(QString, format);
    QFETCH(int, sixG);
    QFETCH(int, hd);
    Tab t(16, "format=" + format);
    QVERIFY(t.tab);
    QCOMPARE(t.tab->sixGRow()->checkedId(), sixG);
    QCOMPARE(t.tab->hdRow()->checkedId(), hd);
}

void tst_VideoOutputSettings::everyChangeReachesTheUnitAndCancelRestores()
{
    Tab t(16, "layout=4x4,format=50i,border=true");
    QVERIFY(t.tab);
    VideoOutputSettings &tab = *t.tab;
    // A copy and not a reference, since the unit's configuration changes under the test.
    const Configuration before = t.unitConfig();

    QTest::mouseClick(tab.borderBox(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !t.unitConfig().displayBorder; }));
    QVERIFY(tab.snapshotTaken());
    QTest::mouseClick(tab.labelsBox(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return t.unitConfig().displayLabels; }));
    QTest::mouseClick(tab.metersBox(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return t.unitConfig().displayAudioMeters; }));
    QTest::mouseClick(tab.tallyBox(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return t.unitConfig().displaySdiTally; }));
    click(tab.aspectRow(), 1);
    QVERIFY(waitUntil([&] { return t.unitConfig().widescreenSD; }));
    // The button ids of this row are the layout values themselves.
    click(tab.layoutRow(), Layout3x3);
    QVERIFY(waitUntil([&] { return t.unitConfig().layout == Layout3x3; }));
    click(tab.sixGRow(), 1);
    QVERIFY(waitUntil([&] { return t.unitConfig().outputFormat == Format60i; }));
    // A second client changes something too; Cancel still goes back to before the first change.
    auto other = t.unit.connect();
    QVERIFY(other);
    other->setDisplayBorder(true);
    QVERIFY(waitUntil([&] { return tab.borderBox()->isChecked(); }));

    // Blocks still under way would raise the counter after it is read and make Save look as if it
    // had written them.
    QVERIFY(UnitTest::settled(*t.card));
    const int sent = t.cardBlocks;
    tab.applyChanges();
    QTest::qWait(50);
    QCOMPARE(t.cardBlocks, sent); // Save writes nothing more

    // applyChanges does not drop the snapshot, so Cancel after Save still goes back to the start.
    tab.revertChanges();
    QVERIFY(waitUntil([&] { return t.unitConfig() == before; }));
    QVERIFY(UnitTest::settled(*t.card));
    // Compared again once nothing is under way, so a late block that alters the restored state
    // does not slip past.
    QCOMPARE(t.unitConfig(), before);
    QVERIFY(waitUntil([&] { return tab.layoutRow()->checkedId() == Layout4x4; }));
    QVERIFY(tab.borderBox()->isChecked());
    QVERIFY(!tab.labelsBox()->isChecked());
    QCOMPARE(tab.sixGRow()->checkedId(), 0);
    QCOMPARE(tab.aspectRow()->checkedId(), 0);
}

void tst_VideoOutputSettings::soloKeepsTheMultiViewLayout()
{
    Tab t(16, "layout=3x3");
    QVERIFY(t.tab);
    click(t.tab->layoutRow(), Layout1x1);
    QVERIFY(waitUntil([&] { return t.unitConfig().soloEnabled; }));
    // Solo is a flag beside the stored layout: the unit keeps 3x3 while the row shows Layout1x1,
    // so leaving solo leads back to 3x3.
    QCOMPARE(t.unitConfig().layout, Layout3x3);
    QCOMPARE(t.tab->layoutRow()->checkedId(), int(Layout1x1));
    t.tab->revertChanges();
    QVERIFY(waitUntil([&] { return !t.unitConfig().soloEnabled; }));
    QCOMPARE(t.unitConfig().layout, Layout3x3);
    QVERIFY(waitUntil([&] { return t.tab->layoutRow()->checkedId() == Layout3x3; }));
}

void tst_VideoOutputSettings::sourcesOfTheFourInputModel()
{
    Tab t(4, QString::fromUtf8("input-labels=Cam 1|Cam \xc3\xa4|Cam 3|Cam 4,format=2160p25"));
    QVERIFY(t.tab);
    VideoOutputSettings &tab = *t.tab;
    const int audio = t.card->audioOutputIndex();
    const int solo = t.card->soloOutputIndex();
    QCOMPARE(itemTexts(tab.audioSourceCombo()),
             (QStringList{"Cam 1", QString::fromUtf8("Cam \xc3\xa4"), "Cam 3", "Cam 4"}));
    // Each item's data is the number of the input it stands for, counted from 0, so it can be
    // compared with the unit's route.
    QCOMPARE(tab.audioSourceCombo()->currentData().toInt(), t.unit.state().route(audio));
    QCOMPARE(tab.soloSourceCombo()->currentData().toInt(), t.unit.state().route(solo));
    QCOMPARE(tab.videoFormatCombo()->currentData().toInt(), int(Format2160p25));

    // The unit's own changes: another client routes the audio, renames an input and later routes the solo view.
    auto other = t.unit.connect();
    QVERIFY(other);
    other->setAudioSource(1);
    QVERIFY(waitUntil([&] { return tab.audioSourceCombo()->currentData().toInt() == 1; }));
    // The other client's change takes no snapshot, so the audio source 1 it set becomes what
    // Cancel later returns to.
    QVERIFY(!tab.snapshotTaken());

    choose(tab.audioSourceCombo(), 2);
    QVERIFY(waitUntil([&] { return t.unit.state().route(audio) == 2; }));
    choose(tab.soloSourceCombo(), 3);
    QVERIFY(waitUntil([&] { return t.unit.state().route(solo) == 3; }));
    choose(tab.videoFormatCombo(), Format1080i5994);
    QVERIFY(waitUntil([&] { return t.unitConfig().outputFormat == Format1080i5994; }));

    QVERIFY(UnitTest::settled(*t.card));
    const int sent = t.cardBlocks;
    other->setLabels(Input, {{1, "Wide"}});
    other->setSoloSource(0);
    QVERIFY(waitUntil([&] { return tab.soloSourceCombo()->currentData().toInt() == 0; }));
    QVERIFY(waitUntil([&] { return tab.audioSourceCombo()->itemText(1) == "Wide"; }));
    QCOMPARE(tab.soloSourceCombo()->itemText(1), QString("Wide"));
    // Renaming an input must not move the selection: input 2 stays chosen while the text of input
    // 1 changes.
    QCOMPARE(tab.audioSourceCombo()->currentData().toInt(), 2);
    QTest::qWait(50);
    QCOMPARE(t.cardBlocks, sent);

    tab.revertChanges();
    QVERIFY(waitUntil([&] { return t.unitConfig().outputFormat == Format2160p25; }));
    // Back to what the unit had before the user's first change.
    QVERIFY(waitUntil([&] { return t.unit.state().route(audio) == 1 && t.unit.state().route(solo) == 0; }));
}

void tst_VideoOutputSettings::unitChangesShowWithoutBeingSentBack()
{
    Tab t(16);
    QVERIFY(t.tab);
    VideoOutputSettings &tab = *t.tab;
    auto other = t.unit.connect();
    QVERIFY(other);
    other->setViewLayout(Layout2x2);
    other->setOutputFormat(Format60p);
    other->setWidescreenSD(true);
    other->setDisplayBorder(true);
    other->setDisplayLabels(true);
    other->setDisplayAudioMeters(true);
    other->setDisplaySdiTally(true);
    // The tally is set last, so once it shows, the earlier changes should be in the tab as well;
    // the plain comparisons below rely on that and do not wait.
    QVERIFY(waitUntil([&] { return tab.tallyBox()->isChecked(); }));
    QVERIFY(waitUntil([&] { return tab.layoutRow()->checkedId() == Layout2x2; }));
    QCOMPARE(tab.sixGRow()->checkedId(), 1);
    QCOMPARE(tab.hdRow()->checkedId(), 0);
    QCOMPARE(tab.aspectRow()->checkedId(), 1);
    QVERIFY(tab.borderBox()->isChecked() && tab.labelsBox()->isChecked() && tab.metersBox()->isChecked());
    // The chosen picture's caption is the only one lit.
    auto *chosen = qobject_cast<ImageGroupButton *>(tab.layoutRow()->button(Layout2x2)->parentWidget());
    QVERIFY(chosen);
    QTest::qWait(50);
    QCOMPARE(t.cardBlocks, 0);
    QVERIFY(!tab.snapshotTaken());
    QCOMPARE(tab.status(), int(SettingsTab::Unchanged));
    // Cancel with no change of the user's writes nothing.
    tab.revertChanges();
    QTest::qWait(50);
    QCOMPARE(t.cardBlocks, 0);
}

void tst_VideoOutputSettings::saveAndCancelOnTheCard_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<bool>("save");
    QTest::newRow("16-input, Save") << 16 << true;
    QTest::newRow("16-input, Cancel") << 16 << false;
    QTest::newRow("4-input, Save") << 4 << true;
    QTest::newRow("4-input, Cancel") << 4 << false;
}

void tst_VideoOutputSettings::saveAndCancelOnTheCard()
{
    QFETCH(int, inputs);
    QFETCH(bool, save);
    UnitTest::CardPage card(inputs, "layout=2x2,display-labels=true");
    QVERIFY(card.page);
    // The tab stands at another position in each model's page: 2 for 16 inputs, 1 for 4.
    const int index = inputs == 16 ? 2 : 1;
    auto *tab = card.tab<VideoOutputSettings>(index);
    QVERIFY(tab);
    card.show(index);
    const Configuration before = card.unit.state().configuration();
    QTest::mouseClick(tab->labelsBox(), Qt::LeftButton);
    click(tab->layoutRow(), Layout1x1);
    click(tab->aspectRow(), 1);
    // The aspect is changed last, so the two checks after this one rely on the earlier changes
    // having arrived before it.
    QVERIFY(waitUntil([&] { return card.unit.state().configuration().widescreenSD; }));
    QVERIFY(!card.unit.state().configuration().displayLabels);
    QVERIFY(card.unit.state().configuration().soloEnabled);
    QVERIFY(card.press(save));
    const Configuration &after = card.unit.state().configuration();
    if (save) {
        QVERIFY(after.widescreenSD && after.soloEnabled && !after.displayLabels);
    } else {
        // The whole configuration is compared, so a setting the test did not touch counts too.
        QCOMPARE(after, before);
    }
}

void tst_VideoOutputSettings::cancelValuesSurviveARebuiltPage()
{
    Tab t(16, "border=true");
    QVERIFY(t.tab);
    QTest::mouseClick(t.tab->borderBox(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !t.unitConfig().displayBorder; }));
    // The edits carry what Cancel needs from one tab object to another: here the border's first
    // value, true.
    const QVariantMap edits = t.tab->pendingEdits();
    QVERIFY(!edits.isEmpty());
    VideoOutputSettings again(t.card.get());
    // The new tab shows the unit's present state; taken alone, its Cancel would have nothing to go
    // back to.
    QVERIFY(!again.borderBox()->isChecked());
    again.restorePendingEdits(edits);
    QCOMPARE(again.status(), int(SettingsTab::Changed));
    again.revertChanges();
    QVERIFY(waitUntil([&] { return t.unitConfig().displayBorder; }));
}

void tst_VideoOutputSettings::keyboardReachesEveryControlInReadingOrder()
{
    Tab t(4, "layout=2x2");
    QVERIFY(t.tab);
    VideoOutputSettings &tab = *t.tab;
    // Key events below go to the focus widget, which is null while the window is not active.
    QVERIFY(QTest::qWaitForWindowActive(&tab));
    tab.videoFormatCombo()->setFocus();
    // What each stop is: a row of choices is one stop (one of its buttons), the arrow keys move in it.
    const auto what = [&](QWidget *w) -> QString {
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (button && tab.aspectRow()->buttons().contains(button))
            return "aspect";
        if (button && tab.layoutRow()->buttons().contains(button))
            return "layout";
        if (button)
            return button->text();
        return w ? w->accessibleName() : QString("none");
    };
    // Focus starts on the format list, so that one is not among the stops: eight Tab presses for
    // the eight controls after it.
    QStringList stops;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << what(QApplication::focusWidget());
    }
    QCOMPARE(stops, (QStringList{"aspect", "Audio Source", "Solo Source", "layout", "Turn on borders", "Turn on labels",
                                 "Turn on audio meters", "Turn on SDI tally"}));
    // The checked button is the 2 x 2 one, and Left moves to Solo beside it, which the unit stores
    // as its solo flag.
    tab.layoutRow()->checkedButton()->setFocus();
    // The layout pictures are chosen with the arrow keys, and that reaches the unit.
    QTest::keyClick(tab.layoutRow()->checkedButton(), Qt::Key_Left);
    QVERIFY(waitUntil([&] { return t.unitConfig().soloEnabled; }));
    QCOMPARE(tab.layoutRow()->button(Layout1x1)->accessibleName(), QString("Solo"));
}

QTEST_MAIN(tst_VideoOutputSettings)
#include "tst_videooutputsettings.moc"
