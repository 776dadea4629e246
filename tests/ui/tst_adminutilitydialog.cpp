#include "adminutilitydialog.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

class tst_AdminUtilityDialog : public QObject {
    Q_OBJECT
private slots:
    void followsWindowResize_data();
    void followsWindowResize();
    void ignoresOtherWidgets();
    void dialogOnAChildFollowsTheWindow();
    void dialogOnAnOffsetCardCoversTheWindow();
};

namespace {
// A panel with fixed content of 200 x 100.
void fillPanel(AdminUtilityDialog &dialog)
{
    auto *content = new QWidget(dialog.frame());
    content->setFixedSize(200, 100);
    auto *layout = new QVBoxLayout(dialog.frame());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    dialog.layoutOverlay();
}
} // namespace

void tst_AdminUtilityDialog::followsWindowResize_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QPoint>("panelPos");
    QTest::newRow("even") << QSize(800, 600) << QPoint(300, 250);
    QTest::newRow("odd halves round down") << QSize(781, 681) << QPoint(290, 290);
    QTest::newRow("smaller than the panel") << QSize(150, 80) << QPoint(-25, -10);
}

void tst_AdminUtilityDialog::followsWindowResize()
{
    QFETCH(QSize, windowSize);
    QFETCH(QPoint, panelPos);
    QWidget window;
    window.resize(400, 300);
    AdminUtilityDialog dialog(&window);
    fillPanel(dialog);
    QCOMPARE(dialog.size(), QSize(400, 300));
    QCOMPARE(dialog.frame()->pos(), QPoint(100, 100));
    QCOMPARE(dialog.objectName(), QStringLiteral("adminUtilityDialogBackground"));
    QCOMPARE(dialog.frame()->objectName(), QStringLiteral("adminUtilityDialogFrame"));

    window.show();
    window.resize(windowSize);
    QTRY_COMPARE(dialog.size(), windowSize);
    QCOMPARE(dialog.frame()->size(), QSize(200, 100));
    QCOMPARE(dialog.frame()->pos(), panelPos);
}

void tst_AdminUtilityDialog::ignoresOtherWidgets()
{
    QWidget window;
    window.resize(400, 300);
    AdminUtilityDialog dialog(&window);
    fillPanel(dialog);
    QWidget other;
    other.installEventFilter(&dialog);
    other.resize(1000, 1000);
    other.show();
    QCoreApplication::processEvents();
    // A resize event sent straight to the filter from a foreign widget changes nothing either.
    QResizeEvent resize(QSize(900, 900), QSize(1000, 1000));
    QVERIFY(!dialog.eventFilter(&other, &resize));
    QCOMPARE(dialog.size(), QSize(400, 300));
    QCOMPARE(dialog.frame()->pos(), QPoint(100, 100));
}

// A dialog whose parent is a child of the window (a card covering it) still
// covers the whole window after a resize of the window.
void tst_AdminUtilityDialog::dialogOnAChildFollowsTheWindow()
{
    QWidget window;
    window.resize(400, 300);
    QWidget card(&window);
    card.resize(400, 300);
    AdminUtilityDialog dialog(&card);
    fillPanel(dialog);
    window.show();
    window.resize(700, 500);
    QTRY_COMPARE(dialog.size(), QSize(700, 500));
    QCOMPARE(dialog.frame()->pos(), QPoint(250, 200));
    // The card resizing on its own is not the window: nothing moves.
    card.resize(100, 100);
    QCoreApplication::processEvents();
    QCOMPARE(dialog.size(), QSize(700, 500));
}

// A card below the window's header, and one put into the window only after
// its dialog was made: the veil still covers the window from its corner.
void tst_AdminUtilityDialog::dialogOnAnOffsetCardCoversTheWindow()
{
    QWidget window;
    window.resize(400, 300);
    QWidget card;
    AdminUtilityDialog dialog(&card);
    fillPanel(dialog);
    card.setParent(&window);
    card.setGeometry(0, 60, 400, 240);
    window.show();
    window.resize(700, 500);
    QTRY_COMPARE(dialog.size(), QSize(700, 500));
    QCOMPARE(dialog.mapTo(&window, QPoint(0, 0)), QPoint(0, 0));
    QCOMPARE(dialog.frame()->pos(), QPoint(250, 200));
}

QTEST_MAIN(tst_AdminUtilityDialog)
#include "tst_adminutilitydialog.moc"
