#pragma once

#include <QObject>
#include <QString>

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
    // The unit reported its name (after this card's Save, another client's
    // change or the front panel's); the family shows it in the gallery.
    void nameReported(VisibleDevice *device, const QString &name);
};
