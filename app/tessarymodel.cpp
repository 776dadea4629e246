/*
 * Answers what a model offers from its product record, and turns output formats and view layouts
 * into words and back. The yes-or-no questions search the lists built here, so a model without a
 * record gets empty lists and false. Nothing is stored between calls.
 */
#include "tessarymodel.h"

#include "functionaldescription.h"
#include "keywordtable.h"

#include <QCoreApplication>

using namespace Patchora;

namespace TessaryModel {

bool isTessary(int modelId)
{
    return TessaryProducts::forModel(modelId) != nullptr;
}

// The checks run on the trimmed text, so a line break at the very end passes while one in the
// middle is refused. The first problem found is the one returned.
QString textProblem(const QString &text, int maxBytes, const QString &what)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QCoreApplication::translate("TessaryModel", "%1 is empty, and the unit's text is never cleared")
            .arg(what);
    for (QChar c : trimmed) {
        if (c.category() == QChar::Other_Control)
            return QCoreApplication::translate("TessaryModel", "%1 holds a line break or another control character")
                .arg(what);
    }
    // The limit counts bytes, not characters: "Café" has four characters but takes five bytes, so
    // a limit of four refuses it.
    const int bytes = trimmed.toUtf8().size();
    if (bytes > maxBytes)
        return QCoreApplication::translate("TessaryModel",
                                           "%1 is %2 bytes long in UTF-8, and the unit keeps at most %3")
            .arg(what)
            .arg(bytes)
            .arg(maxBytes);
    return QString();
}

QList<OutputFormat> outputFormats(int modelId)
{
    QList<OutputFormat> formats;
    if (const TessaryProduct *product = TessaryProducts::forModel(modelId)) {
        // The formats of a product are consecutive numbers starting at firstOutputFormat.
        for (int i = 0; i < TessaryProducts::OutputFormatsPerProduct; ++i)
            formats.append(OutputFormat(product->firstOutputFormat + i));
    }
    return formats;
}

bool hasOutputFormat(int modelId, OutputFormat format)
{
    return outputFormats(modelId).contains(format);
}

QString outputFormatWord(OutputFormat format)
{
    // The format serves as the index into the table, so the table's order must follow the format
    // numbers.
    if (format < 0 || format >= Protocol::OutputFormatWordCount)
        return QString();
    return QString::fromLatin1(Protocol::outputFormatWords[format].text);
}

// The match is exact, including case, and `*format` is left untouched when the word is unknown.
bool outputFormatForWord(const QString &word, OutputFormat *format)
{
    for (int i = 0; i < Protocol::OutputFormatWordCount; ++i) {
        if (word == QLatin1String(Protocol::outputFormatWords[i].text)) {
            *format = OutputFormat(Protocol::outputFormatWords[i].value);
            return true;
        }
    }
    return false;
}

QList<LayoutId> viewLayouts(int modelId)
{
    QList<LayoutId> layouts;
    if (const TessaryProduct *product = TessaryProducts::forModel(modelId)) {
        // Grid 1 gives Layout1x1 and each larger grid the next identifier, so a largest grid of 3
        // yields three layouts.
        for (int grid = 1; grid <= product->largestViewGrid; ++grid)
            layouts.append(LayoutId(Layout1x1 + grid - 1));
    }
    return layouts;
}

bool hasViewLayout(int modelId, LayoutId layout)
{
    return viewLayouts(modelId).contains(layout);
}

namespace {
// Indexed by LayoutId, so the order of the words must follow the enumeration.
const char *const layoutWords[] = {"solo", "2x2", "3x3", "4x4"};
}

QString layoutWord(LayoutId layout)
{
    if (layout < Layout1x1 || layout > Layout4x4)
        return QString();
    return QString::fromLatin1(layoutWords[layout]);
}

// Like outputFormatForWord(), writes the result only on success.
bool layoutForWord(const QString &word, LayoutId *layout)
{
    for (int i = Layout1x1; i <= Layout4x4; ++i) {
        if (word == QLatin1String(layoutWords[i])) {
            *layout = LayoutId(i);
            return true;
        }
    }
    return false;
}

QString modelName(int modelId)
{
    QString name = QString::fromUtf8(modelNameForId(modelId));
    const QString maker = QStringLiteral("Corvantide ");
    // Cuts the maker's name at the start only; a name without it is returned unchanged.
    if (name.startsWith(maker, Qt::CaseSensitive))
        name.remove(0, maker.size());
    return name;
}

int productId(int modelId)
{
    const TessaryProduct *product = TessaryProducts::forModel(modelId);
    return product ? int(product->usbProductId) : 0;
}

} // namespace TessaryModel
