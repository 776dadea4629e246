#pragma once

#include <QObject>

class VisibleDevice;

// What the family holds of an opened product card: the card's widgets live in
// the window layer, which forwards the card's saves through this object. It
// is a child of the card and goes with it.
class TessaryCardHandle : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The user saved the unit's settings; the family refreshes the gallery.
    void settingsSaved(VisibleDevice *device);
};
