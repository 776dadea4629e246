#include "functionaldescription.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>

namespace Patchora {
namespace {

// Rows other than 13 and 16 name the maker's routers; this program never talks
// to them, but the table keeps their identifiers distinct.
const char *const modelNames[ModelNameCount] = {
    "Corvantide Router",                 // 0: generic name, also the fallback
    "Corvantide Router 8x8",             // 1
    "Corvantide Router 16x16",           // 2
    "Corvantide Router 32x32",           // 3
    "Corvantide Router 64x64",           // 4
    "Corvantide Compact Router 6x2",     // 5
    "Corvantide Compact Router 12x12",   // 6
    "Corvantide Studio Router 40x40",    // 7
    "Corvantide Optical Router",         // 8
    "Corvantide Optical Router",         // 9: same text as row 8
    "Corvantide Broadcast Router 72x72", // 10
    "Corvantide Broadcast Router 144x144", // 11
    "Corvantide Mini Router 10x10",      // 12
    "Corvantide Tessary 16",             // 13
    "Corvantide Router 20x20",           // 14
    "Corvantide Router 40x40 12G",       // 15
    "Corvantide Tessary 4",              // 16
    "Corvantide Network Video Router",   // 17
};
const char alternativeNetworkVideoRouterName[] = "Corvantide Network Video Router IP";

} // namespace

int modelIdForName(const QByteArray &name)
{
    // Every prelude names its model: compare lengths before bytes.
    static const auto lengths = [] {
        std::array<int, ModelNameCount> out{};
        for (int id = 0; id < ModelNameCount; ++id)
            out[size_t(id)] = int(std::strlen(modelNames[id]));
        return out;
    }();
    for (int id = 0; id < ModelNameCount; ++id) {
        if (name.size() == lengths[size_t(id)] && std::memcmp(name.constData(), modelNames[id], size_t(name.size())) == 0)
            return id;
    }
    if (name == alternativeNetworkVideoRouterName)
        return ModelNetworkVideoRouter;
    return 0;
}

QByteArray modelNameForId(int id)
{
    if (id < 0 || id >= ModelNameCount)
        return QByteArray(modelNames[0]);
    return QByteArray(modelNames[id]);
}

} // namespace Patchora

const TessaryFunctionalDescription *functionalDescriptionFor(unsigned productId)
{
    // Filled on first use; the output counts include the solo and audio outputs.
    static const auto registry = [] {
        std::map<unsigned, std::unique_ptr<TessaryFunctionalDescription>> map;
        map.emplace(UsbProductTessary16, std::make_unique<TessaryFunctionalDescription>(
                                              Patchora::ModelTessary16, "Tessary 16", 16, 18));
        map.emplace(UsbProductTessary4, std::make_unique<TessaryFunctionalDescription>(
                                             Patchora::ModelTessary4, "Tessary 4", 4, 6));
        return map;
    }();
    auto it = registry.find(productId);
    return it == registry.end() ? nullptr : it->second.get();
}
