#pragma once
// What the update-protocol controller reports to the updater that drives it.
// Every call arrives on the controller's thread.

#include "updateprotocoltypes.h"

#include <QString>

#include <cstdint>

class IUpdateProtocolControllerDelegate {
public:
    virtual ~IUpdateProtocolControllerDelegate() = default;
    virtual void deviceInfoReceived(const UpdateProtocolDeviceInfo &info) = 0;
    virtual void connectionLost() = 0;
    virtual void sendProgress(uint32_t percent) = 0;
    virtual void verifyProgress(uint32_t percent) = 0;
    virtual void uploadComplete() = 0;
    virtual void uploadFailed(UpdateProtocolFailure::Status status) = 0;
    virtual void eraseProgress(uint32_t percent) = 0;
    virtual void writeProgress(uint32_t percent) = 0;
    virtual void commitComplete() = 0;
    virtual void commitFailed(UpdateProtocolFailure::Status status) = 0;
    virtual void finishComplete() = 0;
    virtual void textSent(QString text) = 0;
    virtual void textReceived(QString text) = 0;
};
