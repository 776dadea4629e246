// Client requests from the network as an emulated unit reads them: the bytes
// go through the 512-byte line buffer one line at a time.

#include "feedthroughbuffer.h"
#include "updateprotocolunitdecoder.h"

#include <cstring>

namespace {

class CheckingSink : public IUpdateProtocolUnitRxTextSink {
public:
    void onRequestLine(const char *text, unsigned length) override
    {
        if (length == 0 || text[length - 1] != '\0')
            __builtin_trap();
    }
    void onPing() override {}
    void onDeviceInfoRequest() override {}
    void onPrepare(const UpdateProtocolPrepare &) override {}
    void onCommit() override {}
    void onFinish() override {}
    void onReset() override {}
    void onBadRequest(UpdateProtocolErrorCodeId reason) override
    {
        if (reason != UpdateProtocolErrorSyntax && reason != UpdateProtocolErrorInvalidValue
            && reason != UpdateProtocolErrorUnsupportedRequest && reason != UpdateProtocolErrorUnsupportedParameter)
            __builtin_trap();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CheckingSink sink;
    UpdateProtocolUnitDecoder decoder(&sink);
    constexpr unsigned Size = UpdateProtocolDecoderBase::LineLimit;
    // One line at a time; a full buffer without a line end must be taken whole.
    feedThroughBuffer<Size>(data, size, [&](char *buffer, unsigned held) {
        unsigned taken = 0;
        for (;;) {
            char *line = buffer + taken;
            const unsigned left = held - taken;
            const char *newline = static_cast<const char *>(std::memchr(line, '\n', left));
            unsigned used = 0;
            if (newline)
                used = decoder.consume(line, unsigned(newline - line) + 1);
            else if (left == Size)
                used = decoder.consume(line, left);
            if (used > left)
                __builtin_trap();
            if (used == 0)
                return taken;
            taken += used;
        }
    });
    return 0;
}
