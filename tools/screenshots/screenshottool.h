#pragma once
// What the screenshot tool offers the renderers of the screens beside it.

#include <QString>

class QWidget;
class TessaryProductCard;

namespace Screenshots {

// Grabs the widget into OUTPUT_DIR/<name><suffix>.png and lists it under the group.
void save(QWidget *widget, const QString &group, const QString &name, const QString &caption);
// Lets layouts, style sheets and deferred start-ups run.
void settle();
// Brings the card's "Configure" tab to the front, wherever the model puts it.
void showConfigureTab(TessaryProductCard *card);

} // namespace Screenshots

// The pages of the product card (cardscreenshots.cpp).
void cardScreenshots();
// The main window in each of its states (windowscreenshots.cpp).
void windowScreenshots();
// The card's Sources, Views and Video Output tabs (tabsscreenshots.cpp).
void tabsScreenshots();
// The firmware update's dialog in each state (updatescreenshots.cpp).
void updateScreenshots();
// Several units at once: the Units menu, the dry run, the results panel (racksscreenshots.cpp).
void racksScreenshots();
// The card of a unit attached by USB, when one is (usbcardscreenshots.cpp).
void usbCardScreenshots();
