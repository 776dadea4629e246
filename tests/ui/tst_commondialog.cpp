/*
 * Tests the dialog that shows texts, buttons, a progress bar or a busy animation over a window.
 * The tests call its mode methods and then compare which parts are left unhidden, written as a
 * short string of letters by one helper, while another helper turns the mode names in the data
 * rows into calls. Separate tests cover the geometry, the switch between known and unknown
 * progress, and the signals sent by the buttons. Each test builds its own window and dialog, so no
 * state passes from one row to the next.
 */
#include "busybutton.h"
#include "cardpushbutton.h"
#include "commondialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

namespace {

// Letters of the parts that are not hidden: t title, m message, s single line,
// % percent, n no, y yes, c close, p progress bar, b busy animation.
QString shownParts(const CommonDialog &dialog)
{
    QString parts;
    // The order of this list fixes the order of the letters in the result, so the expected strings
    // must follow it: title, message, single line, percent and bar give "tms%p".
    const QList<QPair<QChar, QWidget *>> all{
        {'t', dialog.titleLabel()},   {'m', dialog.messageLabel()}, {'s', dialog.singleLineLabel()},
        {'%', dialog.percentLabel()}, {'n', dialog.noButton()},     {'y', dialog.yesButton()},
        {'c', dialog.closeButton()},  {'p', dialog.progressBar()},  {'b', dialog.busyButton()}};
    for (const auto &part : all) {
        // isHidden() looks at the part's own state. isVisible() would be false for every part
        // while the window is not shown, as in construction().
        if (!part.second->isHidden())
            parts += part.first;
    }
    return parts;
}

// QFAIL records the failure and returns from this helper only, which is why the helper returns
// void. The caller's loop goes on, but the row is already marked as failed.
void runMode(CommonDialog &dialog, const QString &mode)
{
    if (mode == "titleAndMessage")
        dialog.setTitleAndMessage("Title", "Message");
    else if (mode == "singleMessage")
        dialog.setSingleMessage("Single");
    else if (mode == "yesNo")
        dialog.showYesNo("Not now", "Update");
    else if (mode == "close")
        dialog.showClose("Done");
    else if (mode == "progress")
        dialog.showProgress();
    else if (mode == "busy")
        dialog.showBusy();
    else
        QFAIL(qPrintable("unknown mode " + mode));
}

} // namespace

class tst_CommonDialog : public QObject {
    Q_OBJECT
private slots:
    void construction();
    void modes_data();
    void modes();
    void setProgress_data();
    void setProgress();
    void secondUnknownProgressChangesNothing();
    void buttonsEmitTheirSignals();
};

void tst_CommonDialog::construction()
{
    QWidget window;
    window.resize(780, 680);
    CommonDialog dialog(&window);
    // The frame has a fixed size and is centred in the window: (780 - 480) / 2 = 150 across and
    // (680 - 180) / 2 = 250 down.
    QCOMPARE(dialog.frame()->size(), QSize(480, 180));
    QCOMPARE(dialog.frame()->pos(), QPoint(150, 250));
    QCOMPARE(dialog.size(), QSize(780, 680));
    // Before a mode is chosen, only the busy animation is hidden.
    QCOMPARE(shownParts(dialog), QStringLiteral("tms%nycp"));
    QCOMPARE(dialog.noButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog.yesButton()->text(), QStringLiteral("Accept"));
    QCOMPARE(dialog.closeButton()->text(), QStringLiteral("Close"));
    QCOMPARE(dialog.noButton()->pos(), QPoint(116, 116));
    QCOMPARE(dialog.yesButton()->pos(), QPoint(250, 116));
    // Close sits midway between the other two buttons, as (116 + 250) / 2 = 183.
    QCOMPARE(dialog.closeButton()->pos(), QPoint(183, 116));
    // The bar leaves 60 pixels on both sides of the 480 pixel frame: 60 + 360 + 60.
    QCOMPARE(dialog.progressBar()->geometry(), QRect(60, 114, 360, 3));
    QCOMPARE(dialog.busyButton()->pos(), QPoint((480 - dialog.busyButton()->width()) / 2, 125));
    QVERIFY(!dialog.busyButton()->isBusy());
    QVERIFY(!dialog.isIndeterminate());
}

void tst_CommonDialog::modes_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("animating");
    // A text mode changes only the text parts. Starting from "tms%nycp", this one drops the "s"
    // and leaves the percent, buttons and bar as they were.
    QTest::newRow("title and message") << QStringList{"titleAndMessage"} << "tm%nycp" << false;
    QTest::newRow("single message") << QStringList{"singleMessage"} << "s%nycp" << false;
    QTest::newRow("yes/no") << QStringList{"yesNo"} << "tmsny" << false;
    QTest::newRow("close") << QStringList{"close"} << "tmsc" << false;
    QTest::newRow("progress") << QStringList{"progress"} << "tms%p" << false;
    QTest::newRow("busy") << QStringList{"busy"} << "tmsb" << true;
    // Rows with several modes check that a later mode undoes the earlier one, including stopping
    // the animation and not just hiding it.
    QTest::newRow("busy then close stops and hides the animation") << QStringList{"busy", "close"} << "tmsc" << false;
    QTest::newRow("busy then progress") << QStringList{"busy", "progress"} << "tms%p" << false;
    QTest::newRow("busy then yes/no") << QStringList{"busy", "yesNo"} << "tmsny" << false;
    // The single message leaves only "s" of the texts, close leaves only "c" of the rest, and the
    // last call swaps "s" for "tm" without touching the button, which gives "tmc".
    QTest::newRow("texts and buttons are independent")
        << QStringList{"singleMessage", "close", "titleAndMessage"} << "tmc" << false;
    QTest::newRow("progress then busy") << QStringList{"progress", "busy"} << "tmsb" << true;
}

void tst_CommonDialog::modes()
{
    QFETCH(QStringList, modes);
    QFETCH(QString, shown);
    QFETCH(bool, animating);
    QWidget window;
    window.resize(600, 400);
    CommonDialog dialog(&window);
    window.show();
    for (const QString &mode : modes)
        runMode(dialog, mode);
    QCOMPARE(shownParts(dialog), shown);
    QCOMPARE(dialog.busyButton()->isAnimating(), animating);
    QCOMPARE(dialog.busyButton()->isBusy(), animating);
}

void tst_CommonDialog::setProgress_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<bool>("indeterminate");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("percentText");
    QTest::newRow("40") << QList<int>{40} << false << 100 << 40 << "40%";
    QTest::newRow("0") << QList<int>{0} << false << 100 << 0 << "0%";
    QTest::newRow("100") << QList<int>{100} << false << 100 << 100 << "100%";
    // Any negative step means unknown progress. The maximum of 0 gives the bar the range 0 to 0,
    // which QProgressBar draws as a moving busy indicator. The value column is only a filler in
    // these rows, as the test does not compare it.
    QTest::newRow("-1") << QList<int>{-1} << true << 0 << 0 << "...";
    QTest::newRow("-5 is unknown too") << QList<int>{-5} << true << 0 << 0 << "...";
    QTest::newRow("-1 twice") << QList<int>{-1, -1} << true << 0 << 0 << "...";
    // A known step after an unknown one must bring back the maximum of 100 as well as the value,
    // or the bar would stay in its busy state.
    QTest::newRow("-1 twice, then 40") << QList<int>{-1, -1, 40} << false << 100 << 40 << "40%";
    QTest::newRow("-1 then 0") << QList<int>{-1, 0} << false << 100 << 0 << "0%";
    QTest::newRow("30 then -1") << QList<int>{30, -1} << true << 0 << 0 << "...";
    QTest::newRow("10, 20, 30") << QList<int>{10, 20, 30} << false << 100 << 30 << "30%";
}

void tst_CommonDialog::setProgress()
{
    QFETCH(QList<int>, steps);
    QFETCH(bool, indeterminate);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, percentText);
    QWidget window;
    CommonDialog dialog(&window);
    dialog.showProgress();
    for (int step : steps)
        dialog.setProgress(step);
    QCOMPARE(dialog.isIndeterminate(), indeterminate);
    QCOMPARE(dialog.progressBar()->minimum(), 0);
    QCOMPARE(dialog.progressBar()->maximum(), maximum);
    // With the range 0 to 0 there is no meaningful value to compare.
    if (!indeterminate)
        QCOMPARE(dialog.progressBar()->value(), value);
    QCOMPARE(dialog.percentLabel()->text(), percentText);
}

void tst_CommonDialog::secondUnknownProgressChangesNothing()
{
    QWidget window;
    CommonDialog dialog(&window);
    dialog.setProgress(-1);
    // The label and the range get values that setProgress() does not produce for -1 ("..." and 0).
    // If the second call wrote either of them again, the marker or the 7 would be gone.
    dialog.percentLabel()->setText(QStringLiteral("marker"));
    dialog.progressBar()->setRange(0, 7);
    dialog.setProgress(-1);
    QCOMPARE(dialog.percentLabel()->text(), QStringLiteral("marker"));
    QCOMPARE(dialog.progressBar()->maximum(), 7);
}

void tst_CommonDialog::buttonsEmitTheirSignals()
{
    QWidget window;
    window.resize(600, 400);
    CommonDialog dialog(&window);
    // The spies are connected before any click and count over the whole test, so the later counts
    // include the earlier clicks.
    QSignalSpy yes(&dialog, &CommonDialog::yesClicked);
    QSignalSpy no(&dialog, &CommonDialog::noClicked);
    QSignalSpy close(&dialog, &CommonDialog::closeClicked);
    window.show();
    // The mode is chosen first so that the buttons about to be clicked are showing.
    dialog.showYesNo("No", "Yes");
    QTest::mouseClick(dialog.yesButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.noButton(), Qt::LeftButton);
    QCOMPARE(yes.count(), 1);
    QCOMPARE(no.count(), 1);
    QCOMPARE(close.count(), 0);
    dialog.showClose("Close");
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    dialog.showBusy();
    QTest::mouseClick(dialog.busyButton(), Qt::LeftButton);
    // One close signal comes from the Close button and the other from the busy animation, which
    // acts as a close button when clicked.
    QCOMPARE(close.count(), 2);
    QCOMPARE(yes.count(), 1);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(tst_CommonDialog)
#include "tst_commondialog.moc"
