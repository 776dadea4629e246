#include "usblibrary.h"

#include "runtimelibrary.h"

namespace {

struct Opened {
    UsbLibrary functions;
    std::string problem;

    Opened()
    {
        RuntimeLibrary library(TESSARY_LIBUSB_SONAME);
#define TESSARY_LIBUSB_RESOLVE(name) library.resolve(functions.name, #name);
        TESSARY_LIBUSB_FUNCTIONS(TESSARY_LIBUSB_RESOLVE)
#undef TESSARY_LIBUSB_RESOLVE
        problem = library.problem();
    }
};

const Opened &opened()
{
    static const Opened once;
    return once;
}

} // namespace

bool UsbLibrary::available(std::string *problem)
{
    const Opened &library = opened();
    if (problem)
        *problem = library.problem;
    return library.problem.empty();
}

const UsbLibrary &libusb()
{
    return opened().functions;
}
