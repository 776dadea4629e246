#include "avahilibrary.h"

#include <dlfcn.h>

namespace {

struct Opened {
    AvahiLibrary functions;
    QString problem;

    Opened()
    {
        void *library = dlopen(TESSARY_AVAHI_CLIENT_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            problem = QString::fromLocal8Bit(dlerror());
            return;
        }
        // Symbols of the library's own dependencies (libavahi-common) are
        // found through its handle too.
#define TESSARY_AVAHI_RESOLVE(name)                                                                                    \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                       \
    if (!functions.name && problem.isEmpty())                                                                          \
        problem = QStringLiteral(TESSARY_AVAHI_CLIENT_SONAME " has no " #name);
        TESSARY_AVAHI_FUNCTIONS(TESSARY_AVAHI_RESOLVE)
#undef TESSARY_AVAHI_RESOLVE
    }
};

const Opened &opened()
{
    static const Opened once;
    return once;
}

} // namespace

bool AvahiLibrary::available(QString *problem)
{
    const Opened &library = opened();
    if (problem)
        *problem = library.problem;
    return library.problem.isEmpty();
}

const AvahiLibrary &avahi()
{
    return opened().functions;
}
