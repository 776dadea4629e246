/*
 * Translates between model names and ids, and finds the description of a product by its USB id.
 * Both lookups rest on tables built once, on first use, from TessaryProducts.
 */
#include "functionaldescription.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>

namespace Patchora {

int modelIdForName(const QByteArray &name)
{
    // Every prelude names its model: compare lengths before bytes.
    struct Row {
        const char *text;
        int length;
    };
    static const auto rows = [] {
        std::array<Row, ModelNameCount> out{};
        for (int id = 0; id < ModelNameCount; ++id) {
            const char *text = TessaryProducts::modelNameRow(id);
            out[size_t(id)] = {text, int(std::strlen(text))};
        }
        return out;
    }();
    // The row number is the id itself.
    for (int id = 0; id < ModelNameCount; ++id) {
        const Row &row = rows[size_t(id)];
        if (name.size() == row.length && std::memcmp(name.constData(), row.text, size_t(name.size())) == 0)
            return id;
    }
    if (name == TessaryProducts::AlternativeNetworkVideoRouterName)
        return ModelNetworkVideoRouter;
    // An unknown name gives 0, the same result as a match on row 0.
    return 0;
}

QByteArray modelNameForId(int id)
{
    // An id without a row gets the generic router's name.
    const char *row = TessaryProducts::modelNameRow(id);
    return QByteArray(row ? row : TessaryProducts::modelNameRow(ModelGenericRouter));
}

} // namespace Patchora

const TessaryFunctionalDescription *functionalDescriptionFor(unsigned productId)
{
    // Filled on first use from the product table.
    static const auto registry = [] {
        // The map owns the descriptions, so callers must not delete what they get. If two products
        // share a USB id, emplace() keeps the first.
        std::map<unsigned, std::unique_ptr<TessaryFunctionalDescription>> map;
        for (const TessaryProduct &product : TessaryProducts::Products)
            map.emplace(product.usbProductId, std::make_unique<TessaryFunctionalDescription>(
                                                  product.modelId, product.name, product.inputs, product.outputs));
        return map;
    }();
    auto it = registry.find(productId);
    return it == registry.end() ? nullptr : it->second.get();
}
