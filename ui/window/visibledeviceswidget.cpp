/*
 * Shows the selected unit of a DeviceList, or a hint when there is none. Control runs in a circle:
 * arrows and keys change the selection in the list, the list's signals call refresh(), and
 * refresh() sets the picture, texts, page and arrows anew from the selection. The two pages for
 * units are built late by ensureUnitPages(), so their members stay null until then and
 * m_setupButton serves as the mark that they exist. Requests to open, update or control a unit
 * leave as signals for the window to act on.
 */
#include "visibledeviceswidget.h"

#include "devicelist.h"
#include "devicelistmodel.h"
#include "firmwareverdict.h"
#include "flatimagebutton.h"
#include "fontstyle.h"
#include "launcherpushbutton.h"
#include "palette.h"
#include "pixmaps.h"
#include "styledlabel.h"
#include "tighthboxlayout.h"
#include "tightvboxlayout.h"
#include "visibledevice.h"
#include "visibletessary.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStackedWidget>

namespace {
// The width of the panel with a unit, and of both unit pages; refresh() switches to the wider
// value below when there is none.
constexpr int DeviceWidth = 400;
constexpr int NoDeviceWidth = 470;

// The no-device text wraps within its fixed width, and its page is always
// taller than its lines: asking it for a height at each width would only
// lay the text out again, and make every layout around it ask too.
class NoDeviceLabel : public StyledLabel {
public:
    using StyledLabel::StyledLabel;
    bool hasHeightForWidth() const override { return false; }
};

// A line of text reaches this far below its baseline. Taking it off a gap under a label makes the
// gap count from the baseline: with a descent of 6, a gap of 8 is added as 2.
int descentOf(const QWidget *widget)
{
    return QFontMetrics(widget->font()).descent();
}
} // namespace

VisibleDevicesWidget::VisibleDevicesWidget(DeviceList *list, QWidget *parent)
    : QFrame(parent)
    , m_list(list)
    , m_noDeviceImage(Pixmaps::load(QStringLiteral(":/NoDevice")))
{
    setObjectName(QStringLiteral("VisibleDevicesWidget"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Palette::Grey31);
    setPalette(p);
    // Without this the Window colour set above would not be painted, as a child widget shows its
    // parent's background by default.
    setAutoFillBackground(true);
    // The arrow keys and Return work as soon as the gallery has the focus.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Units"));

    auto *layout = new TightVBoxLayout(this);
    // The stretches of 2 here and 3 below share the spare height, so the content sits a little
    // above the middle.
    layout->addStretch(2);
    layout->addWidget(buildCarouselRow());

    // The device-specific area: a family's own widget for the selected unit.
    layout->addSpacerItem(new QSpacerItem(40, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_deviceArea = new TightVBoxLayout;
    layout->addLayout(m_deviceArea);
    layout->setAlignment(m_deviceArea, Qt::AlignTop | Qt::AlignHCenter);
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addStretch(3);

    m_notice = new StyledLabel(Regular13, Palette::Grey146, this);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(40, 0, 40, 8);
    m_notice->hide();
    layout->addWidget(m_notice);

    // Needs the carousel row and m_deviceArea, so it comes after both are made. If the list
    // already has a selected unit, the unit pages are built here.
    refresh();
    connect(m_imageButton, &FlatImageButton::clicked, this, &VisibleDevicesWidget::onDeviceClicked);
    connect(m_leftArrow, &FlatImageButton::clicked, this, &VisibleDevicesWidget::onLeftClicked);
    connect(m_rightArrow, &FlatImageButton::clicked, this, &VisibleDevicesWidget::onRightClicked);
    // The four list signals share one slot. As refresh() reads everything from the list again, it
    // does not matter which of them came or in what order.
    connect(m_list, &DeviceList::deviceListAdded, this, &VisibleDevicesWidget::onDeviceListChanged);
    connect(m_list, &DeviceList::deviceListRemoved, this, &VisibleDevicesWidget::onDeviceListChanged);
    connect(m_list, &DeviceList::deviceListSelected, this, &VisibleDevicesWidget::onDeviceListChanged);
    connect(m_list, &DeviceList::deviceListChanged, this, &VisibleDevicesWidget::onDeviceListChanged);
}

// Centres an arrow vertically. The strut keeps the column 32 wide even while refresh() hides the
// arrow, so the panel does not shift sideways at either end of the list. The layout has no parent
// until the caller adds it to one.
QLayout *VisibleDevicesWidget::arrowColumn(FlatImageButton *arrow)
{
    auto *column = new TightVBoxLayout;
    column->addStrut(32);
    column->addStretch();
    column->addWidget(arrow);
    column->addStretch();
    return column;
}

// Builds the parts that are there with or without a unit: arrows, picture, title and the stack of
// pages. The constructor's refresh() and its connections use the members set here.
QWidget *VisibleDevicesWidget::buildCarouselRow()
{
    auto *row = new QWidget(this);
    auto *layout = new TightHBoxLayout(row);
    m_leftArrow = new FlatImageButton(QStringLiteral(":/LeftArrow"), row);
    m_leftArrow->setHoverPixmap(QStringLiteral(":/LeftArrow_Hover"));
    m_leftArrow->setAccessibleName(tr("Previous unit"));
    m_rightArrow = new FlatImageButton(QStringLiteral(":/RightArrow"), row);
    m_rightArrow->setHoverPixmap(QStringLiteral(":/RightArrow_Hover"));
    m_rightArrow->setAccessibleName(tr("Next unit"));

    layout->addSpacing(40);
    layout->addLayout(arrowColumn(m_leftArrow));
    layout->addStretch();

    m_panel = new QFrame(row);
    auto *panel = new TightVBoxLayout(m_panel);
    m_imageButton = new FlatImageButton(m_noDeviceImage, m_panel);
    panel->addWidget(m_imageButton, 0, Qt::AlignHCenter);
    m_title = new StyledLabel(Light30, Palette::Grey241, m_panel);
    panel->addSpacing(25 - descentOf(m_title));
    m_title->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_title->setFixedWidth(DeviceWidth);
    m_title->setIndent(0);
    panel->addWidget(m_title);
    panel->addSpacing(8 - descentOf(m_title));

    m_pages = new QStackedWidget(m_panel);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_noDeviceLabel = new NoDeviceLabel(Regular15, Palette::Grey146, m_pages);
    m_noDeviceLabel->setWordWrap(true);
    m_noDeviceLabel->setAlignment(Qt::AlignHCenter);
    m_noDeviceLabel->setScaledContents(true);
    m_noDeviceLabel->setIndent(0);
    m_noDeviceLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The signal takes no argument, so the link's target is dropped and a click on the link just
    // asks for the address entry.
    connect(m_noDeviceLabel, &QLabel::linkActivated, this, &VisibleDevicesWidget::addByIpClicked);
    // Pages are chosen by their Page value, so each must sit at that index: the hint goes in first
    // at 0, then the loop below fills 1 and 2 in rising order.
    m_pages->insertWidget(NoDevicePage, m_noDeviceLabel);
    // A unit's page and the update page are made when the first unit comes:
    // a window that starts with none does not pay for their fonts. Until
    // then empty pages of the update page's fixed size hold their place, so
    // that the panel has the same size either way.
    for (int page : {DevicePage, UpdatePage}) {
        auto *placeholder = new QWidget(m_pages);
        placeholder->setFixedSize(DeviceWidth, UpdatePageHeight);
        m_pages->insertWidget(page, placeholder);
    }
    panel->addWidget(m_pages, 0, Qt::AlignHCenter);

    auto *panelColumn = new TightVBoxLayout;
    panelColumn->addStretch(4);
    panelColumn->addSpacing(16);
    panelColumn->addWidget(m_panel);
    panelColumn->addStretch(6);
    layout->addLayout(panelColumn);
    layout->addStretch();
    layout->addLayout(arrowColumn(m_rightArrow));
    layout->addSpacing(40);
    return row;
}

// Swaps the placeholders for the real pages once; later calls return at the first test. refresh()
// calls it before it touches a unit's labels or buttons, and the accessors call it through
// unitPages().
void VisibleDevicesWidget::ensureUnitPages()
{
    if (m_setupButton)
        return;
    // Taking pages out and putting others in can move the stack's current index, so it is kept
    // here and set again after the swap.
    const int current = m_pages->currentIndex();
    // The order counts: entry 0 goes to DevicePage + 0 = 1 and entry 1 to DevicePage + 1 = 2,
    // which is UpdatePage.
    const QList<QWidget *> built = {buildDevicePage(), buildUpdatePage()};
    for (int i = 0; i < built.size(); ++i) {
        QWidget *placeholder = m_pages->widget(DevicePage + i);
        m_pages->removeWidget(placeholder);
        // removeWidget() takes the page out of the stack but does not delete it; without this line
        // it would live on as a hidden child.
        delete placeholder;
        m_pages->insertWidget(DevicePage + i, built.at(i));
    }
    m_pages->setCurrentIndex(current);
    // The gallery may have had the focus before the button existed, when focusInEvent() had
    // nothing to highlight, so the state is caught up here.
    m_setupButton->setHighlighted(hasFocus());
}

// Builds the page with the model, badge, firmware line and buttons. It sets m_setupButton, which
// ensureUnitPages() tests, so both pages must be built in the same call.
QWidget *VisibleDevicesWidget::buildDevicePage()
{
    auto *page = new QFrame(m_pages);
    page->setFixedWidth(DeviceWidth);
    auto *layout = new TightVBoxLayout(page);

    auto *modelRow = new TightHBoxLayout;
    m_modelLabel = new StyledLabel(Regular15, Palette::Grey146, page);
    m_modelLabel->setAlignment(Qt::AlignCenter);
    m_badgeLabel = new QLabel(page);
    m_badgeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modelRow->addStretch();
    modelRow->addWidget(m_modelLabel);
    modelRow->addWidget(m_badgeLabel);
    modelRow->addStretch();
    layout->addLayout(modelRow);
    // A Tessary whose software is older than the package's: the same verdict
    // as the list's firmware column, offered through Units > Update Software.
    m_firmwareMark = new StyledLabel(Regular13, Palette::Orange, page);
    m_firmwareMark->setObjectName(QStringLiteral("firmwareMark"));
    m_firmwareMark->setAlignment(Qt::AlignCenter);
    // A hidden label takes no height in the layout, so the line needs room just for units that
    // refresh() shows it for.
    m_firmwareMark->hide();
    layout->addSpacing(4);
    layout->addWidget(m_firmwareMark);
    layout->addSpacing(15 - descentOf(m_modelLabel));

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(30);
    m_controlAppButton = new FlatImageButton(page);
    m_controlAppButton->setAccessibleName(tr("Control application"));
    // The button is not in a layout yet: refresh() puts it in m_buttonRow when a unit has a
    // control application. Left visible, it would appear in the page's corner.
    m_controlAppButton->hide();
    m_setupButton = new FlatImageButton(QStringLiteral(":/Setup"), page);
    m_setupButton->setHoverPixmap(QStringLiteral(":/Setup_Hover"));
    // Tab reaches the button, but a mouse click does not give it the focus.
    m_setupButton->setFocusPolicy(Qt::TabFocus);
    m_buttonRow->addWidget(m_setupButton);
    auto *centred = new TightHBoxLayout;
    // Equal stretches on both sides keep the row centred whether it holds one button or two.
    centred->addStretch();
    centred->addLayout(m_buttonRow);
    centred->addStretch();
    layout->addLayout(centred);
    layout->addSpacing(20);
    connect(m_setupButton, &FlatImageButton::clicked, this, &VisibleDevicesWidget::onDeviceClicked);
    connect(m_controlAppButton, &FlatImageButton::clicked, this, &VisibleDevicesWidget::onControlAppClicked);
    return page;
}

// Places its labels and button by coordinates instead of a layout, which works because the page
// has a fixed size.
QWidget *VisibleDevicesWidget::buildUpdatePage()
{
    auto *page = new QWidget(m_pages);
    page->setFixedSize(DeviceWidth, UpdatePageHeight);
    const int ys[3] = {6, 40, 58};
    for (int i = 0; i < 3; ++i) {
        auto *label = new StyledLabel(Regular15, Palette::Grey146, page);
        label->setAlignment(Qt::AlignHCenter);
        label->setGeometry(0, ys[i], DeviceWidth, QFontMetrics(label->font()).height());
        m_updateLabels[i] = label;
    }
    m_updateButton = new LauncherPushButton(tr("Update Now"), page);
    // Centred by hand: a button 120 wide goes to x = (400 - 120) / 2 = 140. From y 95 it has 25
    // pixels before the page ends at 120, and anything lower would be cut off.
    m_updateButton->move((DeviceWidth - m_updateButton->width()) / 2, 95);
    connect(m_updateButton, &LauncherPushButton::clicked, this, &VisibleDevicesWidget::onUpdateButtonClicked);
    return page;
}

// The three widths must change together: the title is elided to its own width and the hint wraps
// within its own, so a different value would not fit the panel.
void VisibleDevicesWidget::setPanelWidth(int width)
{
    m_panel->setFixedWidth(width);
    m_title->setFixedWidth(width);
    m_noDeviceLabel->setFixedWidth(width);
}

// Brings the whole gallery in line with the list's selection. It first takes out the last unit's
// own widget, then fills the hint, the update page or the device page, and sets the arrows last.
// It may run at any time after construction and as often as wanted.
void VisibleDevicesWidget::refresh()
{
    // The QPointer turns null if the widget was deleted in the meantime, so a dead one is not
    // touched. A living one is hidden and taken out of the layout, but not deleted.
    if (m_deviceWidget) {
        m_deviceWidget->hide();
        m_deviceArea->removeWidget(m_deviceWidget);
    }
    m_deviceWidget = nullptr;

    VisibleDevice *device = m_list->selected();
    if (!device) {
        setPanelWidth(NoDeviceWidth);
        m_imageButton->setNormalPixmap(m_noDeviceImage);
        // With no unit there is nothing to open; the Return key tests this state too.
        m_imageButton->setEnabled(false);
        m_imageButton->setAccessibleName(tr("No Tessary found."));
        m_title->setText(tr("No Tessary found."));
        m_noDeviceLabel->setText(tr("Check that your Tessary is connected properly<br/>or <a href=foo><font "
                                    "color=%1>Manually enter an IP address</font></a>.")
                                     .arg(Palette::hexString(Palette::Orange)));
        m_pages->setCurrentIndex(NoDevicePage);
        m_leftArrow->hide();
        m_rightArrow->hide();
        return;
    }

    // Must come before the lines below, since the unit labels and buttons they use are null until
    // the pages are built.
    ensureUnitPages();
    setPanelWidth(DeviceWidth);
    const int count = m_list->count();
    const int index = m_list->indexOf(device);
    if (index < 0)
        return;

    m_imageButton->setNormalPixmap(device->galleryImage());
    m_imageButton->setAccessibleName(device->name());
    // The elided text depends on the title's width, so setPanelWidth() has to run first. The
    // tooltip carries the name in full.
    m_title->setText(QFontMetrics(m_title->font()).elidedText(device->name(), Qt::ElideRight, m_title->width()));
    m_title->setToolTip(device->name());

    if (device->hasControlApp() && m_buttonRow) {
        m_controlAppButton->setNormalPixmap(device->controlAppImage());
        m_controlAppButton->setHoverPixmap(device->controlAppHoverImage());
        m_controlAppButton->setVisible(true);
        // A refresh for the same or a similar unit finds the button already in the row; without
        // the test it would be inserted again. Index 0 puts it left of the setup button.
        if (m_buttonRow->indexOf(m_controlAppButton) < 0)
            m_buttonRow->insertWidget(0, m_controlAppButton);
    } else {
        m_buttonRow->removeWidget(m_controlAppButton);
        // Removing the button from the row does not hide it, so without this it would stay painted
        // at its last place.
        m_controlAppButton->hide();
    }

    if (device->needsFirmwareUpdate()) {
        // A unit that needs firmware cannot be opened by its picture. This branch also leaves the
        // unit's own widget out of the gallery.
        m_imageButton->setEnabled(false);
        m_pages->setCurrentIndex(UpdatePage);
        m_updateLabels[0]->setText(device->updateHeadline());
        if (device->updateAvailable()) {
            m_updateLabels[1]->setText(tr("Software update available."));
            m_updateLabels[2]->setText(device->updateVersionText());
            m_updateLabels[2]->show();
            m_updateButton->show();
        } else {
            m_updateLabels[1]->setText(tr("Software is up to date."));
            m_updateLabels[2]->hide();
            m_updateButton->hide();
        }
    } else {
        m_imageButton->setEnabled(true);
        m_pages->setCurrentIndex(DevicePage);
        const QPixmap badge = device->launcherBadge();
        int modelSpace = DeviceWidth;
        if (!badge.isNull()) {
            // The badge label is 10 wider than the badge, and the model gets the rest of the 400:
            // for a badge of 40, the label takes 50 and the model may use 390 - 40 = 350.
            const int badgeWidth = Pixmaps::logicalSize(badge).width();
            m_badgeLabel->setPixmap(badge);
            m_badgeLabel->setFixedWidth(badgeWidth + 10);
            m_badgeLabel->show();
            modelSpace = 390 - badgeWidth;
        } else {
            m_badgeLabel->hide();
        }
        const QFontMetrics metrics(m_modelLabel->font());
        // A network unit's address beside its model, as the list shows it.
        const QString address = DeviceListModel::addressText(device);
        const QString model = address.isEmpty() ? device->modelName() : tr("%1 · %2").arg(device->modelName(), address);
        const int textWidth = metrics.horizontalAdvance(model);
        // The label is made just as wide as its text so that the stretches around it centre model
        // and badge as one group. With 350 to spare, a text of 200 gets a label of 200, and one of
        // 420 is elided to 350.
        if (textWidth <= modelSpace) {
            m_modelLabel->setFixedWidth(textWidth);
            m_modelLabel->setText(model);
        } else {
            m_modelLabel->setFixedWidth(modelSpace);
            m_modelLabel->setText(metrics.elidedText(model, Qt::ElideRight, modelSpace));
        }
        // Only the button is hidden for a unit that cannot be configured; the picture stays
        // enabled, and onDeviceClicked() turns its click away.
        m_setupButton->setVisible(device->canBeConfigured());
        m_setupButton->setAccessibleName(tr("Set up %1").arg(device->name()));
        // A unit newer than the package, or one without a package, is offered nothing.
        const bool older = DeviceListModel::firmwareVerdict(device) == FirmwareVerdict::UnitOlder;
        // Null for a unit of another class, which then gets no tooltip, as the release version is
        // read from VisibleTessary.
        const auto *tessary = dynamic_cast<const VisibleTessary *>(device);
        m_firmwareMark->setVisible(older);
        m_firmwareMark->setText(older ? tr("Software update available (Units > Update Software…)") : QString());
        m_firmwareMark->setToolTip(older && tessary && !tessary->releaseVersion().isEmpty()
                                       ? tr("It runs %1; the firmware package beside Tessary Setup carries newer "
                                            "software for this unit.")
                                             .arg(tessary->releaseVersion())
                                       : QString());
        m_firmwareMark->setAccessibleName(m_firmwareMark->text());
        if (QWidget *widget = device->deviceWidget()) {
            widget->setParent(this);
            m_deviceArea->addWidget(widget, 0, Qt::AlignTop | Qt::AlignHCenter);
            // setParent() hides a widget, so it has to be shown again each time. It is then
            // remembered for the next refresh() to take out.
            widget->show();
            m_deviceWidget = widget;
        }
    }

    // An arrow shows when there is a neighbour on its side. Of three units, index 0 has the right
    // arrow, 1 has both and 2 the left; a single unit has neither.
    m_leftArrow->setVisible(index > 0);
    m_rightArrow->setVisible(index < count - 1);
}

void VisibleDevicesWidget::onDeviceListChanged()
{
    refresh();
}

// Shared by the picture, the setup button and the Return key, so the check for a configurable unit
// is made here for all of them.
void VisibleDevicesWidget::onDeviceClicked()
{
    VisibleDevice *device = m_list->selected();
    if (!device || !device->canBeConfigured())
        return;
    m_imageButton->clearFocus();
    if (m_setupButton)
        m_setupButton->clearFocus();
    emit requestShowDevice(device);
}

void VisibleDevicesWidget::onUpdateButtonClicked()
{
    if (VisibleDevice *device = m_list->selected())
        emit requestFirmwareUpdate(device);
}

void VisibleDevicesWidget::onControlAppClicked()
{
    if (VisibleDevice *device = m_list->selected())
        emit requestShowControlApp(device);
}

// Changes just the selection; the picture follows when the list's signal reaches refresh().
void VisibleDevicesWidget::onLeftClicked()
{
    m_list->selectPrevious();
}

void VisibleDevicesWidget::onRightClicked()
{
    m_list->selectNext();
}

// The keys handled here return without the base class, so the event stays accepted and goes no
// further. Other keys go to QFrame, which lets the parent have them.
void VisibleDevicesWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // The key does not ask whether the arrow is visible, so selectPrevious() is called at the
        // first unit and with an empty list too.
        onLeftClicked();
        return;
    case Qt::Key_Right:
        onRightClicked();
        return;
    case Qt::Key_Home:
        if (m_list->count() > 0)
            m_list->select(0);
        return;
    case Qt::Key_End:
        // The count is tested because the last index is count - 1: 4 for five units, but -1 for
        // none.
        if (m_list->count() > 0)
            m_list->select(m_list->count() - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return opens a unit from the device page alone. On the update page it does nothing, so
        // it cannot start an update.
        if (m_pages->currentIndex() == DevicePage && m_imageButton->isEnabled())
            onDeviceClicked();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void VisibleDevicesWidget::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    // Null until the first unit's pages are built; ensureUnitPages() sets the highlight then.
    if (m_setupButton)
        m_setupButton->setHighlighted(true);
}

void VisibleDevicesWidget::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    if (m_setupButton)
        m_setupButton->setHighlighted(false);
}

// A hidden notice takes no height, so an empty text gives its room back to the gallery.
void VisibleDevicesWidget::setNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

int VisibleDevicesWidget::currentPage() const
{
    return m_pages->currentIndex();
}
QLabel *VisibleDevicesWidget::titleLabel() const
{
    return m_title;
}
QLabel *VisibleDevicesWidget::noDeviceLabel() const
{
    return m_noDeviceLabel;
}
// Like the other accessors that call unitPages(), it returns a real widget even before a unit has
// come; its text stays empty until refresh() fills it.
QLabel *VisibleDevicesWidget::modelLabel() const
{
    unitPages();
    return m_modelLabel;
}
QLabel *VisibleDevicesWidget::badgeLabel() const
{
    unitPages();
    return m_badgeLabel;
}
// The index runs from 0 to 2: headline, update state, version. It is not checked.
QLabel *VisibleDevicesWidget::updateLabel(int index) const
{
    unitPages();
    return m_updateLabels[index];
}

FlatImageButton *VisibleDevicesWidget::setupButton() const
{
    unitPages();
    return m_setupButton;
}

FlatImageButton *VisibleDevicesWidget::controlAppButton() const
{
    unitPages();
    return m_controlAppButton;
}

LauncherPushButton *VisibleDevicesWidget::updateButton() const
{
    unitPages();
    return m_updateButton;
}

// Const so that the const accessors can call it. The cast holds as long as the gallery object
// itself was not created const.
void VisibleDevicesWidget::unitPages() const
{
    // Asking for a part of the pages makes them, as a unit's arrival would.
    const_cast<VisibleDevicesWidget *>(this)->ensureUnitPages();
}
QLabel *VisibleDevicesWidget::noticeLabel() const
{
    return m_notice;
}
