// Unit replies from the network: the first byte picks the pending request kind,
// the rest is fed through a 512-byte receive buffer as the connection does.

#include "feedthroughbuffer.h"
#include "updateprotocolclientdecoder.h"

namespace {

class CheckingSink : public IUpdateProtocolClientRxTextSink {
public:
    void onLine(const char *text, unsigned length) override
    {
        if (length == 0 || text[length - 1] != '\0')
            __builtin_trap();
    }
    void onVersion(int, int) override {}
    void onAck() override {}
    void onNak(UpdateProtocolErrorCodeId reason) override
    {
        if (reason < 0 || reason > 12 || reason == 11)
            __builtin_trap();
    }
    void onDeviceInfo(const UpdateProtocolDeviceInfo &info) override
    {
        // Every text field ends inside its array.
        if (info.uniqueId[sizeof info.uniqueId - 1] || info.internalVersions[sizeof info.internalVersions - 1]
            || info.releaseVersion[sizeof info.releaseVersion - 1]
            || info.maxBlobsAllowed[sizeof info.maxBlobsAllowed - 1])
            __builtin_trap();
    }
    void onUnrecognisedLine() override {}
    void onUnexpectedReply(int keyword) override
    {
        if (keyword < 0 || keyword > 5)
            __builtin_trap();
    }
    void onIncompleteDeviceInfo() override {}
    void onVerifyProgress(int percent) override
    {
        if (percent < 0)
            __builtin_trap();
    }
    void onEraseProgress(int percent) override { onVerifyProgress(percent); }
    void onWriteProgress(int percent) override { onVerifyProgress(percent); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    CheckingSink sink;
    UpdateProtocolClientDecoder decoder(&sink);
    decoder.setPendingRequest(data[0] % 9);
    ++data;
    --size;

    // The decoder takes a full buffer without a line end whole.
    feedThroughBuffer<512>(data, size, [&](char *buffer, unsigned held) { return decoder.consume(buffer, held); });
    return 0;
}
