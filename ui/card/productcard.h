#pragma once

#include "productcardbase.h"

class CardHeader;
class QStackedWidget;
class VisibleDevice;

// A product card: the header of one unit over a stack of pages (status pages
// and the settings page), which the card of each kind of unit fills.
class ProductCard : public ProductCardBase {
    Q_OBJECT
public:
    ProductCard(VisibleDevice *device, QWidget *parent);

    CardHeader *header() const { return m_header; }
    QStackedWidget *pageStack() const { return m_pages; }

public slots:
    void onShowProductEasterEgg();

protected:
    virtual void showProductEasterEgg();
    // Keeps Tab and Shift+Tab among the card's own controls, away from the window under it.
    bool focusNextPrevChild(bool next) override;

private:
    CardHeader *m_header;
    QStackedWidget *m_pages;
};
