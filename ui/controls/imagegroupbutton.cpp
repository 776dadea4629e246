/*
 * Puts a checkable picture button above an optional caption and keeps the caption's colour in step
 * with the checked state. The pictures are prepared once in the constructor, after which
 * FlatImageButton picks among them; only the caption needs the toggled signal.
 */
#include "imagegroupbutton.h"

#include "flatimagebutton.h"
#include "fontstyle.h"
#include "palette.h"
#include "styledlabel.h"
#include "tightvboxlayout.h"

#include <QLabel>

ImageGroupButton::ImageGroupButton(const CompanionPixmap &picture, const QString &caption, bool plain, QWidget *parent)
    : QFrame(parent)
    , m_button(new FlatImageButton(this))
    , m_plain(plain)
{
    m_button->setCheckable(true);
    connect(m_button, &FlatImageButton::toggled, this, &ImageGroupButton::onToggled);

    // One pixmap serves all three looks here, so FlatImageButton finds equal cache keys and marks
    // keyboard focus in orange.
    if (plain || picture.isNull()) {
        const QPixmap shown = picture.forScreen();
        m_button->setNormalPixmap(shown);
        m_button->setHoverPixmap(shown);
        m_button->setCheckedPixmap(shown);
    } else {
        // Opacity rises from 0.3 at rest to 0.75 under the pointer and 1.0 when checked.
        m_button->setNormalPixmap(picture.faded(0.3).forScreen());
        m_button->setHoverPixmap(picture.faded(0.75).forScreen());
        m_button->setCheckedPixmap(picture.faded(1.0).forScreen());
    }

    auto *layout = new TightVBoxLayout(this);
    layout->addWidget(m_button, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    if (!caption.isEmpty()) {
        layout->addSpacing(8);
        m_caption = new QLabel(caption, this);
        m_caption->setFont(fontForStyle(Semibold13));
        m_caption->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
        layout->addWidget(m_caption, 0, Qt::AlignBottom | Qt::AlignHCenter);
    }
    // The hint is complete only after the caption has been added, so this must follow it.
    setMaximumSize(layout->sizeHint());
    // No toggled signal has fired yet, so the first colour is set by hand.
    colourCaption(m_button->isChecked());
}

ImageGroupButton::ImageGroupButton(const CompanionPixmap &picture, bool plain, QWidget *parent)
    : ImageGroupButton(picture, QString(), plain, parent)
{
}

QColor ImageGroupButton::selectedColour()
{
    return Palette::Grey94;
}
QColor ImageGroupButton::unselectedColour()
{
    return Palette::withAlpha(Palette::Grey94, 127);
}
QColor ImageGroupButton::disabledColour()
{
    return Palette::withAlpha(Palette::Grey71, 100);
}

void ImageGroupButton::onToggled(bool checked)
{
    if (!m_plain)
        colourCaption(checked);
}

void ImageGroupButton::colourCaption(bool selected)
{
    if (!m_caption)
        return;
    // A plain button's caption has the selected colour in either state, which is why onToggled()
    // skips it.
    const QColor colour = (m_plain || selected) ? selectedColour() : unselectedColour();
    StyledLabel::setTextColours(m_caption, colour, disabledColour());
}
