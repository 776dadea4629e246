#include "settingstab.h"

#include "cardbookmark.h"
#include "cardpopupmenu.h"
#include "cardpushbutton.h"
#include "cardscrollarea.h"
#include "cardsection.h"
#include "cardseparatordark.h"
#include "cardseparatordarkmiddle.h"
#include "companionpixmap.h"
#include "flatimagebutton.h"
#include "imagegroupbutton.h"
#include "ipaddressvalidator.h"
#include "nonemptyvalidator.h"
#include "palette.h"
#include "pixmaps.h"
#include "settingsbookmarkbutton.h"
#include "settingscheckbox.h"
#include "settingscombobox.h"
#include "settingslabel.h"
#include "settingslineedit.h"
#include "settingsradiobutton.h"
#include "styledlabel.h"
#include "tightvboxlayout.h"

#include <QButtonGroup>
#include <QScrollBar>

using namespace Palette;

namespace {
const char *const kCaptionProperty = "settingsCaption";

// The name a screen reader gives a control: its caption without the colon.
QString spokenName(const QString &caption)
{
    QString name = caption.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}
} // namespace

SettingsTab::SettingsTab(QWidget *parent)
    : QWidget(parent)
    , m_outer(new TightVBoxLayout(this))
    , m_scrollArea(new CardScrollArea(this))
    , m_content(new QWidget)
    , m_layout(new TightVBoxLayout(m_content))
    , m_bookmarkMenu(new CardPopupMenu(this))
{
    setAttribute(Qt::WA_StyledBackground, true);
    m_bookmarkMenu->setMinimumWidth(145);
    m_scrollArea->setWidget(m_content);
    m_outer->addWidget(m_scrollArea, 1);
}

QWidget *SettingsTab::newRow(const QString &caption, int height)
{
    auto *row = new QWidget(m_content);
    row->setFixedHeight(height);
    row->setMinimumWidth(RowWidth);
    if (!caption.isEmpty()) {
        auto *label = new StyledLabel(caption, Regular12, Grey71, row);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(30, 7, 160, 17);
        row->setProperty(kCaptionProperty, QVariant::fromValue(static_cast<QObject *>(label)));
        row->setAccessibleName(spokenName(caption));
    }
    return row;
}

QLabel *SettingsTab::captionOf(QWidget *row) const
{
    return qobject_cast<QLabel *>(row->property(kCaptionProperty).value<QObject *>());
}

void SettingsTab::addSpacer(int height)
{
    m_layout->addSpacing(height);
}

void SettingsTab::applySpacingRule()
{
    if (m_last == LastItem::None || (m_last != LastItem::Section && !m_grouped))
        addSpacer(11);
}

void SettingsTab::insertRow(QWidget *row)
{
    applySpacingRule();
    m_layout->addWidget(row);
    m_last = LastItem::Row;
}

void SettingsTab::addCustomRow(QWidget *row)
{
    row->setParent(m_content);
    insertRow(row);
}

SettingsLabel *SettingsTab::addValueRow(const QString &caption, const QString &text)
{
    QWidget *row = newRow(caption);
    auto *value = new SettingsLabel(text, row);
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    value->setGeometry(214, 7, 385, 17);
    value->setAccessibleName(spokenName(caption));
    value->setAccessibleDescription(text);
    insertRow(row);
    return value;
}

SettingsLineEdit *SettingsTab::addLineEditRow(const QString &caption, int validator)
{
    QWidget *row = newRow(caption);
    auto *edit = new SettingsLineEdit(row);
    edit->setGeometry(205, 3, 260, edit->height());
    if (validator == NonEmpty)
        edit->setValidator(NonEmptyValidator::shared());
    else if (validator == IpAddress)
        edit->setValidator(IpAddressValidator::shared());
    edit->setAccessibleName(spokenName(caption));
    if (QLabel *label = captionOf(row))
        label->setBuddy(edit);
    registerLineEdit(edit);
    insertRow(row);
    return edit;
}

void SettingsTab::registerLineEdit(QLineEdit *edit)
{
    connect(edit, &QLineEdit::textEdited, this, &SettingsTab::onLineEditChanged);
    m_lineEdits.append(edit);
}

QButtonGroup *SettingsTab::beginRadioGroup(const QString &caption)
{
    m_radioRow = newRow(caption);
    m_radioGroup = new QButtonGroup(m_radioRow);
    m_radioNextY = 8;
    connect(m_radioGroup, &QButtonGroup::idClicked, this, &SettingsTab::onAnyControlChanged);
    insertRow(m_radioRow);
    return m_radioGroup;
}

QAbstractButton *SettingsTab::addRadioOption(const QString &text, int id)
{
    if (!m_radioGroup)
        return nullptr;
    auto *option = new SettingsRadioButton(text, m_radioRow);
    option->adjustSize();
    option->move(205, m_radioNextY);
    m_radioNextY += 27;
    m_radioGroup->addButton(option, id);
    if (QLabel *label = captionOf(m_radioRow)) {
        if (!label->buddy())
            label->setBuddy(option);
        option->setAccessibleDescription(spokenName(label->text()));
    }
    connect(option, &QAbstractButton::clicked, this, &SettingsTab::onAnyControlChanged);
    return option;
}

void SettingsTab::finishRadioGroup()
{
    if (!m_radioRow)
        return;
    m_radioRow->setFixedHeight(m_radioNextY + 1);
    m_radioRow = nullptr;
    m_radioGroup = nullptr;
}

CardPushButton *SettingsTab::addButtonRow(const QString &caption, const QString &text)
{
    QWidget *row = newRow(caption);
    auto *button = new CardPushButton(text, row);
    button->move(205, 5);
    if (QLabel *label = captionOf(row))
        label->setBuddy(button);
    insertRow(row);
    return button;
}

SettingsCheckBox *SettingsTab::addCheckBoxRow(const QString &caption, const QString &text)
{
    QWidget *row = newRow(caption, 24);
    auto *box = new SettingsCheckBox(text, row);
    box->adjustSize();
    box->move(204, 5);
    // A box taller than the row would lose its bottom edge.
    row->setFixedHeight(qMax(row->height(), 5 + box->height()));
    if (QLabel *label = captionOf(row)) {
        label->setBuddy(box);
        label->move(30, 4);
    }
    connect(box, &QAbstractButton::clicked, this, &SettingsTab::onAnyControlChanged);
    insertRow(row);
    return box;
}

SettingsComboBox *SettingsTab::addComboBoxRow(const QString &caption, int width)
{
    QWidget *row = newRow(caption);
    auto *combo = new SettingsComboBox(row, width);
    combo->move(205, 3);
    combo->setAccessibleName(spokenName(caption));
    if (QLabel *label = captionOf(row))
        label->setBuddy(combo);
    connect(combo, qOverload<int>(&QComboBox::activated), this, &SettingsTab::onAnyControlChanged);
    insertRow(row);
    return combo;
}

SettingsComboBox *SettingsTab::addComboBoxRow(const QString &caption, int width, const QList<SettingsOption> &options)
{
    SettingsComboBox *combo = addComboBoxRow(caption, width);
    for (const SettingsOption &option : options)
        combo->addItem(option.text, option.value);
    return combo;
}

SettingsTab::ValueWithButton SettingsTab::addValueWithButtonRow(const QString &caption, const QString &text,
                                                                const QString &buttonText)
{
    QWidget *row = newRow(caption);
    auto *label = new StyledLabel(text, Regular12, Orange, row);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(214, 6, 476 - 214 - 8, 19);
    label->setAccessibleName(spokenName(caption));
    label->setAccessibleDescription(text);
    auto *button = new CardPushButton(buttonText, row);
    button->move(476, 3);
    button->setAccessibleDescription(text);
    connect(button, &QAbstractButton::clicked, this, &SettingsTab::onAnyControlChanged);
    insertRow(row);
    return {label, button};
}

QButtonGroup *SettingsTab::addRadioRow(const QString &caption, const QList<SettingsOption> &options)
{
    QButtonGroup *group = beginRadioGroup(caption);
    for (const SettingsOption &option : options)
        addRadioOption(option.text, option.value);
    finishRadioGroup();
    return group;
}

QButtonGroup *SettingsTab::addImageButtonGroupRow(const QString &caption, const QList<SettingsOption> &options)
{
    QWidget *row = newRow(caption);
    auto *group = new QButtonGroup(row);
    group->setExclusive(true);
    int x = 205;
    int height = RowHeight;
    for (const SettingsOption &option : options) {
        auto *choice = new ImageGroupButton(CompanionPixmap::fromResource(option.picture), option.text, false, row);
        choice->adjustSize();
        choice->move(x, 8);
        x += choice->width() + 24;
        height = qMax(height, 8 + choice->height() + 8);
        FlatImageButton *button = choice->button();
        // Picture buttons take no focus by default; in a form they must be reachable.
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleName(option.text);
        group->addButton(button, option.value);
    }
    row->setFixedHeight(height);
    if (QLabel *label = captionOf(row)) {
        if (!group->buttons().isEmpty())
            label->setBuddy(group->buttons().constFirst());
    }
    connect(group, &QButtonGroup::idClicked, this, &SettingsTab::onAnyControlChanged);
    connect(group, qOverload<QAbstractButton *, bool>(&QButtonGroup::buttonToggled), this,
            &SettingsTab::onImageGroupButtonToggled);
    insertRow(row);
    return group;
}

int SettingsTab::selectedValue(const QButtonGroup *group)
{
    return group ? group->checkedId() : -1;
}

int SettingsTab::selectedValue(const QComboBox *combo)
{
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : -1;
}

void SettingsTab::selectValue(QButtonGroup *group, int value)
{
    if (!group)
        return;
    if (QAbstractButton *button = group->button(value))
        button->setChecked(true);
}

void SettingsTab::selectValue(QComboBox *combo, int value)
{
    if (!combo)
        return;
    const int index = combo->findData(value);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void SettingsTab::setItemText(QComboBox *combo, int value, const QString &text)
{
    if (!combo)
        return;
    const int index = combo->findData(value);
    if (index >= 0)
        combo->setItemText(index, text);
}

void SettingsTab::addSection(const QString &title)
{
    if (!m_sections.isEmpty() && m_last != LastItem::None) {
        addSpacer(28);
        m_layout->addWidget(new CardSeparatorDarkMiddle(m_content));
    }
    auto *section = new CardSection(title, 47, m_content);
    m_layout->addWidget(section);
    m_sections.append(section);
    m_currentSection = section;
    m_last = LastItem::Section;
}

void SettingsTab::addFixedHeader(const QString &title, const QString &iconPath, bool withBookmarks)
{
    auto *header = new CardSection(title, 40, this);
    if (!iconPath.isEmpty()) {
        auto *icon = new QLabel(header);
        icon->setPixmap(Pixmaps::load(iconPath));
        icon->adjustSize();
        icon->move(0, 11);
        header->titleLabel()->move(header->titleLabel()->x() + 62, header->titleLabel()->y());
    }
    if (withBookmarks && !m_jumpButton) {
        m_jumpButton = new SettingsBookmarkButton(tr("Jump to"), header);
        m_jumpButton->move(439, 8);
        connect(m_jumpButton, &QAbstractButton::clicked, this, &SettingsTab::onRaiseBookmarkMenu);
        connect(m_bookmarkMenu, &CardPopupMenu::menuOptionPressed, this, &SettingsTab::onBookmarkSelected);
    }
    // Above the scroll area, in the order the headers were asked for.
    const int at = m_outer->indexOf(m_scrollArea);
    m_outer->insertWidget(at, header);
    m_outer->insertWidget(at + 1, new CardSeparatorDark(this));
}

CardBookmark *SettingsTab::addBookmark(const QString &title)
{
    if (m_last == LastItem::None)
        addSpacer(11);
    else if (m_last == LastItem::Separator)
        m_layout->addWidget(new CardSeparatorDark(m_content));
    else if (!m_grouped)
        m_layout->addWidget(new CardSeparatorDarkMiddle(m_content));
    auto *bookmark = new CardBookmark(title, m_content);
    m_layout->addWidget(bookmark);
    m_bookmarkMenu->addTaggedAction(title, int(m_bookmarks.size()));
    m_bookmarks.append(bookmark);
    m_last = LastItem::Bookmark;
    return bookmark;
}

QLabel *SettingsTab::addTextRow(const QString &text, const QList<QPixmap> &pictures, bool indented)
{
    auto *row = new QWidget(m_content);
    row->setMinimumWidth(RowWidth);
    auto *label = new StyledLabel(text, Regular12, Grey71, row);
    label->setWordWrap(true);
    if (indented) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setFixedWidth(498);
        label->move(205, 0);
    } else {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFixedWidth(560);
        label->move(30, 0);
    }
    const int lineHeight = label->fontMetrics().height();
    const int labelHeight = qMax(lineHeight, label->heightForWidth(label->width()));
    label->setFixedHeight(labelHeight);
    int height = RowHeight + (labelHeight - lineHeight);
    if (!pictures.isEmpty()) {
        int x = 326 - 40 * int(pictures.size());
        for (const QPixmap &picture : pictures) {
            auto *icon = new QLabel(row);
            icon->setPixmap(picture);
            icon->adjustSize();
            icon->move(x, 0);
            x += 80;
        }
        label->move(label->x(), 60);
        height += 49;
    } else {
        label->move(label->x(), 9);
    }
    row->setFixedHeight(height);
    insertRow(row);
    return label;
}

void SettingsTab::beginGroupedRows()
{
    applySpacingRule();
    m_grouped = true;
    m_last = LastItem::Row;
}

void SettingsTab::endGroupedRows()
{
    m_grouped = false;
}

void SettingsTab::finish()
{
    m_currentSection = nullptr;
    addSpacer(28);
    m_layout->addStretch();
    m_last = LastItem::Bookmark;
}

void SettingsTab::setStatus(int status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit settingsStatusChanged();
}

void SettingsTab::onAnyControlChanged()
{
    if (m_status == Unchanged)
        setStatus(Changed);
}

bool SettingsTab::allLineEditsAcceptable() const
{
    for (const QLineEdit *edit : m_lineEdits) {
        if (edit->isEnabled() && !edit->hasAcceptableInput())
            return false;
    }
    return true;
}

void SettingsTab::recheckLineEdits()
{
    if (!allLineEditsAcceptable())
        setStatus(Invalid);
    else if (m_status == Invalid)
        setStatus(Changed);
}

void SettingsTab::onLineEditChanged()
{
    if (auto *edit = qobject_cast<QLineEdit *>(sender()))
        onLineEditChangedFor(edit);
}

void SettingsTab::onLineEditChangedFor(QLineEdit *edit)
{
    if (edit->hasAcceptableInput()) {
        if (m_status == Invalid && allLineEditsAcceptable())
            setStatus(Changed);
        onAnyControlChanged();
    } else {
        setStatus(Invalid);
    }
}

void SettingsTab::onRaiseBookmarkMenu()
{
    if (!m_jumpButton)
        return;
    m_bookmarkMenu->popup(m_jumpButton->mapToGlobal(QPoint(0, m_jumpButton->height() + 3)));
}

void SettingsTab::onBookmarkSelected(int index)
{
    if (index < 0 || index >= m_bookmarks.size())
        return;
    m_scrollArea->verticalScrollBar()->setValue(m_bookmarks.at(index)->y());
}

void SettingsTab::onImageGroupButtonToggled(QAbstractButton *button, bool checked)
{
    auto *group = qobject_cast<QButtonGroup *>(sender());
    if (!group)
        return;
    for (QAbstractButton *member : group->buttons()) {
        auto *choice = qobject_cast<ImageGroupButton *>(member->parentWidget());
        if (!choice || !choice->captionLabel() || (checked && member == button))
            continue;
        StyledLabel::setTextColours(choice->captionLabel(), ImageGroupButton::unselectedColour(),
                                    ImageGroupButton::disabledColour());
    }
}
