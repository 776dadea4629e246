// The window on a screen too small for its usual size (run with a scale
// factor that leaves the offscreen screen about 500 pixels high, as a
// 1000-pixel-high screen at 2x): it asks for no more than the screen, the
// card's Save and Cancel stay on it, and the keyboard's focus still shows.

#include "cardfixture.h"
#include "cardfooter.h"
#include "cardpushbutton.h"
#include "embeddedfonts.h"
#include "flatimagebutton.h"
#include "palette.h"
#include "viewselectionbar.h"
#include "windowfixture.h"
#include "windowfooter.h"

#include <QScreen>
#include <QtTest>

class tst_WindowAtScale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowAndCardFitTheScreen_data();
    void windowAndCardFitTheScreen();
    void chosenViewButtonShowsKeyboardFocus();
};

void tst_WindowAtScale::initTestCase()
{
    WindowTest::prepareEnvironment();
    Patchora::registerMetaTypes();
    QVERIFY(EmbeddedFonts::registerAll());
    QVERIFY2(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"), "run with QT_SCALE_FACTOR set (ctest does)");
}

void tst_WindowAtScale::windowAndCardFitTheScreen_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("tab");
    QTest::newRow("Tessary 16, Sources") << 16 << 0;
    QTest::newRow("Tessary 16, Configure") << 16 << 3;
    QTest::newRow("Tessary 4, Video Output") << 4 << 1;
}

void tst_WindowAtScale::windowAndCardFitTheScreen()
{
    QFETCH(int, inputs);
    QFETCH(int, tab);
    WindowTest::Window w;
    TessaryProductCardOpener opener(w.family.get());
    w.family->setCardOpener(&opener);
    const QRect screen = w->screen()->availableGeometry();
    QVERIFY2(screen.height() < 680, qPrintable(QString::number(screen.height())));
    // The window: never more than the screen, its frame included.
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY2(w->frameGeometry().height() <= screen.height() && w->frameGeometry().width() <= screen.width(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    QVERIFY(w->minimumHeight() <= w->height());

    auto unit = CardTest::startUnit(inputs);
    w.family->networkDeviceFound(CardTest::recordFor(*unit));
    w->showDevice(w.family->devices().back());
    auto *card = w.window->findChild<TessaryProductCard *>();
    QVERIFY(card);
    QVERIFY(CardTest::waitUntil([&] { return card->settingsPage() && card->settingsPage()->isVisible(); }));
    QTest::mouseClick(card->settingsPage()->tabbedPages()->tabButton(tab), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Save and Cancel lie wholly inside the card body and the window.
    const QRect window = w->rect();
    for (QWidget *button : {static_cast<QWidget *>(card->settingsPage()->footer()->saveButton()),
                            static_cast<QWidget *>(card->settingsPage()->footer()->cancelButton())}) {
        QVERIFY(button->isVisible());
        const QRect inWindow(button->mapTo(w.window.get(), QPoint(0, 0)), button->size());
        QVERIFY2(window.contains(inWindow), qPrintable(QStringLiteral("%1,%2 in %3x%4")
                                                           .arg(inWindow.bottom())
                                                           .arg(inWindow.right())
                                                           .arg(window.width())
                                                           .arg(window.height())));
        const QRect inBody(button->mapTo(card->body(), QPoint(0, 0)), button->size());
        QVERIFY(card->body()->rect().contains(inBody));
    }
    // The settings page is no taller than the room the body leaves it.
    QVERIFY(card->settingsPage()->geometry().bottom() <= card->body()->height());
    delete card;
}

// The chosen view button already shows its bright picture, so the keyboard's
// focus on it shows in orange; at a scale that reads the dense pictures too.
void tst_WindowAtScale::chosenViewButtonShowsKeyboardFocus()
{
    WindowTest::Window w;
    QApplication::setActiveWindow(w.window.get());
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    FlatImageButton *gallery = w->footer()->viewSelectionBar()->galleryButton();
    QVERIFY(gallery->isChecked());
    const auto orangePixels = [gallery] {
        const QImage picture = gallery->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixelColor(x, y) == Palette::Orange ? 1 : 0;
        return count;
    };
    QCOMPARE(orangePixels(), 0);
    gallery->setFocus(Qt::TabFocusReason);
    QVERIFY(gallery->hasFocus());
    QVERIFY(orangePixels() > 0);
}

QTEST_MAIN(tst_WindowAtScale)
#include "tst_windowatscale.moc"
