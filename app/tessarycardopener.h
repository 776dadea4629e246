#pragma once
// How the family opens a unit's product card without depending on the widgets
// that draw it: the window layer registers an opener.

class QWidget;
class TessaryCardHandle;
class VisibleTessary;

class TessaryCardOpener {
public:
    // Creates and shows the card; the returned handle, owned by the card,
    // reports the user's saves.
    virtual TessaryCardHandle *openProductCard(QWidget *window, VisibleTessary *device) = 0;

protected:
    ~TessaryCardOpener() = default;
};
