#include "tessaryregistermapper.h"

#include <iterator>

namespace CVT {
namespace TessaryAPI {

namespace {
const TessaryProductMapper mappers[] = {TessaryProductMapper(TessaryProducts::Products[0]),
                                        TessaryProductMapper(TessaryProducts::Products[1])};
static_assert(std::size(mappers) == std::size(TessaryProducts::Products), "one mapper per product");
} // namespace

const TessaryRegisterMapper *mapperForProduct(uint16_t productId)
{
    const TessaryProduct *product = TessaryProducts::forUsbProduct(productId);
    return product ? &mappers[product - TessaryProducts::Products] : nullptr;
}

} // namespace TessaryAPI
} // namespace CVT
