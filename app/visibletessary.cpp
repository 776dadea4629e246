#include "visibletessary.h"

#include "tessarymodel.h"

#include "functionaldescription.h"

namespace {
QPixmap pictureNamed(const QString &name)
{
    return name.isEmpty() ? QPixmap() : QPixmap(name);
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

void VisibleTessary::setModel(int id)
{
    m_modelId = id;
    m_modelName = TessaryModel::modelName(id);

    if (id == Patchora::ModelTessary4 && hasSmartPanel()) {
        m_galleryImageName = QStringLiteral(":/Tessary4Panel");
        m_thumbnailName = QStringLiteral(":/Tessary4PanelThumb");
    } else if (id == Patchora::ModelTessary16) {
        m_galleryImageName = QStringLiteral(":/Tessary16");
        m_thumbnailName = QStringLiteral(":/Tessary16Thumb");
    } else if (id == Patchora::ModelTessary4) {
        m_galleryImageName = QStringLiteral(":/Tessary4");
        m_thumbnailName = QStringLiteral(":/Tessary4Thumb");
    } else {
        m_galleryImageName.clear();
        m_thumbnailName.clear();
    }
}
