// Client requests from the network as an emulated unit reads them: the bytes
// go through the 512-byte line buffer one line at a time.

#include "updateprotocolunitdecoder.h"

#include <cstring>

namespace
{

class CheckingSink : public IUpdateProtocolUnitRxTextSink
{
public:
    void onRequestLine(const char *text, unsigned length) override
    {
        if (length == 0 || text[length - 1] != '\0')
            __builtin_trap();
    }
    void onPing() override { }
    void onDeviceInfoRequest() override { }
    void onPrepare(const UpdateProtocolPrepare &) override { }
    void onCommit() override { }
    void onFinish() override { }
    void onReset() override { }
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
    char buffer[UpdateProtocolDecoderBase::LineLimit];
    unsigned held = 0;
    while (size > 0) {
        const unsigned room = sizeof buffer - held;
        const unsigned take = unsigned(size < room ? size : room);
        std::memcpy(buffer + held, data, take);
        data += take;
        size -= take;
        held += take;
        for (;;) {
            const char *newline = static_cast<const char *>(std::memchr(buffer, '\n', held));
            unsigned used = 0;
            if (newline)
                used = decoder.consume(buffer, unsigned(newline - buffer) + 1);
            else if (held == sizeof buffer)
                used = decoder.consume(buffer, held);
            if (used > held)
                __builtin_trap();
            if (used == 0) {
                // A full buffer must always be taken, or the link would stall.
                if (held == sizeof buffer)
                    __builtin_trap();
                break;
            }
            held -= used;
            std::memmove(buffer, buffer + used, held);
        }
    }
    return 0;
}
