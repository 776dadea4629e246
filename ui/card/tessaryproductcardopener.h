#pragma once

#include "tessarycardopener.h"
#include "tessaryproductcard.h"

class TessaryFamily;

// Opens a Tessary unit's card over the window; the window registers it with
// its family (TessaryFamily::setCardOpener). Every card it opens gets its
// firmware-update factory.
class TessaryProductCardOpener : public TessaryCardOpener {
public:
    explicit TessaryProductCardOpener(
        TessaryFamily *family,
        TessaryProductCard::FirmwareUpdateFactory firmwareUpdateFactory = TessaryProductCard::FirmwareUpdateFactory())
        : m_family(family)
        , m_firmwareUpdateFactory(std::move(firmwareUpdateFactory))
    {
    }
    virtual ~TessaryProductCardOpener() = default;

    // For the cards opened from now on.
    void setFirmwareUpdateFactory(TessaryProductCard::FirmwareUpdateFactory factory)
    {
        m_firmwareUpdateFactory = std::move(factory);
    }

    // Shows a TessaryProductCard, which deletes itself when closed, and
    // returns its handle.
    TessaryCardHandle *openProductCard(QWidget *window, VisibleTessary *device) override;

private:
    TessaryFamily *m_family;
    TessaryProductCard::FirmwareUpdateFactory m_firmwareUpdateFactory;
};
