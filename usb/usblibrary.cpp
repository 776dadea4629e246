#include "usblibrary.h"

#include <dlfcn.h>

namespace {

struct Opened {
    UsbLibrary functions;
    std::string problem;

    Opened()
    {
        void *library = dlopen(TESSARY_LIBUSB_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            problem = dlerror();
            return;
        }
#define TESSARY_LIBUSB_RESOLVE(name)                                                                                   \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                       \
    if (!functions.name && problem.empty())                                                                            \
        problem = TESSARY_LIBUSB_SONAME " has no " #name;
        TESSARY_LIBUSB_FUNCTIONS(TESSARY_LIBUSB_RESOLVE)
#undef TESSARY_LIBUSB_RESOLVE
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
