#pragma once
// A service an emulated unit offers beside its control port (for example its
// service registration or a responder for direct queries). A unit starts its
// services after its control port listens and stops them before it closes.

#include <QString>

namespace Sim {

class SimUnit;

class UnitService {
public:
    virtual ~UnitService() = default;
    // The unit's address, port and identity are known when this is called.
    virtual bool start(SimUnit &unit, QString *error) = 0;
    virtual void stop() = 0;
};

} // namespace Sim
