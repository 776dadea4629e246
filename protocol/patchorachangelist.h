#pragma once
// Fans every state-model notification out to the registered listeners, in
// registration order; empty change sets are not forwarded.

#include "ipatchorastate.h"

namespace Patchora {

class PatchoraChangeList : public IPatchoraChanges, public IPatchoraNotifier {
public:
    void addListener(IPatchoraChanges *listener) override;
    void removeListener(IPatchoraChanges *listener) override;

    void presenceChanged() override;
    void ioCountsChanged() override;
    void friendlyNameChanged() override;
    void labelsChanged(PortGroup group, const ChangeSet &changed) override;
    void routesChanged(PortGroup group, const ChangeSet &changed) override;
    void locksChanged(PortGroup group, const ChangeSet &changed) override;
    void portStatusChanged(PortGroup group, const ChangeSet &changed) override;
    void serialDirectionsChanged(const ChangeSet &changed) override;
    void mappingsChanged(PortGroup group, const ChangeSet &changed) override;
    void sessionsChanged(int which) override;
    void layoutChanged() override;
    void outputFormatChanged() override;
    void soloChanged() override;
    void widescreenSDChanged() override;
    void displayBorderChanged() override;
    void displayLabelsChanged() override;
    void displayAudioMetersChanged() override;
    void displaySdiTallyChanged() override;

private:
    template <typename Call>
    void forEach(Call call)
    {
        // By index: a listener that (against the rules) removes itself mid-call
        // must not invalidate the iteration.
        for (size_t i = 0; i < m_listeners.size(); ++i)
            call(m_listeners[i]);
    }

    std::vector<IPatchoraChanges *> m_listeners;
};

} // namespace Patchora
