#pragma once
// The requests of the update protocol, followed by the unit's side of the
// exchange, which only a unit implements.

#include "updateprotocoltypes.h"

class IUpdateProtocolEncoder {
public:
    virtual ~IUpdateProtocolEncoder() = default;
    virtual bool ping() = 0;
    virtual bool deviceInfo() = 0;
    virtual bool prepare(const UpdateProtocolPrepare &request) = 0;
    virtual bool finish() = 0;
    virtual bool commit() = 0;
    virtual bool reset() = 0;

    // Unit side.
    virtual bool greeting(int major, int minor) = 0;
    virtual bool ok() = 0;
    virtual bool okDeviceInfo(const UpdateProtocolDeviceInfo &info) = 0;
    virtual bool error(UpdateProtocolErrorCodeId reason) = 0;
    virtual bool verifyProgress(int percent) = 0;
    virtual bool eraseProgress(int percent) = 0;
    virtual bool writeProgress(int percent) = 0;
};
