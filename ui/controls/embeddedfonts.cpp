#include "embeddedfonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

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

// The family a face registered under: its own name ("Open Sans Light") wins
// over the shared typographic one ("Open Sans").
QString registeredFamily(const QString &resource, bool *ok)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        *ok = false;
        return QString();
    }
    return families.last();
}

} // namespace

bool registerAll()
{
    initResources();
    static bool registered = false;
    static bool result = false;
    if (registered)
        return result;
    registered = true;

    struct Face {
        const char *resource;
        const char *family;
    };
    const Face faces[] = {
        {":/OpenSans-Light", LightFamily},
        {":/OpenSans-Regular", RegularFamily},
        {":/OpenSans-Semibold", SemiboldFamily},
    };
    result = true;
    for (const Face &face : faces) {
        bool ok = true;
        const QString family = registeredFamily(QString::fromLatin1(face.resource), &ok);
        if (!ok) {
            result = false;
            continue;
        }
        QFont::insertSubstitution(QString::fromLatin1(face.family), family);
    }
    return result;
}

} // namespace EmbeddedFonts
