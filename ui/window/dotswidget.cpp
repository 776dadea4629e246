/*
 * Keeps a row of buttons in step with the device list, matched by position: dot i stands for unit
 * i. The list's signals lead to onDeviceListChanged(), which grows or shrinks the row to the
 * list's count and then sets the images; a click goes the other way, to the list's select(). Above
 * MaxDots the dots still exist but are hidden in favour of the count label.
 */
#include "dotswidget.h"

#include "devicelist.h"
#include "flatimagebutton.h"
#include "palette.h"
#include "pixmaps.h"
#include "styledlabel.h"
#include "tighthboxlayout.h"
#include "visibledevice.h"

DotsWidget::DotsWidget(DeviceList *list, QWidget *parent)
    : QFrame(parent)
    , m_list(list)
    , m_countLabel(new StyledLabel(Regular13, Palette::Grey146, this))
    , m_dotOff(Pixmaps::load(QStringLiteral(":/Dot_Off")))
    , m_dotOn(Pixmaps::load(QStringLiteral(":/Dot_On")))
{
    auto *layout = new TightHBoxLayout(this);
    layout->setSpacing(6);
    layout->addWidget(m_countLabel);
    m_countLabel->hide();
    // Units already in the list are not announced again, so the row is filled here.
    onDeviceListChanged();
    connect(m_list, &DeviceList::deviceListAdded, this, &DotsWidget::onDeviceListChanged);
    connect(m_list, &DeviceList::deviceListRemoved, this, &DotsWidget::onDeviceListChanged);
    connect(m_list, &DeviceList::deviceListSelected, this, &DotsWidget::onDeviceListChanged);
}

void DotsWidget::onDeviceListChanged(VisibleDevice *)
{
    const int n = m_list->count();
    while (m_dots.size() < n) {
        auto *dot = new FlatImageButton(m_dotOff, this);
        dot->setFocusPolicy(Qt::NoFocus); // the arrow keys page through the units
        connect(dot, &FlatImageButton::clicked, this, &DotsWidget::onDotClicked);
        layout()->addWidget(dot);
        m_dots.append(dot);
        updateDotVisibility();
    }
    while (m_dots.size() > n) {
        // Dots go from the front whichever unit left. They are interchangeable, because
        // showDotImages() sets image and name anew by position.
        QLayoutItem *item = layout()->takeAt(1); // the first dot, after the count label
        FlatImageButton *dot = m_dots.takeFirst();
        if (dot == m_currentDot)
            m_currentDot = nullptr;
        dot->hide();
        delete dot;
        // takeAt() hands the layout item over to the caller, so it is deleted here with its dot.
        delete item;
        updateDotVisibility();
    }
    const int index = m_list->selectedIndex();
    if (n >= 1) {
        // The loops have made m_dots as long as the list, so the list's index fits it.
        m_currentDot = index >= 0 ? m_dots.at(index) : nullptr;
        showDotImages();
    } else {
        m_currentDot = nullptr;
    }
    if (n > MaxDots)
        m_countLabel->setText(tr("%1 of %2").arg(index + 1).arg(n));
}

void DotsWidget::updateDotVisibility()
{
    // A single dot stays hidden, 2 to 40 dots show, and from 41 on only the count shows.
    const bool counted = m_dots.size() > MaxDots;
    m_countLabel->setVisible(counted);
    const bool visible = m_dots.size() != 1 && !counted;
    for (FlatImageButton *dot : qAsConst(m_dots))
        dot->setVisible(visible);
}

void DotsWidget::showDotImages()
{
    for (int i = 0; i < m_dots.size(); ++i) {
        FlatImageButton *dot = m_dots.at(i);
        const bool on = dot == m_currentDot;
        dot->setNormalPixmap(on ? m_dotOn : m_dotOff);
        dot->setAccessibleName(tr("Unit %1 of %2%3").arg(i + 1).arg(m_dots.size()).arg(on ? tr(", shown") : QString()));
    }
}

void DotsWidget::onDotClicked()
{
    auto *dot = qobject_cast<FlatImageButton *>(sender());
    // Without a dot as sender the cast gives null, which is not in m_dots, so the call ends here.
    const int index = m_dots.indexOf(dot);
    if (index < 0)
        return;
    m_currentDot = dot;
    showDotImages();
    m_list->select(index);
}
