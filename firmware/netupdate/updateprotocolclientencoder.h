#pragma once
// The client's requests of the update protocol as text lines.

#include "iupdateprotocolencoder.h"
#include "updateprotocolencoderbase.h"

class UpdateProtocolClientEncoder : public IUpdateProtocolEncoder, public UpdateProtocolEncoderBase {
public:
    explicit UpdateProtocolClientEncoder(IUpdateProtocolSender *sender = nullptr) : UpdateProtocolEncoderBase(sender) {}

    bool ping() override;
    bool deviceInfo() override;
    bool prepare(const UpdateProtocolPrepare &request) override;
    bool finish() override;
    bool commit() override;
    bool reset() override;

    // A client never speaks for the unit.
    bool greeting(int, int) override { return false; }
    bool ok() override { return false; }
    bool okDeviceInfo(const UpdateProtocolDeviceInfo &) override { return false; }
    bool error(UpdateProtocolErrorCodeId) override { return false; }
    bool verifyProgress(int) override { return false; }
    bool eraseProgress(int) override { return false; }
    bool writeProgress(int) override { return false; }

private:
    bool request(const char *text);
};
