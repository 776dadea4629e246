#pragma once
// What the client decoder reports for each line received from a unit.

#include "updateprotocoltypes.h"

class IUpdateProtocolClientRxTextSink {
public:
    virtual ~IUpdateProtocolClientRxTextSink() = default;
    // The trimmed line; length counts its terminating zero byte.
    virtual void onLine(const char *text, unsigned length) = 0;
    virtual void onVersion(int major, int minor) = 0;
    virtual void onAck() = 0;
    virtual void onNak(UpdateProtocolErrorCodeId reason) = 0;
    virtual void onDeviceInfo(const UpdateProtocolDeviceInfo &info) = 0;
    virtual void onUnrecognisedLine() = 0;
    virtual void onUnexpectedReply(int keyword) = 0;
    virtual void onIncompleteDeviceInfo() = 0;
    virtual void onVerifyProgress(int percent) = 0;
    virtual void onEraseProgress(int percent) = 0;
    virtual void onWriteProgress(int percent) = 0;
};
