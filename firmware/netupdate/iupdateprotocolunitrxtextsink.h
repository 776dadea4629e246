#pragma once
// What the unit-side decoder reports for each request line from a client.

#include "updateprotocoltypes.h"

class IUpdateProtocolUnitRxTextSink {
public:
    virtual ~IUpdateProtocolUnitRxTextSink() = default;
    // The trimmed line; length counts its terminating zero byte.
    virtual void onRequestLine(const char *text, unsigned length) = 0;
    virtual void onPing() = 0;
    virtual void onDeviceInfoRequest() = 0;
    virtual void onPrepare(const UpdateProtocolPrepare &request) = 0;
    virtual void onCommit() = 0;
    virtual void onFinish() = 0;
    virtual void onReset() = 0;
    // A line that is no request a unit takes, with the reason a unit gives:
    // unsupported request, syntax (a key missing or repeated), invalid value
    // or unsupported parameter.
    virtual void onBadRequest(UpdateProtocolErrorCodeId reason) = 0;
};
