#pragma once
// Fans every state-model notification out to the registered listeners, in
// registration order; empty change sets are not forwarded.

#include "ipatchorastate.h"

#include <vector>

namespace Patchora {

class PatchoraChangeList : public IPatchoraNotifier {
public:
    void addListener(IPatchoraChanges *listener) override;
    void removeListener(IPatchoraChanges *listener) override;

    // Calls `change` with `args` on every listener.
    template <typename... Params, typename... Args>
    void notify(void (IPatchoraChanges::*change)(Params...), const Args &...args)
    {
        // By index: a listener that (against the rules) removes itself mid-call
        // must not invalidate the iteration.
        for (size_t i = 0; i < m_listeners.size(); ++i)
            (m_listeners[i]->*change)(args...);
    }
    // A change of ports, `changed` last: an empty set is no change and goes nowhere.
    template <typename... Params, typename... Args>
    void notifyPorts(void (IPatchoraChanges::*change)(Params...), const ChangeSet &changed, const Args &...args)
    {
        if (!changed.empty())
            notify(change, args..., changed);
    }

private:
    std::vector<IPatchoraChanges *> m_listeners;
};

} // namespace Patchora
