/*
 * Opens a new product card over the window on each call, or returns null without a window or
 * device.
 */
#include "tessaryproductcardopener.h"

#include "tessaryfamily.h"
#include "tessaryproductcard.h"

QObject *TessaryProductCardOpener::openProductCard(QWidget *window, VisibleTessary *device)
{
    if (!window || !device)
        return nullptr;
    auto *card = new TessaryProductCard(device, m_family, window);
    card->show();
    card->raise();
    return card;
}
