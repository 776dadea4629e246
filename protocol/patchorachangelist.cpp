/*
 * Keeps the listener registry: a pointer added twice stays twice, and each removal drops only the
 * first match, if any.
 */
#include "patchorachangelist.h"

#include <algorithm>

namespace Patchora {

void PatchoraChangeList::addListener(IPatchoraChanges *listener)
{
    m_listeners.push_back(listener);
}

void PatchoraChangeList::removeListener(IPatchoraChanges *listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

} // namespace Patchora
