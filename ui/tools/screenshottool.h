#pragma once
// What the parts of tessary-ui-screenshots share: saving one picture into the
// index, and the screens each source file renders.

class QString;
class QWidget;

namespace Screenshots {

// Lets pending layouts, paints and timers run.
void settle();
// Grabs the widget into OUTPUT_DIR/name[SUFFIX].png and lists it in the index under `group`.
void save(QWidget *widget, const QString &group, const QString &name, const QString &caption);

} // namespace Screenshots

// The pages of the product card (cardscreenshots.cpp).
void cardScreenshots();
// The card of a unit attached by USB, when one is (usbcardscreenshots.cpp).
void usbCardScreenshots();
