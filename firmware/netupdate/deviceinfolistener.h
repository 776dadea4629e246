#pragma once
// A controller delegate for callers that only ask a unit who it is (before an
// update, or to see it back after the restart): every report but the device
// information is ignored unless the caller overrides it.

#include "iupdateprotocolcontrollerdelegate.h"

class DeviceInfoListener : public IUpdateProtocolControllerDelegate {
public:
    void connectionLost() override {}
    void sendProgress(uint32_t) override {}
    void verifyProgress(uint32_t) override {}
    void uploadComplete() override {}
    void uploadFailed(UpdateProtocolFailure::Status) override {}
    void eraseProgress(uint32_t) override {}
    void writeProgress(uint32_t) override {}
    void commitComplete() override {}
    void commitFailed(UpdateProtocolFailure::Status) override {}
    void finishComplete() override {}
    void textSent(QString) override {}
    void textReceived(QString) override {}
};
