/*
 * Opens the client library once, when either function below is first called, and keeps the filled
 * pointer table together with the first failure's text until the process ends.
 */
#include "avahilibrary.h"

#include "runtimelibrary.h"

namespace {

struct Opened {
    AvahiLibrary functions;
    QString problem;

    Opened()
    {
        RuntimeLibrary library(TESSARY_AVAHI_CLIENT_SONAME);
#define TESSARY_AVAHI_RESOLVE(name) library.resolve(functions.name, #name);
        TESSARY_AVAHI_FUNCTIONS(TESSARY_AVAHI_RESOLVE)
#undef TESSARY_AVAHI_RESOLVE
        problem = QString::fromStdString(library.problem());
    }
};

const Opened &opened()
{
    // A failed load is remembered as well: later calls report the same problem without trying
    // again.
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
