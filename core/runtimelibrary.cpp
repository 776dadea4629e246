#include "runtimelibrary.h"

#include <dlfcn.h>

RuntimeLibrary::RuntimeLibrary(const char *soname) : m_soname(soname)
{
    // Never closed: the functions stay in use until the process ends.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_problem = dlerror();
}

void *RuntimeLibrary::symbol(const char *name)
{
    if (!m_handle)
        return nullptr;
    // Symbols of the library's own dependencies are found through its handle too.
    void *found = dlsym(m_handle, name);
    if (!found && m_problem.empty())
        m_problem = m_soname + " has no " + name;
    return found;
}
