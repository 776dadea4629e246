#pragma once

#include "companionpixmap.h"

#include <QColor>
#include <QFrame>

class FlatImageButton;
class QLabel;

// A picture choice with an optional caption: dim when not chosen, brighter
// under the pointer, full strength when chosen. The inner button is what a
// button group holds.
class ImageGroupButton : public QFrame {
    Q_OBJECT
public:
    ImageGroupButton(const CompanionPixmap &picture, const QString &caption, bool plain, QWidget *parent = nullptr);
    ImageGroupButton(const CompanionPixmap &picture, bool plain, QWidget *parent = nullptr);

    FlatImageButton *button() const { return m_button; }
    QLabel *captionLabel() const { return m_caption; }

    static QColor selectedColour();
    static QColor unselectedColour();
    static QColor disabledColour();

public slots:
    void onToggled(bool checked);

private:
    void colourCaption(bool selected);

    FlatImageButton *m_button;
    QLabel *m_caption = nullptr;
    bool m_plain;
};
