#pragma once

#include <QFrame>

class DeviceList;
class DotsWidget;
class FooterLeftRegion;
class ViewSelectionBar;
class VisibleDevice;

// The dark strip under the pages: menu button, page dots and, when the
// window has a list view, the choice between gallery and list.
class WindowFooter : public QFrame {
    Q_OBJECT
public:
    WindowFooter(DeviceList *list, bool hasListView, QWidget *parent = nullptr);

    FooterLeftRegion *leftRegion() const { return m_leftRegion; }
    DotsWidget *dotsWidget() const { return m_dots; }
    ViewSelectionBar *viewSelectionBar() const { return m_bar; }

signals:
    void menuButtonClicked();
    void easterEggClicked();
    void galleryViewSelected();
    void listViewSelected();

public slots:
    void onDeviceListChanged(VisibleDevice *device = nullptr);

private:
    FooterLeftRegion *m_leftRegion;
    DotsWidget *m_dots;
    ViewSelectionBar *m_bar = nullptr;
    DeviceList *m_list;
};
