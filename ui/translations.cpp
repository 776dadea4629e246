#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const char CatalogueName[] = "tessary-setup";
const char CatalogueFolder[] = ":/translations";

bool loadInto(QCoreApplication &app, const QLocale &locale, const QString &name, const QString &folder,
              QString *language)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(locale, name, QStringLiteral("_"), folder) || translator->isEmpty()) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    if (language)
        *language = translator->language();
    return true;
}

} // namespace

static void initTranslationResources()
{
    Q_INIT_RESOURCE(tessary_ui_translations);
}

QString installTranslations(QCoreApplication &app, const QLocale &locale)
{
    initTranslationResources();
    QString language;
    if (!loadInto(app, locale, QString::fromLatin1(CatalogueName), QString::fromLatin1(CatalogueFolder), &language))
        return QString();
    // Qt's own texts (context menus of text fields, standard buttons) in the
    // same language when the system has them; without them they stay English.
    loadInto(app, locale, QStringLiteral("qtbase"), QLibraryInfo::location(QLibraryInfo::TranslationsPath), nullptr);
    return language;
}
