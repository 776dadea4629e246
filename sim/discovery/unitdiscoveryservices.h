#pragma once
// Makes an emulated unit findable: its answer to direct DNS queries on port
// 5353 of its own address and, when asked, its DNS-SD registration.

#include "unitserviceinfo.h"

namespace Sim {

class SimUnit;

// Unit keys of these services: "smart-panel" (yes/no, 4-input units),
// "internal-version", "release-version" and "host" (the SRV target's name).
void registerDiscoveryServiceKeys();

// What a unit advertises, from its options and current state.
UnitServiceInfo serviceInfoFor(SimUnit &unit);

// Adds the responder to the unit and, with `registerService`, the DNS-SD
// registration, withdrawn when the unit stops.
void addDiscoveryServices(SimUnit &unit, bool registerService);

QString discoveryUsageText();

} // namespace Sim
