#pragma once
// Takes apart the unit's replies for the client: each line is judged against
// the request whose reply is expected and reported to the sink.

#include "iupdateprotocolclientrxtextsink.h"
#include "updateprotocoldecoderbase.h"
#include "updateprotocoltypes.h"

class UpdateProtocolClientDecoder : public UpdateProtocolDecoderBase {
public:
    // Presence bits of the device-information keys.
    enum Presence : unsigned {
        HasProtocolVersion = 0x01,
        HasProductIdType = 0x02,
        HasProductId = 0x04,
        HasUniqueId = 0x08,
        HasInternalVersions = 0x10,
        HasChallenge = 0x20,
        HasReleaseVersion = 0x40,
        HasMaxBlobsAllowed = 0x80,
        RequiredPresence = HasProtocolVersion | HasProductIdType | HasProductId | HasUniqueId | HasChallenge,
    };

    explicit UpdateProtocolClientDecoder(IUpdateProtocolClientRxTextSink *sink = nullptr) : m_sink(sink) {}
    void setSink(IUpdateProtocolClientRxTextSink *sink) { m_sink = sink; }

    // The request kind whose reply is expected; 0 when none.
    void setPendingRequest(int kind) { m_pending = kind; }
    int pendingRequest() const { return m_pending; }

    void handleLine() override;

private:
    void handleDeviceInfo(const char *rest);
    void handleStatus(const char *rest);
    void handleError(const char *rest, unsigned length);
    void handleGreeting(const char *rest, unsigned length);
    bool storeDeviceInfoValue(const Pair &pair);
    void unexpected(int keyword);

    IUpdateProtocolClientRxTextSink *m_sink;
    int m_pending = 0;
    UpdateProtocolDeviceInfo m_info;
    unsigned m_present = 0;
    int m_major = 0;
    int m_minor = 0;
};
