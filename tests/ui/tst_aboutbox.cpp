/*
 * Checks the fixed look of AboutBox and two ways of closing it: a mouse press on it and the loss
 * of focus to another window. Both have to end as accepted, seen through a spy on
 * QDialog::accepted. The press test runs once per row of its data function, while the focus test
 * needs a platform that activates windows.
 */
#include "aboutbox.h"

#include <QtTest>

class tst_AboutBox : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void closesOnPress_data();
    void closesOnPress();
    void closesWhenAnotherWindowTakesFocus();
};

void tst_AboutBox::layout()
{
    QWidget window;
    AboutBox box(&window);
    box.setYear(QStringLiteral("2017"));
    QCOMPARE(box.size(), QSize(285, 288));
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(box.palette().color(QPalette::Window), QColor(241, 241, 241));
    const QStringList lines = box.copyrightNotice().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.first().contains(QStringLiteral("2017")));
}

void tst_AboutBox::closesOnPress_data()
{
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<int>("button");
    QTest::newRow("on the picture") << QPoint(142, 70) << int(Qt::LeftButton);
    QTest::newRow("on the rule") << QPoint(100, 205) << int(Qt::LeftButton);
    // The box is 285 x 288, so y = 287 is its bottom row of pixels.
    QTest::newRow("corner, right button") << QPoint(1, 287) << int(Qt::RightButton);
}

void tst_AboutBox::closesOnPress()
{
    QFETCH(QPoint, where);
    QFETCH(int, button);
    QWidget window;
    AboutBox box(&window);
    box.setTitle(QStringLiteral("Tessary Setup"));
    box.setVersion(QStringLiteral("2.1.1"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy accepted(&box, &QDialog::accepted);
    // A press with no release: closing must not wait for the button to come up.
    QTest::mousePress(&box, Qt::MouseButton(button), Qt::NoModifier, where);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void tst_AboutBox::closesWhenAnotherWindowTakesFocus()
{
    QWidget window;
    window.resize(300, 300);
    window.show();
    AboutBox box(&window);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    // Made after the box is active, so the count covers what follows the change of focus.
    QSignalSpy accepted(&box, &QDialog::accepted);

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(!box.isVisible());
    QCOMPARE(accepted.count(), 1);
}

QTEST_MAIN(tst_AboutBox)
#include "tst_aboutbox.moc"
