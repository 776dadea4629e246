#include "embeddedfonts.h"

#include "wholefile.h"

#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>

#include <cstring>

static void initTessaryUiResources()
{
    Q_INIT_RESOURCE(tessary_ui_resources);
}

namespace EmbeddedFonts {

void initResources()
{
    static const bool done = (initTessaryUiResources(), true);
    Q_UNUSED(done);
}

namespace {

struct Face {
    const char *resource;
    const char *file;
    const char *style;      // the family name the styles ask for
    const char *familyName; // the face's own family name, as the font database lists it
};

const Face kFaces[] = {
    {":/OpenSans-Light", "OpenSans-Light.ttf", LightFamily, "Open Sans Light"},
    {":/OpenSans-Regular", "OpenSans-Regular.ttf", RegularFamily, "Open Sans"},
    {":/OpenSans-Semibold", "OpenSans-Semibold.ttf", SemiboldFamily, "Open Sans Semibold"},
};

// Whether `path` is a regular file holding exactly the bytes of the embedded
// face. The faces are stored uncompressed, so this is one read and a compare.
bool isSameFile(const QString &path, const QResource &embedded)
{
    if (!embedded.isValid() || embedded.compressionAlgorithm() != QResource::NoCompression)
        return false;
    QByteArray bytes;
    QString error;
    if (WholeFile::read(path, embedded.size(), &bytes, &error) != WholeFile::Read)
        return false;
    return bytes.size() == embedded.size()
           && std::memcmp(bytes.constData(), embedded.data(), size_t(bytes.size())) == 0;
}

// The family the embedded face registered under: its own name ("Open Sans
// Light") wins over the shared typographic one ("Open Sans"). Empty when it
// could not be registered.
QString registerEmbedded(const QString &resource)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.last();
}

} // namespace

QString systemFolder()
{
    return QStringLiteral(TESSARY_FONT_DIR);
}

Faces registerFaces(const QString &systemFolder)
{
    initResources();
    Faces faces;
    const QFontDatabase database;
    for (const Face &face : kFaces) {
        const QString resource = QString::fromLatin1(face.resource);
        const QString ownFamily = QString::fromLatin1(face.familyName);
        QString family;
        if (!systemFolder.isEmpty()
            && isSameFile(systemFolder + QLatin1Char('/') + QLatin1String(face.file), QResource(resource))
            && !database.styles(ownFamily).isEmpty()) {
            family = ownFamily;
            ++faces.fromSystem;
        } else {
            family = registerEmbedded(resource);
            if (family.isEmpty()) {
                ++faces.missing;
                continue;
            }
            ++faces.embedded;
        }
        QFont::insertSubstitution(QString::fromLatin1(face.style), family);
    }
    return faces;
}

bool registerAll()
{
    static const bool result = registerFaces(systemFolder()).missing == 0;
    return result;
}

} // namespace EmbeddedFonts
