#pragma once
// How the family opens a unit's product card without depending on the widgets
// that draw it: the window layer registers an opener.

class QObject;
class QWidget;
class VisibleTessary;

class TessaryCardOpener {
public:
    // Creates and shows the card; the returned object emits
    // settingsSaved(VisibleDevice*) when the user saved.
    virtual QObject *openProductCard(QWidget *window, VisibleTessary *device) = 0;

protected:
    ~TessaryCardOpener() = default;
};
