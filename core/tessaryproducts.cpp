#include "tessaryproducts.h"

namespace TessaryProducts {
namespace {

// Rows other than 13 and 16 name the maker's routers; this program never talks
// to them, but the table keeps their identifiers distinct.
const char *const modelNames[Patchora::ModelNameCount] = {
    "Corvantide Router",                   // 0: generic name, also the fallback
    "Corvantide Router 8x8",               // 1
    "Corvantide Router 16x16",             // 2
    "Corvantide Router 32x32",             // 3
    "Corvantide Router 64x64",             // 4
    "Corvantide Compact Router 6x2",       // 5
    "Corvantide Compact Router 12x12",     // 6
    "Corvantide Studio Router 40x40",      // 7
    "Corvantide Optical Router",           // 8
    "Corvantide Optical Router",           // 9: same text as row 8
    "Corvantide Broadcast Router 72x72",   // 10
    "Corvantide Broadcast Router 144x144", // 11
    "Corvantide Mini Router 10x10",        // 12
    "Corvantide Tessary 16",               // 13
    "Corvantide Router 20x20",             // 14
    "Corvantide Router 40x40 12G",         // 15
    "Corvantide Tessary 4",                // 16
    "Corvantide Network Video Router",     // 17
};

} // namespace

const TessaryProduct *forModel(int modelId)
{
    for (const TessaryProduct &product : Products) {
        if (product.modelId == modelId)
            return &product;
    }
    return nullptr;
}

const TessaryProduct *forUsbProduct(unsigned usbProductId)
{
    for (const TessaryProduct &product : Products) {
        if (product.usbProductId == usbProductId)
            return &product;
    }
    return nullptr;
}

const char *modelNameRow(int modelId)
{
    if (modelId < 0 || modelId >= Patchora::ModelNameCount)
        return nullptr;
    return modelNames[modelId];
}

} // namespace TessaryProducts
