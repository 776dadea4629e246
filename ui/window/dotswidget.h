#pragma once

#include <QFrame>
#include <QList>
#include <QPixmap>

class DeviceList;
class QLabel;
class FlatImageButton;
class VisibleDevice;

// One dot per unit under the gallery; the selected unit's dot is lit, and
// clicking a dot selects its unit. A rack of more units than fit in a row
// gets "12 of 250" instead, so the dots never widen the window.
class DotsWidget : public QFrame {
    Q_OBJECT
public:
    explicit DotsWidget(DeviceList *list, QWidget *parent = nullptr);

    // More units than this show as a count instead of dots.
    static constexpr int MaxDots = 40;

    const QList<FlatImageButton *> &dots() const { return m_dots; }
    QLabel *countLabel() const { return m_countLabel; }
    FlatImageButton *currentDot() const { return m_currentDot; }

public slots:
    void onDotClicked();
    void onDeviceListChanged(VisibleDevice *device = nullptr);

private:
    void showDotImages();
    void updateDotVisibility();

    DeviceList *m_list;
    QLabel *m_countLabel;
    QPixmap m_dotOff;
    QPixmap m_dotOn;
    QList<FlatImageButton *> m_dots;
    FlatImageButton *m_currentDot = nullptr;
};
