/*
 * Puts a unit's card on the window, raises it and returns its handle, or returns null without a
 * window or a unit.
 */
#include "tessaryproductcardopener.h"

#include "tessarycardhandle.h"
#include "tessaryfamily.h"
#include "tessaryproductcard.h"

TessaryCardHandle *TessaryProductCardOpener::openProductCard(QWidget *window, VisibleTessary *device)
{
    if (!window || !device)
        return nullptr;
    auto *card = new TessaryProductCard(device, m_family, window, m_firmwareUpdateFactory);
    card->show();
    card->raise();
    return card->handle();
}
