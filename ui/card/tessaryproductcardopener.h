#pragma once

#include "tessarycardopener.h"

class TessaryFamily;

// Opens a Tessary unit's card over the window; the window registers it with
// its family (TessaryFamily::setCardOpener).
class TessaryProductCardOpener : public TessaryCardOpener {
public:
    explicit TessaryProductCardOpener(TessaryFamily *family) : m_family(family) {}
    virtual ~TessaryProductCardOpener() = default;

    // Shows a TessaryProductCard, which deletes itself when closed, and
    // returns its handle.
    TessaryCardHandle *openProductCard(QWidget *window, VisibleTessary *device) override;

private:
    TessaryFamily *m_family;
};
