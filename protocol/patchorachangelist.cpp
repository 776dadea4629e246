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

void PatchoraChangeList::presenceChanged() { forEach([](IPatchoraChanges *l) { l->presenceChanged(); }); }
void PatchoraChangeList::ioCountsChanged() { forEach([](IPatchoraChanges *l) { l->ioCountsChanged(); }); }
void PatchoraChangeList::friendlyNameChanged() { forEach([](IPatchoraChanges *l) { l->friendlyNameChanged(); }); }

void PatchoraChangeList::labelsChanged(PortGroup group, const ChangeSet &changed)
{
    if (!changed.empty())
        forEach([&](IPatchoraChanges *l) { l->labelsChanged(group, changed); });
}

void PatchoraChangeList::routesChanged(PortGroup group, const ChangeSet &changed)
{
    if (!changed.empty())
        forEach([&](IPatchoraChanges *l) { l->routesChanged(group, changed); });
}

void PatchoraChangeList::locksChanged(PortGroup group, const ChangeSet &changed)
{
    if (!changed.empty())
        forEach([&](IPatchoraChanges *l) { l->locksChanged(group, changed); });
}

void PatchoraChangeList::portStatusChanged(PortGroup group, const ChangeSet &changed)
{
    if (!changed.empty())
        forEach([&](IPatchoraChanges *l) { l->portStatusChanged(group, changed); });
}

void PatchoraChangeList::serialDirectionsChanged(const ChangeSet &changed)
{
    if (!changed.empty())
        forEach([&](IPatchoraChanges *l) { l->serialDirectionsChanged(changed); });
}

void PatchoraChangeList::mappingsChanged(PortGroup group, const ChangeSet &changed)
{
    if (!changed.empty())
        forEach([&](IPatchoraChanges *l) { l->mappingsChanged(group, changed); });
}

void PatchoraChangeList::sessionsChanged(int which) { forEach([=](IPatchoraChanges *l) { l->sessionsChanged(which); }); }
void PatchoraChangeList::layoutChanged() { forEach([](IPatchoraChanges *l) { l->layoutChanged(); }); }
void PatchoraChangeList::outputFormatChanged() { forEach([](IPatchoraChanges *l) { l->outputFormatChanged(); }); }
void PatchoraChangeList::soloChanged() { forEach([](IPatchoraChanges *l) { l->soloChanged(); }); }
void PatchoraChangeList::widescreenSDChanged() { forEach([](IPatchoraChanges *l) { l->widescreenSDChanged(); }); }
void PatchoraChangeList::displayBorderChanged() { forEach([](IPatchoraChanges *l) { l->displayBorderChanged(); }); }
void PatchoraChangeList::displayLabelsChanged() { forEach([](IPatchoraChanges *l) { l->displayLabelsChanged(); }); }
void PatchoraChangeList::displayAudioMetersChanged() { forEach([](IPatchoraChanges *l) { l->displayAudioMetersChanged(); }); }
void PatchoraChangeList::displaySdiTallyChanged() { forEach([](IPatchoraChanges *l) { l->displaySdiTallyChanged(); }); }

} // namespace Patchora
