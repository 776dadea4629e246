/*
 * Lays out the footer in one row: the left region, the dots between two stretches, and the view
 * choice or an empty space in its place. It passes its children's signals on as its own and shows
 * or hides dots and bar by whether the list has a selected unit.
 */
#include "windowfooter.h"

#include "devicelist.h"
#include "dotswidget.h"
#include "footerleftregion.h"
#include "palette.h"
#include "tighthboxlayout.h"
#include "viewselectionbar.h"
#include "visibledevice.h"

WindowFooter::WindowFooter(DeviceList *list, bool hasListView, QWidget *parent)
    : QFrame(parent)
    , m_leftRegion(new FooterLeftRegion(this))
    , m_dots(new DotsWidget(list, this))
    , m_list(list)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Palette::Grey31);
    setPalette(p);
    setAutoFillBackground(true);

    auto *layout = new TightHBoxLayout(this);
    layout->addWidget(m_leftRegion);
    layout->addStretch();
    layout->addWidget(m_dots, 0, Qt::AlignTop);
    layout->addStretch();
    if (hasListView) {
        m_bar = new ViewSelectionBar(this);
        layout->addWidget(m_bar, 0, Qt::AlignTop);
        layout->addSpacing(40);
        connect(m_bar, &ViewSelectionBar::galleryViewSelected, this, &WindowFooter::galleryViewSelected);
        connect(m_bar, &ViewSelectionBar::listViewSelected, this, &WindowFooter::listViewSelected);
    } else {
        layout->addSpacerItem(new QSpacerItem(100, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    }
    connect(m_leftRegion, &FooterLeftRegion::menuButtonClicked, this, &WindowFooter::menuButtonClicked);
    connect(m_leftRegion, &FooterLeftRegion::easterEggClicked, this, &WindowFooter::easterEggClicked);

    // Sets the first state by hand, since the list may have been filled before the connections
    // below. It reads m_bar, so the bar must be decided by now.
    onDeviceListChanged();
    connect(list, &DeviceList::deviceListAdded, this, &WindowFooter::onDeviceListChanged);
    connect(list, &DeviceList::deviceListRemoved, this, &WindowFooter::onDeviceListChanged);
    connect(list, &DeviceList::deviceListSelected, this, &WindowFooter::onDeviceListChanged);
}

void WindowFooter::onDeviceListChanged(VisibleDevice *)
{
    // Without a bar the gallery is the only view. With the bar on another view, the dots are left
    // as they are, so a selection made in the list does not bring them up.
    const bool galleryMode = !m_bar || m_bar->selectedView() == ViewSelectionBar::GalleryView;
    if (m_list->selected()) {
        if (m_bar)
            m_bar->show();
        if (galleryMode)
            m_dots->show();
    } else {
        if (galleryMode)
            m_dots->hide();
        if (m_bar)
            m_bar->hide();
    }
}
