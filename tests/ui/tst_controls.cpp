/*
 * Renders small widgets into images and reads single pixels, sends them hand-made events, and
 * compares the state they report. Pictures filled with one colour each make the colour of a pixel
 * tell which picture a button painted. Slots ending in _data fill a table, and Qt Test runs the
 * slot of the same name once for each row, which fetches its columns by name. The fonts are
 * registered once before the first test, while the widgets are built anew in each run. Tests that
 * need keyboard focus wait for their window to become active first, because a widget in an
 * inactive window does not get it.
 */
#include "busybutton.h"
#include "companionpixmap.h"
#include "elidedlabel.h"
#include "embeddedfonts.h"
#include "flatimagebutton.h"
#include "fontstyle.h"
#include "imagegroupbutton.h"
#include "nonemptyvalidator.h"
#include "palette.h"
#include "pixmaps.h"
#include "settingscombobox.h"
#include "settingslineedit.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A new QPixmap has undefined content until it is filled, so the fill is what makes the pixel
// checks repeatable. The default of 10 pixels puts the probe at (5, 5) well inside the picture.
QPixmap solid(const QColor &colour, int size = 10)
{
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    return pixmap;
}

// grab() runs the widget's paint code into a pixmap even when the widget was not shown, so callers
// need no window. The coordinates count pixels of the grabbed image, which match widget
// coordinates at a pixel ratio of 1.
QColor pixelAt(QWidget &widget, int x, int y)
{
    return widget.grab().toImage().pixelColor(x, y);
}

} // namespace

class tst_Controls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void flatImageButtonPaintOrder_data();
    void flatImageButtonPaintOrder();
    void flatImageButtonHoverUnderlay();
    void flatImageButtonKeyboardFocusShows_data();
    void flatImageButtonKeyboardFocusShows();
    void flatImageButtonSizeFollowsPixelRatio();
    void busyButtonFramesWrap();
    void busyButtonRunsOnlyWhileBusyAndVisible();
    void comboBoxWheelScrollsTheForm();
    void elidedLabel_data();
    void elidedLabel();
    void lineEditStatusIcon_data();
    void lineEditStatusIcon();
    void fadedPictureKeepsItsCompanion();
    void imageGroupButtonCaption_data();
    void imageGroupButtonCaption();
};

// The elided label test takes its font from fontForStyle(), so the faces have to be registered
// before it runs.
void tst_Controls::initTestCase()
{
    EmbeddedFonts::registerAll();
}

void tst_Controls::flatImageButtonPaintOrder_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("withDisabledPicture");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("hoverSuppressed");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QColor>("expected");
    // These are the colours that the test below gives to the pictures; each state has its own, so
    // no two states can be mistaken for one another.
    const QColor normal(Qt::red), disabled(Qt::gray), hover(Qt::green), pressed(Qt::blue), checked(Qt::yellow);
    QTest::newRow("normal") << true << true << false << false << false << false << normal;
    // Hover, down and checked are set as well, to show that the disabled picture wins over the
    // three of them together.
    QTest::newRow("disabled picture") << false << true << true << false << true << true << disabled;
    QTest::newRow("disabled without its picture shows normal")
        << false << false << false << false << false << false << normal;
    // With a disabled picture set but the button enabled, that picture must stay out of use.
    QTest::newRow("hover") << true << true << true << false << false << false << hover;
    QTest::newRow("checked") << true << true << false << false << false << true << checked;
    QTest::newRow("hover beats checked") << true << true << true << false << false << true << hover;
    QTest::newRow("pressed beats hover and checked") << true << true << true << false << true << true << pressed;
    QTest::newRow("hover waits after a window switch") << true << true << true << true << false << true << checked;
}

// Puts a button into the state of the row, then checks both what it reports and what it paints.
// The optional pictures are set before the state, and only the disabled one can be absent.
void tst_Controls::flatImageButtonPaintOrder()
{
    QFETCH(bool, enabled);
    QFETCH(bool, withDisabledPicture);
    QFETCH(bool, hovered);
    QFETCH(bool, hoverSuppressed);
    QFETCH(bool, down);
    QFETCH(bool, checked);
    QFETCH(QColor, expected);
    FlatImageButton button(solid(Qt::red));
    if (withDisabledPicture)
        button.setDisabledPixmap(solid(Qt::gray));
    button.setHoverPixmap(solid(Qt::green));
    button.setPressedPixmap(solid(Qt::blue));
    button.setCheckedPixmap(solid(Qt::yellow));
    button.setCheckable(true);
    button.setChecked(checked);
    button.setDown(down);
    button.setEnabled(enabled);
    // No real pointer is involved: the Enter event and the attribute together give the button what
    // it would see with the mouse over it.
    if (hovered) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&button, &enter);
        button.setAttribute(Qt::WA_UnderMouse, true);
    }
    // Comes after the Enter event, as when a window is activated with the pointer already resting
    // on the button. The under-mouse attribute stays set, so the button itself has to hold the
    // hover back.
    if (hoverSuppressed) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&button, &activate);
    }
    // In the last row this is true && !true, so false, and the checked picture shows. In the
    // "disabled picture" row it is true, yet the disabled picture is painted: the hover state and
    // the painted picture are separate questions.
    QCOMPARE(button.isHovered(), hovered && !hoverSuppressed);
    QCOMPARE(pixelAt(button, 5, 5), expected);
}

// The underlay lies beneath the normal picture, so it can be seen only where that picture is
// transparent, and only while the pointer is over the button.
void tst_Controls::flatImageButtonHoverUnderlay()
{
    QPixmap leftHalf(10, 10);
    leftHalf.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the button; a pixmap
        // should not be copied or drawn while a painter is still active on it.
        QPainter painter(&leftHalf);
        painter.fillRect(0, 0, 5, 10, Qt::red);
    }
    FlatImageButton button(leftHalf);
    button.setHoverUnderlayPixmap(solid(Qt::cyan));
    // x = 8 lies in the transparent half (5 to 9), where nothing of the underlay may show before
    // the hover.
    QVERIFY(pixelAt(button, 8, 5) != QColor(Qt::cyan));
    button.setAttribute(Qt::WA_UnderMouse, true);
    QCOMPARE(pixelAt(button, 8, 5), QColor(Qt::cyan));
    // x = 2 lies in the red half (0 to 4), which must still cover the underlay during the hover.
    QCOMPARE(pixelAt(button, 2, 5), QColor(Qt::red));
}

void tst_Controls::flatImageButtonKeyboardFocusShows_data()
{
    QTest::addColumn<bool>("chosenLooksLikeHover");
    // The colour expected at (10, 10), the middle of the 20-pixel picture, once the button has
    // focus.
    QTest::addColumn<QColor>("corner");
    // Focus shows as the hover picture where that differs...
    QTest::newRow("hover picture differs") << false << QColor(Qt::green);
    // ...and as the picture in orange where the chosen button already shows it (the view bar's buttons).
    QTest::newRow("chosen picture is the hover one") << true << QColor(Palette::Orange);
}

// Takes a picture of the checked button without focus as the baseline, then gives it focus by Tab
// and later by mouse: the first must change the picture, the second must not.
void tst_Controls::flatImageButtonKeyboardFocusShows()
{
    QFETCH(bool, chosenLooksLikeHover);
    QFETCH(QColor, corner);
    QWidget window;
    // A second control that can take the focus and precedes the button in the focus chain. If
    // activating the window hands focus to its first control, it goes here, and the baseline
    // picture still shows an unfocused button.
    auto *other = new QLabel(QStringLiteral("x"), &window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto *button = new FlatImageButton(solid(Qt::red, 20), &window);
    button->move(30, 0);
    // One picture for both, as a resource picture read twice is (the pixmap cache).
    const QPixmap bright = solid(Qt::green, 20);
    // Copies of one QPixmap share their data and cache key, while two pixmaps filled with the same
    // colour would have different keys. Passing the same object twice is what makes the hover and
    // checked pictures one picture.
    button->setHoverPixmap(bright);
    button->setCheckedPixmap(chosenLooksLikeHover ? bright : solid(Qt::yellow, 20));
    button->setCheckable(true);
    button->setChecked(true);
    button->setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    // Without an active window hasFocus() would stay false and the checks below would time out.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QImage unfocused = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    const QImage focused = button->grab().toImage();
    QVERIFY(focused != unfocused);
    const QColor seen = focused.pixelColor(10, 10);
    // Allows a difference of up to 39 per channel. For green (0, 255, 0) a red value of 39 passes,
    // but the yellow checked picture (255, 255, 0) fails on red, so the first row cannot pass with
    // the focus left unshown.
    QVERIFY2(qAbs(seen.red() - corner.red()) < 40 && qAbs(seen.green() - corner.green()) < 40
                 && qAbs(seen.blue() - corner.blue()) < 40,
             qPrintable(seen.name()));
    // Return and Enter press it, as Space does.
    QSignalSpy clicked(button, &FlatImageButton::clicked);
    QTest::keyClick(button, Qt::Key_Return);
    // The keypad's Enter arrives with KeypadModifier, unlike Return, so the button must not insist
    // on a key without modifiers.
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 3);
    // Three presses take the button from checked to unchecked, checked and unchecked again; the
    // baseline was taken checked.
    button->setChecked(true); // each press toggled it
    // Focus from a click shows nothing extra.
    button->clearFocus();
    // The focus is dropped before this because setFocus() on a widget that already has it delivers
    // no new event, and the reason would still be Tab.
    button->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(button->hasFocus());
    QCOMPARE(button->grab().toImage(), unfocused);
}

void tst_Controls::flatImageButtonSizeFollowsPixelRatio()
{
    QPixmap dense = solid(Qt::red, 40);
    dense.setDevicePixelRatio(2.0);
    FlatImageButton button(dense);
    QCOMPARE(button.size(), QSize(20, 20));
    // Replacing the picture resizes the button too, here from 20 down to 10.
    button.setNormalPixmap(QStringLiteral(":/Dot_On"));
    QCOMPARE(button.size(), QSize(10, 10));
    // A resource that does not exist leaves a null picture and an empty button, without an error.
    FlatImageButton missing(QStringLiteral(":/NoSuchPicture"));
    QCOMPARE(missing.size(), QSize(0, 0));
    QVERIFY(missing.normalPixmap().isNull());
}

// Steps the animation by hand, so no timing is involved. After 12 calls picture 12 shows and the
// counter is back at 0; the 13th call shows picture 1 and leaves it at 1. The counter is thus the
// zero-based index of the picture that the next call will show.
void tst_Controls::busyButtonFramesWrap()
{
    BusyButton busy;
    const QImage first = Pixmaps::load(QStringLiteral(":/Busy_Frame_1")).toImage();
    const QImage twelfth = Pixmaps::load(QStringLiteral(":/Busy_Frame_12")).toImage();
    QCOMPARE(busy.normalPixmap().toImage(), first);
    for (int i = 0; i < 12; ++i)
        busy.updatePixmap();
    QCOMPARE(busy.normalPixmap().toImage(), twelfth);
    QCOMPARE(busy.frame(), 0);
    busy.updatePixmap();
    QCOMPARE(busy.normalPixmap().toImage(), first);
    QCOMPARE(busy.frame(), 1);
}

// The animation needs both conditions: busy while hidden does not run, and visible runs only until
// busy is cleared.
void tst_Controls::busyButtonRunsOnlyWhileBusyAndVisible()
{
    QWidget window;
    auto *busy = new BusyButton(&window);
    busy->setBusy(true);
    QVERIFY(!busy->isAnimating()); // hidden: nothing runs yet
    window.show();
    QVERIFY(busy->isAnimating());
    // The wait processes events, which lets the frames advance; two steps prove that it runs
    // repeatedly and not just once.
    QTRY_VERIFY(busy->frame() >= 2);
    window.hide();
    QVERIFY(!busy->isAnimating());
    // The counter had reached at least 2, so a restart from 0 after showing the window again would
    // be noticed.
    const int stoppedAt = busy->frame();
    window.show();
    QVERIFY(busy->isAnimating());
    QCOMPARE(busy->frame(), stoppedAt); // resumes where it stopped
    busy->setBusy(false);
    QVERIFY(!busy->isAnimating());
}

// Sends the same wheel step twice, first to an unfocused box and then to a focused one, and
// expects only the second to change the selection.
void tst_Controls::comboBoxWheelScrollsTheForm()
{
    QWidget form;
    auto *combo = new SettingsComboBox(&form, 150);
    combo->addItems({"One", "Two", "Three"});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Reached by Tab; the wheel does not take the focus (no WheelFocus).
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
    // The width is the one given to the constructor; the height of 27 comes from the control
    // itself.
    QCOMPARE(combo->size(), QSize(150, 27));

    // Unfocused: the event is left unhandled, so it goes on to the form.
    combo->clearFocus(); // the only control of the form may have taken the focus
    const QPoint at(20, 10);
    // An angle delta of -120 is one notch of an ordinary wheel, turned down.
    QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Set to accepted beforehand, so that finding it unaccepted afterwards means it was refused.
    // sendEvent() passes a refused wheel event on to the form, which as a plain QWidget refuses it
    // as well.
    wheel.accept();
    QApplication::sendEvent(combo, &wheel);
    QVERIFY(!wheel.isAccepted());
    QCOMPARE(combo->currentIndex(), 0);

    // With keyboard focus the wheel changes the selection as usual.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    combo->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(combo->hasFocus());
    QWheelEvent focused(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &focused);
    QVERIFY(focused.isAccepted());
    // One notch down moves from "One" (0) to "Two" (1).
    QCOMPARE(combo->currentIndex(), 1);
}

void tst_Controls::elidedLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("elided");
    QTest::newRow("fits") << "Rack 1" << false;
    QTest::newRow("too long") << "A very long unit name that cannot possibly fit in the label" << true;
}

// Uses a plain QLabel as the reference: with font, palette and size made equal, a difference in
// the image can only come from the eliding.
void tst_Controls::elidedLabel()
{
    QFETCH(QString, text);
    QFETCH(bool, elided);
    ElidedLabel label(text, fontForStyle(Regular15), Palette::Grey71);
    label.setFixedSize(120, 24);
    QCOMPARE(label.isElided(), elided);
    // The disabled colour is checked because a palette could otherwise grey the text differently
    // while the label is disabled.
    QCOMPARE(label.palette().color(QPalette::Disabled, QPalette::WindowText), Palette::Grey71);
    // Painting it matches a plain label exactly when it fits.
    QLabel plain(text);
    plain.setFont(label.font());
    plain.setPalette(label.palette());
    plain.setFixedSize(120, 24);
    // Works in both directions: short text must give identical images, and elided text must give
    // different ones.
    QCOMPARE(label.grab().toImage() == plain.grab().toImage(), !elided);
}

void tst_Controls::lineEditStatusIcon_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("iconEnabled");
    QTest::addColumn<int>("mode");
    // The modes travel through the table as int, which needs no meta type declared for the enum.
    const int none = int(SettingsLineEdit::StatusMode::None);
    const int ok = int(SettingsLineEdit::StatusMode::Ok);
    const int alert = int(SettingsLineEdit::StatusMode::Alert);
    QTest::newRow("empty, focused: alert") << "" << true << true << alert;
    QTest::newRow("empty, not focused: still alert") << "" << false << true << alert;
    QTest::newRow("text, focused: ok") << "Rack" << true << true << ok;
    QTest::newRow("text, not focused: none") << "Rack" << false << true << none;
    QTest::newRow("icon off: none even when invalid") << "" << true << false << none;
}

// Focuses one of two edits, sets the text, and checks the reported mode against the icon that is
// really visible.
void tst_Controls::lineEditStatusIcon()
{
    QFETCH(QString, text);
    QFETCH(bool, focused);
    QFETCH(bool, iconEnabled);
    QFETCH(int, mode);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new SettingsLineEdit(&window);
    auto *other = new SettingsLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    // setValidator() does not take ownership, so one shared validator can serve several edits.
    edit->setValidator(NonEmptyValidator::shared());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    (focused ? edit : other)->setFocus();
    QTRY_VERIFY((focused ? edit : other)->hasFocus());
    edit->setStatusIconEnabled(iconEnabled);
    // A new edit is already empty, so setting "" directly would change nothing and signal nothing.
    // Going through "x" makes the last setText() a real change in each row.
    edit->setText(QStringLiteral("x"));
    edit->setText(text);
    QCOMPARE(int(edit->statusMode()), mode);
    QLabel *icon = edit->findChild<QLabel *>();
    QVERIFY(icon);
    // The mode None and a hidden icon must go together; the other modes need a visible one.
    QCOMPARE(icon->isVisible(), mode != int(SettingsLineEdit::StatusMode::None));
    if (icon->isVisible())
        QCOMPARE(icon->pos(), QPoint(edit->width() - 24, 7));

    // Leaving the edit hides the icon only for acceptable text.
    if (focused) {
        // An empty edit keeps its alert after losing focus, "Rack" loses its ok icon, and a
        // disabled icon stays hidden whatever the text.
        other->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(icon->isVisible(), iconEnabled && text.isEmpty());
    }
}

// A CompanionPixmap carries a normal picture and one at double resolution, and fading must treat
// the two alike.
void tst_Controls::fadedPictureKeepsItsCompanion()
{
    const CompanionPixmap picture = CompanionPixmap::fromResource(QStringLiteral(":/View_2x2"));
    QVERIFY(!picture.isNull());
    QVERIFY(!picture.getPixmap2x().isNull());
    QCOMPARE(picture.getPixmap2x().devicePixelRatio(), 2.0);
    // QPixmap::size() counts device pixels and ignores the ratio, so a 40 x 30 picture would need
    // an 80 x 60 companion.
    QCOMPARE(picture.getPixmap2x().size(), picture.pixmap().size() * 2);

    const CompanionPixmap faded = picture.faded(0.3);
    QCOMPARE(faded.pixmap().size(), picture.pixmap().size());
    QCOMPARE(faded.getPixmap2x().size(), picture.getPixmap2x().size());
    QCOMPARE(faded.getPixmap2x().devicePixelRatio(), 2.0);
    // A fully opaque pixel of the source keeps about 30 % of its alpha, in both.
    const QPoint centre(10, 10);
    QCOMPARE(picture.pixmap().toImage().pixelColor(centre).alpha(), 255);
    // 255 x 0.3 is 76.5, so 77 is expected; the margin of 2 allows for rounding in the blending.
    QVERIFY(qAbs(faded.pixmap().toImage().pixelColor(centre).alpha() - 77) <= 2);
    // (20, 20) in the double-size picture is the same spot as (10, 10) in the normal one.
    QVERIFY(qAbs(faded.getPixmap2x().toImage().pixelColor(centre * 2).alpha() - 77) <= 2);
    // Without companion, none is made up.
    QVERIFY(CompanionPixmap(solid(Qt::red)).faded(0.5).getPixmap2x().isNull());
}

void tst_Controls::imageGroupButtonCaption_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QColor>("caption");
    // The alpha of the normal picture at an opaque pixel: 77 is 30 % of 255, and 255 is an unfaded
    // picture.
    QTest::addColumn<int>("normalAlpha");
    const QColor selected = Palette::Grey94;
    const QColor unselected = Palette::withAlpha(Palette::Grey94, 127);
    QTest::newRow("unchecked: dim picture, faint caption") << false << false << unselected << 77;
    // Checking changes only the caption here; the normal picture stays dim, as the 77 shows.
    QTest::newRow("checked: full caption") << false << true << selected << 77;
    QTest::newRow("plain: full picture and caption") << true << false << selected << 255;
    QTest::newRow("plain, checked") << true << true << selected << 255;
}

// Checks the button after construction, so the caption must follow the change and not just the
// initial state.
void tst_Controls::imageGroupButtonCaption()
{
    QFETCH(bool, plain);
    QFETCH(bool, checked);
    QFETCH(QColor, caption);
    QFETCH(int, normalAlpha);
    ImageGroupButton choice(CompanionPixmap::fromResource(QStringLiteral(":/View_1x1")), QStringLiteral("Solo"), plain);
    choice.button()->setChecked(checked);
    QVERIFY(choice.captionLabel());
    QCOMPARE(choice.captionLabel()->palette().color(QPalette::Active, QPalette::WindowText), caption);
    // The disabled colour is the same in all four rows, whether plain, checked or neither.
    QCOMPARE(choice.captionLabel()->palette().color(QPalette::Disabled, QPalette::WindowText),
             Palette::withAlpha(Palette::Grey71, 100));
    QVERIFY(qAbs(choice.button()->normalPixmap().toImage().pixelColor(10, 10).alpha() - normalAlpha) <= 2);
    QCOMPARE(choice.button()->size(), QSize(80, 50));
    // Capping the size at the layout's own hint keeps a surrounding layout from stretching the
    // group.
    QCOMPARE(choice.maximumSize(), choice.layout()->sizeHint());
}

// Creates the QApplication that widgets need. The moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_Controls)
#include "tst_controls.moc"
