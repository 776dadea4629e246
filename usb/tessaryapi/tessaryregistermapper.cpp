/*
 * Chooses the register map for a USB product id from two shared static objects, which callers must
 * not delete; an unknown id gives null.
 */
#include "tessaryregistermapper.h"

#include "tessaryproducts.h"

namespace CVT {
namespace TessaryAPI {

const Tessary16MapperType Tessary16Mapper;
const Tessary4MapperType Tessary4Mapper;

const TessaryRegisterMapper *mapperForProduct(uint16_t productId)
{
    if (productId == UsbProductTessary16)
        return &Tessary16Mapper;
    if (productId == UsbProductTessary4)
        return &Tessary4Mapper;
    return nullptr;
}

} // namespace TessaryAPI
} // namespace CVT
