#include "viewselectionbar.h"

#include "flatimagebutton.h"
#include "tighthboxlayout.h"

ViewSelectionBar::ViewSelectionBar(QWidget *parent)
    : QFrame(parent)
    , m_galleryButton(new FlatImageButton(QStringLiteral(":/Gallery"), this))
    , m_listButton(new FlatImageButton(QStringLiteral(":/List"), this))
{
    m_galleryButton->setHoverPixmap(QStringLiteral(":/GalleryHover"));
    m_listButton->setHoverPixmap(QStringLiteral(":/ListHover"));
    m_galleryButton->setAccessibleName(tr("Gallery"));
    m_listButton->setAccessibleName(tr("List"));
    m_galleryButton->setToolTip(tr("One unit at a time"));
    m_listButton->setToolTip(tr("All units in a list"));
    // The chosen view keeps the bright picture.
    m_galleryButton->setCheckedPixmap(QStringLiteral(":/GalleryHover"));
    m_listButton->setCheckedPixmap(QStringLiteral(":/ListHover"));
    for (FlatImageButton *button : {m_galleryButton, m_listButton}) {
        button->setCheckable(true);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    auto *layout = new TightHBoxLayout(this);
    layout->addWidget(m_galleryButton);
    layout->addSpacing(20);
    layout->addWidget(m_listButton);
    setMinimumSize(50, 30);
    connect(m_galleryButton, &FlatImageButton::clicked, this, &ViewSelectionBar::onGalleryViewSelected);
    connect(m_listButton, &FlatImageButton::clicked, this, &ViewSelectionBar::onListViewSelected);
}

void ViewSelectionBar::onListViewSelected()
{
    m_selectedView = ListView;
    m_listButton->setChecked(true);
    m_galleryButton->setChecked(false);
    emit listViewSelected();
}

void ViewSelectionBar::onGalleryViewSelected()
{
    m_selectedView = GalleryView;
    m_galleryButton->setChecked(true);
    m_listButton->setChecked(false);
    emit galleryViewSelected();
}
