/*
 * Holds what network and USB units share: setModel turns a model id into a name and two picture
 * names, and the picture getters load from those names at each call.
 */
#include "visibletessary.h"

#include "resourcepixmap.h"
#include "tessarymodel.h"

#include "functionaldescription.h"

namespace {
QPixmap pictureNamed(const QString &name)
{
    return resourcePixmap(name);
}
} // namespace

QString VisibleTessary::familyName() const
{
    return QStringLiteral("Tessary");
}

QPixmap VisibleTessary::galleryImage() const
{
    return pictureNamed(m_galleryImageName);
}

QPixmap VisibleTessary::thumbnail() const
{
    return pictureNamed(m_thumbnailName);
}

bool VisibleTessary::matches(const BonjourInfo &) const
{
    return false;
}

// Calls the virtual hasSmartPanel, so a derived constructor must first set whatever its own
// version reads. An unknown id is kept, but the picture names are emptied so that none remain from
// an earlier model.
void VisibleTessary::setModel(int id)
{
    m_modelId = id;
    m_modelName = TessaryModel::modelName(id);

    const TessaryProduct *product = TessaryProducts::forModel(id);
    if (!product) {
        m_galleryImageName.clear();
        m_thumbnailName.clear();
    } else if (*product->panelGalleryImage && hasSmartPanel()) {
        m_galleryImageName = QString::fromLatin1(product->panelGalleryImage);
        m_thumbnailName = QString::fromLatin1(product->panelThumbnail);
    } else {
        m_galleryImageName = QString::fromLatin1(product->galleryImage);
        m_thumbnailName = QString::fromLatin1(product->thumbnail);
    }
}
