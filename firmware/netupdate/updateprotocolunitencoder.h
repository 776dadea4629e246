#pragma once
// The unit's lines of the update protocol: the greeting, "ok", the device
// information, "error:" with a reason and "status:" progress. Used by the
// unit emulator; a unit never sends the client's requests.

#include "iupdateprotocolencoder.h"
#include "updateprotocolencoderbase.h"

class UpdateProtocolUnitEncoder : public IUpdateProtocolEncoder, public UpdateProtocolEncoderBase {
public:
    explicit UpdateProtocolUnitEncoder(IUpdateProtocolSender *sender = nullptr) : UpdateProtocolEncoderBase(sender) {}

    // The text a unit gives for each error reason after "error: ".
    static const char *reasonText(UpdateProtocolErrorCodeId reason);

    bool ping() override { return false; }
    bool deviceInfo() override { return false; }
    bool prepare(const UpdateProtocolPrepare &) override { return false; }
    bool finish() override { return false; }
    bool commit() override { return false; }
    bool reset() override { return false; }

    bool greeting(int major, int minor) override;
    bool ok() override;
    // Every key the record has; empty optional texts are left out. False,
    // sending nothing, when a text holds a double quote or a control character.
    bool okDeviceInfo(const UpdateProtocolDeviceInfo &info) override;
    bool error(UpdateProtocolErrorCodeId reason) override;
    bool verifyProgress(int percent) override;
    bool eraseProgress(int percent) override;
    bool writeProgress(int percent) override;

private:
    bool line(const char *text);
    bool status(const char *key, int percent);
};
